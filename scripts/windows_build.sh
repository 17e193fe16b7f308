#!/bin/sh
# Cross-builds the eight libraries as 32-bit Windows DLLs into BUILD/bin
# (default build-windows). Xerces-C for Windows is built once per build folder
# from Debian's own source package. Installs nothing: scripts/dev.sh windows
# sets up the toolchain and the source entry first.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-windows}
jobs=$(nproc 2>/dev/null || echo 2)
toolchain=$root/cmake/mingw-i686.cmake

for tool in i686-w64-mingw32-gcc-win32 i686-w64-mingw32-g++-win32 i686-w64-mingw32-windres; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "windows build: $tool is missing (scripts/dev.sh windows installs it)" >&2
    exit 1
  fi
done

# Xerces-C's own output goes to a log, shown when a step fails.
logged() {
  log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "windows build: failed, see $log" >&2; exit 1; }
}

mkdir -p "$build"
build=$(cd "$build" && pwd)
xerces=$build/xerces

# Its __FILE__ texts name the folder it was built in: mapped away, so that
# Vorlith.dll is the same from any folder. It computes with SSE2 as our own
# code does (cmake/i686-codegen.cmake). A library built with other flags is
# built again.
xerces_flags="-O2 -DNDEBUG -msse2 -mfpmath=sse -ffile-prefix-map=$xerces=xerces"
if [ ! -f "$xerces/install/lib/libxerces-c.a" ] || [ "$(cat "$xerces/install/flags" 2>/dev/null)" != "$xerces_flags" ]; then
  rm -rf "$xerces/build" "$xerces/install"
  if [ ! -f "$xerces/source/CMakeLists.txt" ]; then
    rm -rf "$xerces/fetch" "$xerces/source"
    mkdir -p "$xerces/fetch"
    (cd "$xerces/fetch" && apt-get source -qq xerces-c) || {
      echo "windows build: apt-get source xerces-c failed (needs a deb-src entry; scripts/dev.sh windows adds one)" >&2
      exit 1
    }
    mv "$xerces"/fetch/xerces-c-*/ "$xerces/source"
    rm -rf "$xerces/fetch"
  fi
  # Only what Vorlith needs: the library, static, with the Windows transcoder,
  # file and mutex managers, messages compiled in and no network access.
  logged "$xerces/configure.log" cmake -S "$xerces/source" -B "$xerces/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="$xerces_flags" -DBUILD_SHARED_LIBS=OFF \
    -Dnetwork=OFF -Dtranscoder=windows -Dmessage-loader=inmemory -Dmutex-manager=windows \
    -DCMAKE_DISABLE_FIND_PACKAGE_Java=ON -DCMAKE_DISABLE_FIND_PACKAGE_ICU=ON -DCMAKE_DISABLE_FIND_PACKAGE_CURL=ON
  logged "$xerces/build.log" cmake --build "$xerces/build" --target xerces-c -j"$jobs"
  logged "$xerces/install.log" cmake --install "$xerces/build/src" --prefix "$xerces/install"
  printf '%s\n' "$xerces_flags" >"$xerces/install/flags"
fi

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DORVEK_WERROR=ON -DORVEK_XERCES_PREFIX="$xerces/install" >/dev/null
cmake --build "$build" -j"$jobs"
