#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds, starts a
# private MariaDB server in a temporary folder, runs every test program and a
# short fuzzing run of the settings-file reader, and stops the server again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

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

exit $status
