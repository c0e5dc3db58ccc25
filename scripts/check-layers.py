#!/usr/bin/env python3
"""Fails when a folder under src/ includes a folder declared above it.

The folders are the layers (each one a library), declared below from the
lowest up. A folder may include from the folders declared before it, never
from its own floor's later folders or from a higher floor; a folder that
holds code but is not declared fails too, so that a new one gets its place.
"""
import os
import re
import sys

# Lowest first. Within a floor the order is the order of use as well.
FLOORS = [
    ('the grid\'s rows (Qt Core only)', ['gridmodel']),
    ('foundation', ['core/common', 'core/platform', 'core/money']),
    ('data', ['core/data', 'core/settings']),
    ('report engine', ['core/report']),
    ('price journal and repairs', ['core/journal', 'core/prices']),
    ('search and what is made of it', ['core/search', 'core/chart', 'core/marginreport',
                                       'core/export', 'core/summary']),
    ('session', ['core/session']),
    ('widgets and printing', ['gridwidgets', 'print']),
    ('windows', ['gui/common', 'gui/chart', 'gui/report', 'gui/history', 'gui/prices',
                 'gui/browse']),
    ('programs', ['cli', 'sobrela']),
]

src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'src')
src = os.path.normpath(src)
rank = {folder: i for i, folder in enumerate(f for _, folders in FLOORS for f in folders)}
floor_of = {folder: name for name, folders in FLOORS for folder in folders}

problems = []
for folder, _, files in os.walk(src):
    here = os.path.relpath(folder, src).replace(os.sep, '/')
    code = [n for n in files if n.endswith(('.h', '.cpp'))]
    if not code:
        continue
    if here not in rank:
        problems.append(f'{here}: not declared in scripts/check-layers.py')
        continue
    for name in code:
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            for included in re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.M):
                there = os.path.dirname(included)
                if not there or there == here or not os.path.isdir(os.path.join(src, there)):
                    continue
                if there not in rank:
                    problems.append(f'{here}/{name} includes {included}: {there} is not declared')
                elif rank[there] > rank[here]:
                    problems.append(f'{here}/{name} includes {included}: '
                                    f'{there} ({floor_of[there]}) is above {here} '
                                    f'({floor_of[here]})')
if problems:
    print('Layers: includes against the declared order:', file=sys.stderr)
    for p in sorted(problems):
        print('  ' + p, file=sys.stderr)
    sys.exit(1)
print(f'Layers: every folder under src/ includes only the ones declared below it '
      f'({len(rank)} folders on {len(FLOORS)} floors)')
