#!/usr/bin/env bash
# The Windows program under Wine against the Linux one, side by side in one
# run, on one private server holding 200,000 items of one salesperson:
#   search  sobrela-cli.exe search against sobrela-cli search, both writing
#           into /dev/null (the Windows program's standard output is a null
#           device there too), whole processes in turn;
#   window  from the start of sobrela.exe to its window showing the first
#           search's rows, against the same for the Linux sobrela, both under
#           Xvfb (the first search runs before the window is shown).
# Prints each side's median and their ratio.
#
# Usage: bench/bench_windows.sh [ROWS] [PAIRS]   (defaults 200000 and 5)
# Needs scripts/build-windows.sh's output and the Linux build (build/).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
rows=${1:-200000}
pairs=${2:-5}
win_out=${SOBRELA_WINDOWS_OUT:-$repo_dir/build-windows}
linux_build=${SOBRELA_BUILD_DIR:-$repo_dir/build}
salesperson=3

work=$(mktemp -d /tmp/sobrela-bench-windows-XXXXXX)
cleanup()
{
  wineserver -k 2>/dev/null || true
  stop_started_xvfb
  "$repo_dir/scripts/private-mariadb.sh" stop "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"$repo_dir/scripts/private-mariadb.sh" start "$work/server" >/dev/null
SOBRELA_DEMODATA=$linux_build/tools/demodata/sobrela-demodata \
  "$repo_dir/scripts/private-mariadb.sh" load-demo "$work/server" beleza \
  --bulk-items "$rows" --bulk-salesperson "$salesperson" >/dev/null

settings()
{
  echo "127.0.0.1" >"$1/sys.txt"
  cat "$work/server/port" >"$1/porta.txt"
  install -m 600 "$work/server/sobrela.cnf" "$1/sobrela.cnf"
}
mkdir -p "$work/linux" "$work/win"
cp "$linux_build/bin/sobrela-cli" "$linux_build/bin/sobrela" "$work/linux/"
cp -r "$win_out/Sobrela/." "$work/win/"
settings "$work/linux"
settings "$work/win"

start_xvfb
new_wine_prefix "$work/prefix" win10
# The Wine server stays up between runs, as it does on a desktop session.
wineserver -p 2>/dev/null || true
args=(search --vendedor "$salesperson")

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One warm-up each: the server's caches and Wine's first start.
"$work/linux/sobrela-cli" "${args[@]}" >/dev/null
(cd "$work/win" && wine sobrela-cli.exe "${args[@]}" >/dev/null)
lines=$("$work/linux/sobrela-cli" "${args[@]}" | wc -l)

: >"$work/search-linux"
: >"$work/search-win"
for _ in $(seq "$pairs"); do
  t=$(now); "$work/linux/sobrela-cli" "${args[@]}" >/dev/null
  echo "$(now) - $t" | bc >>"$work/search-linux"
  t=$(now); (cd "$work/win" && wine sobrela-cli.exe "${args[@]}" >/dev/null)
  echo "$(now) - $t" | bc >>"$work/search-win"
done

# The time until a window named Sobrela is mapped, then the program is closed.
window_time()
{
  local t pid
  t=$(now)
  "$@" >/dev/null 2>&1 &
  pid=$!
  # Polled at 20 ms: xdotool's own --sync waits in steps of half a second.
  until xdotool search --onlyvisible --name '^Sobrela' >/dev/null 2>&1; do
    sleep 0.02
  done
  echo "$(now) - $t" | bc
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pkill -f sobrela.exe 2>/dev/null || true
  while pgrep -f sobrela.exe >/dev/null; do sleep 0.1; done
}
: >"$work/window-linux"
: >"$work/window-win"
for _ in $(seq "$pairs"); do
  window_time "$work/linux/sobrela" >>"$work/window-linux"
  (cd "$work/win" && window_time wine sobrela.exe) >>"$work/window-win"
done

report()
{
  local what=$1 linux win
  linux=$(median <"$work/$what-linux")
  win=$(median <"$work/$what-win")
  LC_ALL=C printf '%-7s Linux %6.2f s   Wine %6.2f s   ratio %.2f\n' "$what" "$linux" "$win" \
    "$(echo "$win / $linux" | bc -l)"
}
echo "$rows items of one salesperson ($lines lines), median of $pairs runs each:"
report search
report window
