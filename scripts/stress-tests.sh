#!/usr/bin/env bash
# Runs the test suite several times in a row, to show that it does not flake.
#
#   stress-tests.sh [--idle] [RUNS] [-- CTEST_OPTIONS...]
#       Builds, starts a private MariaDB server, and runs ctest RUNS times (3 unless
#       given) with one busy loop per core (nproc) beside it, or with none under --idle.
#       Says which runs failed and which tests failed in them; exits 1 if any did.
#       Each run's output is kept in a folder it names. Options after -- go to ctest
#       (-R, -E to choose tests).
#
# Environment: SOBRELA_BUILD_DIR (default build/).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

load=true
runs=3
ctest_options=()
while (($#)); do
  case "$1" in
    --idle) load=false ;;
    --)
      shift
      ctest_options=("$@")
      break
      ;;
    -h | --help)
      sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"
      exit 0
      ;;
    *)
      [[ "$1" =~ ^[1-9][0-9]*$ ]] || {
        echo "usage: stress-tests.sh [--idle] [RUNS] [-- CTEST_OPTIONS...]" >&2
        exit 2
      }
      runs=$1
      ;;
  esac
  shift
done

ensure_packages
ensure_locales
build_dir=${SOBRELA_BUILD_DIR:-$repo_dir/build}
build_project "$build_dir"

server_dir=$(mktemp -d /tmp/sobrela-stress-XXXXXX)
log_dir=$(mktemp -d /tmp/sobrela-stress-logs-XXXXXX)
busy_pids=()
stop_busy_loops()
{
  local pid
  for pid in "${busy_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  busy_pids=()
}
cleanup()
{
  stop_busy_loops
  stop_test_services
}
trap cleanup EXIT
start_test_services "$server_dir"

if $load; then
  for ((core = 0; core < $(nproc); core++)); do
    (while :; do :; done) &
    busy_pids+=("$!")
  done
  echo "Busy loops beside the tests: ${busy_pids[*]}" >&2
fi

failed_runs=0
for ((run = 1; run <= runs; run++)); do
  log="$log_dir/run-$run.log"
  started=$SECONDS
  if ctest --test-dir "$build_dir" --output-on-failure "${ctest_options[@]}" >"$log" 2>&1; then
    echo "run $run of $runs: passed ($((SECONDS - started)) s)"
  else
    failed_runs=$((failed_runs + 1))
    echo "run $run of $runs: FAILED ($((SECONDS - started)) s):" \
      "$(sed -n '/tests FAILED:/,$s/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' "$log" | tr '\n' ' ')"
  fi
done
stop_busy_loops

condition="on an idle machine"
$load && condition="with $(nproc) busy loops beside them"
echo "$failed_runs of $runs runs failed, $condition; logs in $log_dir"
((failed_runs == 0))
