#!/usr/bin/env bash
# Retakes docs/windows.png (the main window after its first search) and
# docs/windows-preview.png (the report's preview) from the Windows build
# under Wine: a fresh prefix calling itself Windows 10, the Portuguese
# (Brazil) locale, a 1366 x 768 screen under openbox, the demo database.
# Needs scripts/build-windows.sh's output and the Linux build (for the demo
# data generator).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
ensure_packages wine wine64 xvfb xdotool imagemagick openbox
win_out=${SOBRELA_WINDOWS_OUT:-$repo_dir/build-windows}
linux_build=${SOBRELA_BUILD_DIR:-$repo_dir/build}

work=$(mktemp -d /tmp/sobrela-wine-shots-XXXXXX)
wm_pid=""
cleanup()
{
  wineserver -k 2>/dev/null || true
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  stop_started_xvfb
  "$repo_dir/scripts/private-mariadb.sh" stop "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"$repo_dir/scripts/private-mariadb.sh" start "$work/server" >/dev/null
SOBRELA_DEMODATA=$linux_build/tools/demodata/sobrela-demodata \
  "$repo_dir/scripts/private-mariadb.sh" load-demo "$work/server" beleza >/dev/null
app=$work/app
mkdir -p "$app"
cp -r "$win_out/Sobrela/." "$app/"
echo "127.0.0.1" >"$app/sys.txt"
cat "$work/server/port" >"$app/porta.txt"
install -m 600 "$work/server/sobrela.cnf" "$app/sobrela.cnf"

start_xvfb
openbox >/dev/null 2>&1 &
wm_pid=$!
new_wine_prefix "$work/prefix" win10

(cd "$app" && wine sobrela.exe >/dev/null 2>&1) &
window=$(xdotool search --sync --onlyvisible --name '^Sobrela' | head -n1)
sleep 4
mkdir -p "$repo_dir/docs"
import -window root "$repo_dir/docs/windows.png"

# "Imprimir" runs the search again and opens the preview.
xdotool windowactivate --sync "$window" 2>/dev/null || true
# The window fills the screen: "Imprimir" is the top panel's last button.
xdotool mousemove 1320 35
sleep 0.5
xdotool click 1
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Relat' >/dev/null 2>&1 && break
  sleep 0.2
done
sleep 2
import -window root "$repo_dir/docs/windows-preview.png"
echo "docs/windows.png and docs/windows-preview.png retaken" >&2
