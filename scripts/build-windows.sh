#!/usr/bin/env bash
# Builds Sobrela for 64-bit Windows on this Debian machine and packs it:
#   build-windows/Sobrela-<version>-setup.exe   the installer (NSIS)
#   build-windows/Sobrela-<version>-win64.zip   the same files, to run from a folder
#
# Everything comes from Debian's packages: the mingw-w64 cross-compiler, and
# Qt, MariaDB Connector/C, libxlsxwriter and zlib built from Debian's own
# source packages. Those libraries are built once into a cache folder outside
# the repository (SOBRELA_WINDOWS_CACHE, by default ~/.cache/sobrela-windows),
# one folder per library named by its version and a digest of its build
# options, so that later runs rebuild only Sobrela.
#
# Options: --no-tests leaves the test programs out of the build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_tests=ON
for arg in "$@"; do
  case $arg in
    --no-tests) build_tests=OFF ;;
    *) echo "usage: $0 [--no-tests]" >&2; exit 2 ;;
  esac
done

windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-tools mingw-w64-x86-64-dev
  dpkg-dev ninja-build nsis zip xz-utils bzip2 qt6-base-dev qt6-base-dev-tools
  qt6-translations-l10n
)
ensure_packages "${windows_packages[@]}"

cache=${SOBRELA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sobrela-windows}
toolchain=$repo_dir/scripts/windows/mingw-w64-x86_64.cmake
out_dir=${SOBRELA_WINDOWS_OUT:-$repo_dir/build-windows}
jobs=$(nproc)
mkdir -p "$cache/src" "$out_dir"

say() { echo "build-windows: $*" >&2; }

# Debian's source packages are fetched from the archive the machine already
# installs from, so the sources match the host's Qt tools.
ensure_deb_src()
{
  local list=/etc/apt/sources.list.d/sobrela-deb-src.sources
  if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base'; then
    return 0
  fi
  say "adding deb-src entries for the machine's archives"
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
    # deb822 files: the same entries with Types: deb-src.
    cat /etc/apt/sources.list.d/*.sources | sed -n '/^Types:/,/^$/p' \
      | sed 's/^Types: deb$/Types: deb-src/' | "${sudo[@]}" tee "$list" >/dev/null
  fi
  if [[ -f /etc/apt/sources.list ]]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      | "${sudo[@]}" tee /etc/apt/sources.list.d/sobrela-deb-src.list >/dev/null || true
  fi
  "${sudo[@]}" apt-get update -q >/dev/null
}

# The version of a source package that the archive serves whole: the newest
# first, falling back to older ones whose files are all there.
fetch_source()
{
  local package=$1 version
  for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV -u); do
    if [[ -f "$cache/src/.fetched-$package-$version" ]]; then
      echo "$version"
      return 0
    fi
    if (cd "$cache/src" && apt-get source -q --download-only "$package=$version" >/dev/null 2>&1); then
      touch "$cache/src/.fetched-$package-$version"
      echo "$version"
      return 0
    fi
  done
  say "the archive serves no complete source package of $package"
  return 1
}

# Unpacks a source package with Debian's patches applied; prints its folder.
unpack_source()
{
  local package=$1 version=$2
  local upstream=${version#*:}
  local dir=$cache/src/$package-${upstream}
  if [[ ! -f "$dir/.unpacked" ]]; then
    rm -rf "$dir"
    (cd "$cache/src" && dpkg-source -x -q "${package}_${upstream}.dsc" "$dir" >/dev/null)
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# A cache folder's name: the library, its version and a digest of whatever
# changes the binaries (options, toolchain file, compiler version).
cache_key()
{
  local name=$1 version=$2
  shift 2
  local digest
  digest=$({
    printf '%s\n' "$@"
    cat "$toolchain"
    x86_64-w64-mingw32-g++-posix --version | head -n1
  } | sha256sum | cut -c1-12)
  echo "$name-${version#*:}-$digest"
}

# Configures, builds and installs one CMake project into its cache folder,
# unless that folder is complete already.
cmake_stage()
{
  local name=$1 version=$2 source_dir=$3
  shift 3
  local key prefix build
  key=$(cache_key "$name" "$version" "$@")
  prefix=$cache/$key
  build=$cache/build/$key
  if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    return 0
  fi
  say "building $name $version (once; kept in $prefix)"
  local started=$SECONDS
  rm -rf "$build" "$prefix"
  cmake -G Ninja -S "$source_dir" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$cache/$key.configure.log" 2>&1 \
    || { tail -n 40 "$cache/$key.configure.log" >&2; return 1; }
  cmake --build "$build" -j"$jobs" >"$cache/$key.build.log" 2>&1 \
    || { tail -n 40 "$cache/$key.build.log" >&2; return 1; }
  cmake --install "$build" >/dev/null
  rm -rf "$build"
  say "$name built in $((SECONDS - started)) s"
  touch "$prefix/.complete"
  echo "$prefix"
}

ensure_deb_src

# --- zlib ------------------------------------------------------------------
zlib_version=$(fetch_source zlib)
zlib_src=$(unpack_source zlib "$zlib_version")
# Debian's repacked source drops win32/, whose resource file the mingw build
# of the DLL asks for; a bare version resource stands in for it.
mkdir -p "$zlib_src/win32"
[[ -f "$zlib_src/win32/zlib1.rc" ]] \
  || printf '1 VERSIONINFO\nFILEVERSION 1,2,13,0\nBEGIN\nEND\n' >"$zlib_src/win32/zlib1.rc"
zlib_prefix=$(cmake_stage zlib "$zlib_version" "$zlib_src" -DCMAKE_BUILD_TYPE=Release)

# --- MariaDB Connector/C: the libmariadb folder of the mariadb source package.
# TLS through Windows' own Schannel; the login plugins the program may allow
# are built in, those that would send the password in clear are left out.
mariadb_version=$(fetch_source mariadb)
mariadb_upstream=${mariadb_version#*:}
mariadb_upstream=${mariadb_upstream%-*}
connector_src=$cache/src/mariadb-$mariadb_upstream/libmariadb
if [[ ! -f "$connector_src/.unpacked" ]]; then
  # Only the client library is needed of the whole server source; Debian's
  # patches to this package touch the server alone.
  say "unpacking Connector/C from mariadb $mariadb_version"
  tar -xzf "$cache/src/mariadb_$mariadb_upstream.orig.tar.gz" -C "$cache/src" \
    "mariadb-$mariadb_upstream/libmariadb"
  touch "$connector_src/.unpacked"
fi
connector_prefix=$(cmake_stage connector-c "$mariadb_version" "$connector_src" \
  -DCMAKE_BUILD_TYPE=Release -DWITH_SSL=SCHANNEL -DWITH_UNIT_TESTS=OFF -DWITH_CURL=OFF \
  -DWITH_ICONV=OFF -DWITH_EXTERNAL_ZLIB=ON -DCMAKE_FIND_ROOT_PATH="$zlib_prefix" \
  -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC \
  -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC -DCLIENT_PLUGIN_DIALOG=OFF \
  -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=OFF -DCLIENT_PLUGIN_AUTH_GSSAPI_CLIENT=OFF)

# --- libxlsxwriter, with its locale-independent number writer: the C
# runtime's printf would write decimal commas into the sheet under pt_BR.
xlsx_version=$(fetch_source libxlsxwriter)
xlsx_src=$(unpack_source libxlsxwriter "$xlsx_version")
xlsx_prefix=$(cmake_stage libxlsxwriter "$xlsx_version" "$xlsx_src" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DUSE_DTOA_LIBRARY=ON \
  -DCMAKE_FIND_ROOT_PATH="$zlib_prefix" -DZLIB_ROOT="$zlib_prefix")

# --- Qt, only what Sobrela uses, against the host's Qt tools ----------------
qt_version=$(fetch_source qt6-base)
qt_src=$(unpack_source qt6-base "$qt_version")
# Debian's repacked source has no src/3rdparty/wintab (no drawing tablets
# here); OpenGL stays on, dynamic, as the windows platform plugin needs it.
qt_options=(
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF -DFEATURE_tabletevent=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF
  -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_zstd=OFF -DFEATURE_openssl=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
  -DFEATURE_opengl_dynamic=ON -DQT_FEATURE_separate_debug_info=OFF -DFEATURE_pkg_config=OFF
)
qt_prefix=$(cmake_stage qtbase "$qt_version" "$qt_src" "${qt_options[@]}")
# Qt's translation catalogues are the same files on every platform: Debian's,
# where this Qt looks for them (the tests load them from there).
mkdir -p "$qt_prefix/translations"
cp /usr/share/qt6/translations/qtbase_*.qm "$qt_prefix/translations/"

# Qt Charts: built when the archive serves its source; without it the
# program is built without the chart window, and says so here.
charts_args=()
if charts_version=$(fetch_source qt6-charts 2>/dev/null); then
  charts_src=$(unpack_source qt6-charts "$charts_version")
  charts_prefix=$(cmake_stage qtcharts "$charts_version" "$charts_src" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$qt_prefix" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF)
  charts_args=(-DCMAKE_PREFIX_PATH="$qt_prefix;$charts_prefix")
else
  say "SKIPPED: Qt Charts; the archive serves no source of qt6-charts, so this build has no chart window"
  charts_args=(-DSOBRELA_WITH_CHARTS=OFF)
fi

# pkg-config files for the two C libraries, which the project looks up by them.
pc_dir=$cache/pkgconfig-$(basename "$connector_prefix")-$(basename "$xlsx_prefix")
mkdir -p "$pc_dir"
cat >"$pc_dir/libmariadb.pc" <<EOF
prefix=$connector_prefix
Name: libmariadb
Description: MariaDB Connector/C
Version: $mariadb_upstream
Cflags: -I\${prefix}/include/mariadb
Libs: -L\${prefix}/lib/mariadb -llibmariadb
EOF
cat >"$pc_dir/xlsxwriter.pc" <<EOF
prefix=$xlsx_prefix
Name: xlsxwriter
Description: libxlsxwriter
Version: ${xlsx_version%-*}
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lxlsxwriter
EOF

# --- Sobrela ------------------------------------------------------------------
say "building Sobrela"
started=$SECONDS
build=$out_dir/build
PKG_CONFIG_LIBDIR=$pc_dir PKG_CONFIG_SYSROOT_DIR= \
  cmake -G Ninja -S "$repo_dir" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$qt_prefix" \
  -DCMAKE_FIND_ROOT_PATH="$qt_prefix;$zlib_prefix;$connector_prefix;$xlsx_prefix" \
  -DSOBRELA_BUILD_TESTS="$build_tests" "${charts_args[@]}" >"$out_dir/configure.log" 2>&1 \
  || { tail -n 40 "$out_dir/configure.log" >&2; exit 1; }
PKG_CONFIG_LIBDIR=$pc_dir cmake --build "$build" -j"$jobs"
say "Sobrela built in $((SECONDS - started)) s"

# Where Wine finds the libraries and Qt's plugins for the programs in the build
# folder (the test programs among them); scripts/run-windows-tests.sh reads it.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
wine_path() { local p=$1; echo "Z:${p//\//\\}"; }
{
  echo "SOBRELA_WIN_RUNTIME_PATH='$(wine_path "$qt_prefix/bin");$(wine_path "$connector_prefix/lib/mariadb");$(wine_path "$xlsx_prefix/bin");$(wine_path "$zlib_prefix/bin");$(wine_path "$gcc_dir");$(wine_path /usr/x86_64-w64-mingw32/lib)'"
  echo "SOBRELA_WIN_QT_PLUGINS='$(wine_path "$qt_prefix/plugins")'"
} >"$out_dir/windows-env.sh"

# --- What the program needs beside it ------------------------------------------
version=$(sed -n 's/^project(Sobrela VERSION \([0-9.]*\).*/\1/p' "$repo_dir/CMakeLists.txt")
stage=$out_dir/Sobrela
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
cp "$build/bin/sobrela.exe" "$build/bin/sobrela-cli.exe" "$stage/"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do
  cp "$qt_prefix/bin/$dll.dll" "$stage/"
done
[[ -n "${charts_prefix:-}" ]] && cp "$charts_prefix/bin/Qt6Charts.dll" "$charts_prefix/bin/Qt6OpenGL.dll" \
  "$charts_prefix/bin/Qt6OpenGLWidgets.dll" "$stage/" 2>/dev/null || true
# The command line lays reports out without a window, on the offscreen platform.
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$qt_prefix/plugins/platforms/qoffscreen.dll" \
  "$stage/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$connector_prefix/lib/mariadb/libmariadb.dll" "$xlsx_prefix"/bin/*xlsxwriter*.dll \
  "$zlib_prefix"/bin/libzlib*.dll "$stage/" 2>/dev/null
cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
# Debug symbols stay in the build folder.
find "$stage" \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# Qt's own texts (buttons of message boxes and dialogs) in the user's language.
cp /usr/share/qt6/translations/qtbase_*.qm "$stage/translations/"
printf '[Paths]\nPrefix = .\nTranslations = translations\n' >"$stage/qt.conf"
cp "$repo_dir/README.md" "$stage/LEIAME.txt"

# The uninstaller removes exactly these files, deepest first, then the folders
# if they are empty.
{
  (cd "$stage" && find . -type f | sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
} >"$out_dir/uninstall-files.nsh"

rm -f "$out_dir/Sobrela-$version-win64.zip"
(cd "$out_dir" && zip -qr "Sobrela-$version-win64.zip" Sobrela)
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" \
  -DOUTFILE="$out_dir/Sobrela-$version-setup.exe" "$repo_dir/scripts/windows/sobrela.nsi"
say "done: $out_dir/Sobrela-$version-setup.exe and Sobrela-$version-win64.zip"
