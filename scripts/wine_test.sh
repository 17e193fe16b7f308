#!/bin/sh
# Cross-builds tests/wine for 64-bit Windows into BUILD (the x86_64 mingw-w64
# toolchain) and runs it under wine64 with a Wine prefix of its own in BUILD.
# A missing toolchain or wine64 fails: scripts/dev.sh installs both.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=${1:?usage: scripts/wine_test.sh BUILD}

if ! command -v x86_64-w64-mingw32-g++-win32 >/dev/null 2>&1; then
  echo "wine test: x86_64-w64-mingw32-g++-win32 is missing (scripts/dev.sh installs it)" >&2
  exit 1
fi
# Debian's wine64 package puts its loader outside PATH.
wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
if [ -z "$wine" ]; then
  echo "wine test: wine64 is missing (scripts/dev.sh installs it)" >&2
  exit 1
fi

mkdir -p "$build"
build=$(cd "$build" && pwd)
cmake -S "$root/tests/wine" -B "$build/program" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build/program" -j2 >/dev/null

run=$build/run
rm -rf "$run"
mkdir -p "$run"
export WINEPREFIX="$build/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
status=0
(cd "$run" && "$wine" "$build/program/wine_outcomes.exe") 2>"$build/wine.log" || status=$?
# The prefix's wine server goes with the run.
server=$(dirname "$wine")/wineserver
[ -x "$server" ] && "$server" -k 2>/dev/null || true
if [ "$status" -ne 0 ]; then
  tail -n 20 "$build/wine.log" >&2
  exit "$status"
fi
