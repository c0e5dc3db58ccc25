# Shared by the project's commands: finding the repository, installing what is
# missing and building. Source it; it defines functions only.

repo_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the tests and the demo need.
sobrela_packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libmariadb-dev mariadb-server mariadb-client
  openssl
  clang libclang-rt-14-dev clang-format
  xvfb xauth x11-utils imagemagick openbox xdotool
  poppler-utils
  libcups2-dev cups cups-daemon cups-client
  fonts-dejavu-core fonts-liberation fonts-wine
  locales
  qt6-charts-dev libqt6opengl6-dev libxlsxwriter-dev python3-openpyxl
)

# Locales the tests run under: the users' pt_BR.UTF-8 (decimal comma), and
# en_US.UTF-8 beside C.UTF-8, which the C library always has.
sobrela_locales=(pt_BR.UTF-8 en_US.UTF-8)

# Installs, with apt-get, whichever of the packages is missing.
ensure_packages()
{
  local missing=() pkg
  for pkg in "${sobrela_packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# Generates whichever of the test locales is missing (needs the package
# locales); running it again changes nothing.
ensure_locales()
{
  local missing=() name
  for name in "${sobrela_locales[@]}"; do
    # locale -a spells pt_BR.UTF-8 as pt_BR.utf8.
    if ! locale -a 2>/dev/null | grep -qix "${name%.UTF-8}.utf8"; then
      missing+=("$name")
    fi
  done
  ((${#missing[@]})) || return 0
  echo "Generating locales: ${missing[*]}" >&2
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  for name in "${missing[@]}"; do
    if grep -qx "# *$name UTF-8" /etc/locale.gen 2>/dev/null; then
      "${sudo[@]}" sed -i "s/^# *$name UTF-8\$/$name UTF-8/" /etc/locale.gen
    elif ! grep -qx "$name UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$name UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo[@]}" locale-gen
}

# Configures and builds into $1 (default: build/ in the repository).
build_project()
{
  local build_dir=${1:-$repo_dir/build}
  cmake -S "$repo_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" -j"$(nproc)"
}

# Starts the CUPS scheduler in the foreground of a background job when none is
# running (the printing tests make raw queues on it), keeping its process id in
# started_cupsd_pid; stop_started_cupsd stops exactly that one, and never a
# scheduler someone else started.
started_cupsd_pid=""
start_cupsd_if_needed()
{
  local waited=0
  LC_ALL=C lpstat -r 2>/dev/null | grep -q 'is running' && return 0
  cupsd -f </dev/null >/dev/null 2>&1 &
  started_cupsd_pid=$!
  until LC_ALL=C lpstat -r 2>/dev/null | grep -q 'is running'; do
    if ! kill -0 "$started_cupsd_pid" 2>/dev/null; then
      echo "cupsd stopped while starting" >&2
      started_cupsd_pid=""
      return 1
    fi
    if ((waited >= 100)); then
      echo "cupsd did not answer within 10 s" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

stop_started_cupsd()
{
  [[ -n "$started_cupsd_pid" ]] || return 0
  kill -TERM "$started_cupsd_pid" 2>/dev/null || true
  wait "$started_cupsd_pid" 2>/dev/null || true
  started_cupsd_pid=""
}

# Starts what the tests talk to: the CUPS scheduler unless one runs, and a
# private MariaDB server in the folder $1, which the tests find through
# SOBRELA_TEST_SERVER_DIR. stop_test_services stops both and removes the folder.
start_test_services()
{
  test_server_dir=$1
  start_cupsd_if_needed
  "$repo_dir/scripts/private-mariadb.sh" start "$test_server_dir"
  export SOBRELA_TEST_SERVER_DIR=$test_server_dir
}

stop_test_services()
{
  if [[ -n "${test_server_dir:-}" ]]; then
    "$repo_dir/scripts/private-mariadb.sh" stop "$test_server_dir" || true
    rm -rf "$test_server_dir"
  fi
  stop_started_cupsd
}

# Lists the project's C and C++ files that clang-format, with the project's
# .clang-format, would change; fails when there is one.
check_format()
{
  local file unformatted=()
  while IFS= read -r -d '' file; do
    clang-format --dry-run --Werror "$repo_dir/$file" >/dev/null 2>&1 || unformatted+=("$file")
  done < <(git -C "$repo_dir" ls-files -z -- '*.cpp' '*.h' '*.c')
  if ((${#unformatted[@]})); then
    echo "Not in the project's format (clang-format -i FILE mends it):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    return 1
  fi
  echo "Format: every C and C++ file as .clang-format says"
}

# No folder under src/ includes one that includes it back.
check_layers()
{
  python3 "$repo_dir/scripts/check-layers.py" "$repo_dir/src"
}

# A screen of the users' size (1366 x 768) under Xvfb, as DISPLAY, with its
# process id in started_xvfb_pid; waits until it answers. stop_started_xvfb
# stops it.
started_xvfb_pid=""
start_xvfb()
{
  local display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
  started_xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
}

stop_started_xvfb()
{
  [[ -n "$started_xvfb_pid" ]] && kill "$started_xvfb_pid" 2>/dev/null || true
  started_xvfb_pid=""
}

# A fresh 64-bit Wine prefix in the folder $1, made the one in force, with
# the users' locale (Portuguese (Brazil), code page 1252) and none of the
# host's desktop integration. With "win10" as $2 it calls itself Windows 10:
# Debian's Wine 8 says Windows 7, on which Qt 6 does not run.
new_wine_prefix()
{
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  wineboot -i >/dev/null 2>&1
  [[ "${2:-}" != win10 ]] || wine winecfg -v win10 >/dev/null 2>&1
  wineserver -w
}
