#!/usr/bin/env bash
# Runs the Windows build under Wine, where the office's desktops are imitated:
# a fresh Wine prefix with the Portuguese (Brazil) locale (code page 1252),
# under Xvfb, against the same private MariaDB server and CUPS as the Linux
# suite.
#   1. the cross-built test programs (scripts/build-windows.sh builds them);
#   2. the installer, run silently into the fresh prefix, and the installed
#      program checked against the Linux one (scripts/windows/end-to-end.sh).
# Needs the Linux build too (SOBRELA_BUILD_DIR, by default build/), for the
# comparisons. Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages wine wine64 xvfb xauth xdotool poppler-utils
ensure_locales
win_out=${SOBRELA_WINDOWS_OUT:-$repo_dir/build-windows}
linux_build=${SOBRELA_BUILD_DIR:-$repo_dir/build}
# shellcheck source=/dev/null
source "$win_out/windows-env.sh"

work=$(mktemp -d /tmp/sobrela-wine-XXXXXX)
cleanup()
{
  wineserver -k 2>/dev/null || true
  stop_started_xvfb
  stop_test_services
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb
new_wine_prefix "$work/prefix"
echo "Wine: $(wine --version), a fresh prefix in $WINEPREFIX"

start_test_services "$work/server"

# --- 1. The test programs ------------------------------------------------------
# Tests of what exists on Linux only have their Windows counterparts inside
# the programs; these whole programs drive Linux tools (the server scripts, the
# mariadb client, CUPS's lp tools, setpriv) and do not run here.
declare -A linux_only=(
  [tst_locales]="runs the programs under Linux locales by name"
)
status=0
passed=0
failed=0
skipped=()
test_dir=$win_out/build
export WINEPATH="$SOBRELA_WIN_RUNTIME_PATH"
# Wine hands no QT_* variable of the host to Windows programs: the tests' own
# go into the prefix's environment.
wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
wine reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d "$SOBRELA_WIN_QT_PLUGINS" /f >/dev/null 2>&1
wineserver -w
export SOBRELA_TEST_SERVER_DIR=$test_server_dir
for exe in "$test_dir"/tst_*.exe; do
  name=$(basename "$exe" .exe)
  if [[ -n "${linux_only[$name]:-}" ]]; then
    skipped+=("$name (${linux_only[$name]})")
    continue
  fi
  log=$work/$name.log
  # Into a file: Qt Test under Wine may send its standard output to the debugger.
  if (cd "$test_dir" && timeout 600 wine "$exe" -maxwarnings 0 -o "$log,txt" >"$log.wine" 2>&1); then
    passed=$((passed + 1))
    echo "PASS   $name ($(grep -E '^Totals:' "$log" | tail -n1))"
  else
    failed=$((failed + 1))
    status=1
    echo "FAIL   $name"
    grep -E '^(FAIL!|   Loc:|XPASS|Totals:)' "$log" 2>/dev/null | head -n 40 \
      || tail -n 40 "$log" "$log.wine" 2>/dev/null || true
  fi
done

# --- 2. The installer and the installed program ----------------------------------
if SOBRELA_LINUX_BUILD=$linux_build "$repo_dir/scripts/windows/end-to-end.sh" "$work/e2e"; then
  passed=$((passed + 1))
  echo "PASS   end-to-end"
else
  failed=$((failed + 1))
  status=1
  echo "FAIL   end-to-end"
fi

for s in "${skipped[@]}"; do
  echo "SKIPPED under Wine: $s"
done
echo "Wine: $passed passed, $failed failed"
exit $status
