#!/usr/bin/env python3
"""Fails when the folders under src/ include each other in a circle.

Each folder is a layer (and a library): a folder may include from the
folders below it, never from one that includes it back, directly or not.
"""
import os
import re
import sys

src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'src')
src = os.path.normpath(src)
uses = {}
for folder, _, files in os.walk(src):
    here = os.path.relpath(folder, src)
    for name in files:
        if not name.endswith(('.h', '.cpp')):
            continue
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            for included in re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.M):
                there = os.path.dirname(included)
                if there and there != here and os.path.isdir(os.path.join(src, there)):
                    uses.setdefault(here, {}).setdefault(there, os.path.join(here, name))


def reachable(start):
    seen, todo = set(), [start]
    while todo:
        for nxt in uses.get(todo.pop(), {}):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


circles = sorted((a, b, uses[a][b]) for a in uses for b in uses[a] if a in reachable(b))
if circles:
    print('Folders that include each other in a circle:', file=sys.stderr)
    for a, b, example in circles:
        print(f'  {a} -> {b} (for instance {example})', file=sys.stderr)
    sys.exit(1)
print(f'Layers: no folder under src/ includes one that includes it back ({len(uses)} folders)')
