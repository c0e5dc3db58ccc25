#!/usr/bin/env bash
# Runs Sobrela on a demo database: installs what is missing, builds, starts a
# private MariaDB server in a temporary folder, fills a database "beleza" with
# generated sales orders, and opens the main window with the settings files
# beside a copy of the program. Without a display it runs the window under
# Xvfb under the openbox window manager, saves a screenshot and says where.
# QT_SCALE_FACTOR, if set, passes to the program (1.25 for 125 % scaling).
# SOBRELA_DEMO_KEYS, if set, are keys pressed in turn before the screenshot,
# in xdotool's names ("ctrl+g": the chart; "Escape ctrl+h": a correction,
# then the history). The server stops when it ends.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages
ensure_locales
build_dir=${SOBRELA_BUILD_DIR:-$repo_dir/build}
build_project "$build_dir"

work_dir=$(mktemp -d /tmp/sobrela-demo-XXXXXX)
app_pid=""
wm_pid=""
cleanup()
{
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  stop_started_xvfb
  "$repo_dir/scripts/private-mariadb.sh" stop "$work_dir/server" || true
  rm -rf "$work_dir"
}
trap cleanup EXIT

mkdir -p "$work_dir/server" "$work_dir/app"
"$repo_dir/scripts/private-mariadb.sh" start "$work_dir/server"
SOBRELA_DEMODATA=$build_dir/tools/demodata/sobrela-demodata \
  "$repo_dir/scripts/private-mariadb.sh" load-demo "$work_dir/server" beleza

# The program reads its settings beside its executable: copy it there.
app=$work_dir/app
cp "$build_dir/bin/sobrela" "$app/"
echo "127.0.0.1" >"$app/sys.txt"
cat "$work_dir/server/port" >"$app/porta.txt"
install -m 600 "$work_dir/server/sobrela.cnf" "$app/sobrela.cnf"

# The office works in Brazilian Portuguese; keep a locale the user chose.
if [[ -z "${LC_ALL:-}" && ( -z "${LANG:-}" || "${LANG:-}" == C* || "${LANG:-}" == POSIX ) ]]; then
  export LANG=pt_BR.UTF-8
fi

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Opening Sobrela on the demo database; close its window to end." >&2
  "$app/sobrela"
  exit 0
fi

screenshot=${SOBRELA_SCREENSHOT:-$build_dir/sobrela-demo.png}
start_xvfb
# A real window manager, as on the office's desktops: it maximizes the window
# and draws its frame.
openbox >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$app/sobrela" &
app_pid=$!
# Give the window time to open and show its first search.
sleep "${SOBRELA_SCREENSHOT_DELAY:-4}"
if ! kill -0 "$app_pid" 2>/dev/null; then
  wait "$app_pid" || true
  app_pid=""
  echo "Sobrela ended before its window could be photographed." >&2
  exit 1
fi
for key in ${SOBRELA_DEMO_KEYS:-}; do
  xdotool key --clearmodifiers "$key"
  sleep "${SOBRELA_SCREENSHOT_DELAY:-4}"
done
import -display "$DISPLAY" -window root "$screenshot"
echo "No display here: Sobrela ran under Xvfb on the demo database; its window is in $screenshot" >&2
