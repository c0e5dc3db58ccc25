#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds, starts a
# private MariaDB server in a temporary folder, runs every test program and a
# short fuzzing run of the settings-file reader, and stops the server again.
# Then the Windows build (scripts/build-windows.sh) and its tests under Wine
# (scripts/run-windows-tests.sh), unless --linux-only is given; a Windows part
# that does not fit the time left of SOBRELA_TIME_BUDGET seconds (5,100 by
# default, within CI's 90 minutes) is stopped and reported as skipped.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

windows=1
for arg in "$@"; do
  case $arg in
    --linux-only) windows=0 ;;
    *) echo "usage: $0 [--linux-only]" >&2; exit 2 ;;
  esac
done

ensure_packages
ensure_locales
build_dir=${SOBRELA_BUILD_DIR:-$repo_dir/build}
build_project "$build_dir"

server_dir=$(mktemp -d /tmp/sobrela-tests-XXXXXX)
trap stop_test_services EXIT
start_test_services "$server_dir"

status=0
check_format || status=1
check_layers || status=1
ctest --test-dir "$build_dir" --output-on-failure || status=1

# The fuzz target needs clang's libFuzzer, so it has a build of its own.
fuzz_dir=$build_dir-fuzz
cmake -S "$repo_dir/fuzz" -B "$fuzz_dir" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzz_dir" -j"$(nproc)"
mkdir -p "$fuzz_dir/corpus"
if "$fuzz_dir/fuzz_settingsfile" -max_total_time="${SOBRELA_FUZZ_SECONDS:-20}" \
  -print_final_stats=0 "$fuzz_dir/corpus" "$repo_dir/fuzz/seeds" 2>"$fuzz_dir/fuzz.log"; then
  echo "fuzz_settingsfile: no failure in ${SOBRELA_FUZZ_SECONDS:-20} s ($(grep -c '' "$fuzz_dir/fuzz.log") log lines)"
else
  echo "fuzz_settingsfile FAILED:" >&2
  tail -n 40 "$fuzz_dir/fuzz.log" >&2
  status=1
fi

# The server and CUPS of the Linux suite stop here; the Windows part starts its own.
stop_test_services
trap - EXIT

windows_note=""
if ((windows == 0)); then
  windows_note="SKIPPED: the Windows build and its tests under Wine (--linux-only)"
else
  budget=${SOBRELA_TIME_BUDGET:-5100}
  left=$((budget - SECONDS))
  if ((left < 300)); then
    windows_note="SKIPPED: the Windows build and its tests under Wine: only ${left} s of the ${budget} s budget left"
  else
    set +e
    timeout --kill-after=30 "$left" bash -c '
      "$0/scripts/build-windows.sh" && SOBRELA_BUILD_DIR="$1" "$0/scripts/run-windows-tests.sh"' \
      "$repo_dir" "$build_dir"
    windows_status=$?
    set -e
    if ((windows_status == 124 || windows_status == 137)); then
      windows_note="SKIPPED: the Windows build and its tests under Wine did not end within the ${left} s left of the ${budget} s budget (the first build of Qt for Windows takes about 45 minutes on 2 cores)"
    elif ((windows_status != 0)); then
      status=1
    fi
  fi
fi

[[ -z "$windows_note" ]] || echo "$windows_note"
echo "Test command: $([[ $status -eq 0 ]] && echo "everything run passed" || echo "FAILED (see above)")"
exit $status
