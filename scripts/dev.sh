#!/bin/sh
# Set-up, build and run on a fresh Debian machine (as root):
#   scripts/dev.sh demo   install what is missing, build what the example job
#                         runs, run it
#   scripts/dev.sh test   install what is missing, build with the sanitizers and for
#                         Windows, run every test, then test32's build and runs, then
#                         every fuzz program for 30 s (two at a time)
#   scripts/dev.sh windows  install what is missing, cross-build the 32-bit Windows DLLs
#                         into build-windows/bin
#   scripts/dev.sh test32 install what is missing (i386 multiarch packages, qemu), build
#                         the whole project as 32-bit code with the DLLs' code generation
#                         into build-i386, run every test under qemu-i386, then every
#                         test again with the x87 unit at 24-bit precision where the
#                         processor runs 32-bit programs (scripts/test32.sh)
#   scripts/dev.sh fuzz [SECONDS]   every fuzz program for SECONDS (default 1800), four at a
#                         time, going on after findings; results in $ORVEK_FUZZ_RUNS
#                         (default build-fuzz/runs)
set -eu
cd "$(dirname "$0")/.."

# What configuring the build needs; the tests' fuzz programs also need clang.
BUILD_PACKAGES="g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libffi-dev libxerces-c-dev"
PACKAGES="$BUILD_PACKAGES clang libclang-rt-14-dev"
# The Windows build: the i686 cross toolchain (win32 thread model), windres,
# and dpkg-dev for unpacking Xerces-C's source package; for the test program
# run under Wine, the x86_64 toolchain and wine64.
WINDOWS_PACKAGES="g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev mingw-w64-tools dpkg-dev
  g++-mingw-w64-x86-64-win32 gcc-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev wine64"

install_missing() {
  missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $missing
  fi
}

# apt-get source needs a deb-src entry; one for the archive already in use is
# added when there is none.
add_source_entry() {
  if grep -rqs '^deb-src\|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  echo "adding a deb-src entry for Debian's archive"
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
    "$codename" /usr/share/keyrings/debian-archive-keyring.gpg >/etc/apt/sources.list.d/orvek-deb-src.sources
  apt-get update -qq
}

# The 32-bit build: the multilib compilers, qemu-i386 and the i386 forms of the
# libraries the tests link (benchmarks are not built there).
I386_PACKAGES="gcc-multilib g++-multilib qemu-user-static libgtest-dev:i386 libgmock-dev:i386 libffi-dev:i386 libxerces-c-dev:i386"

add_i386_architecture() {
  dpkg --print-foreign-architectures | grep -qx i386 && return
  echo "adding the i386 architecture"
  dpkg --add-architecture i386
  apt-get update -qq
}

# Xerces-C's source is fetched once per build folder; only then is the entry needed.
prepare_windows() {
  install_missing $WINDOWS_PACKAGES
  [ -f build-windows/xerces/source/CMakeLists.txt ] || add_source_entry
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
  demo)
    install_missing $BUILD_PACKAGES
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    # Only what the example job runs: the host (with the runtime's libraries
    # it holds) and the two plug-ins; `cmake --build build` builds the rest.
    cmake --build build -j"$jobs" --target orvek-host hastrel tessary
    sh scripts/demo.sh build
    ;;
  test)
    install_missing $PACKAGES
    prepare_windows
    add_i386_architecture
    install_missing $I386_PACKAGES
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DORVEK_SANITIZE=ON -DORVEK_WERROR=ON >/dev/null
    cmake --build build-test -j"$jobs"
    # The PE checks among the tests read these DLLs (and would build them).
    sh scripts/windows_build.sh build-windows
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-test --output-on-failure -j"$jobs" --timeout 600
    sh scripts/test32.sh build-i386 "$jobs"
    sh scripts/fuzz.sh 30 2 build-fuzz/brief-runs
    ;;
  test32)
    install_missing $PACKAGES
    add_i386_architecture
    install_missing $I386_PACKAGES
    prepare_windows
    sh scripts/windows_build.sh build-windows
    sh scripts/test32.sh build-i386 "$jobs"
    ;;
  fuzz)
    install_missing $PACKAGES
    ORVEK_FUZZ_KEEP_GOING=1 sh scripts/fuzz.sh "${2:-1800}" 4 "${ORVEK_FUZZ_RUNS:-build-fuzz/runs}"
    ;;
  windows)
    prepare_windows
    sh scripts/windows_build.sh build-windows
    ls build-windows/bin
    ;;
  *)
    echo "usage: scripts/dev.sh demo|test|test32|windows|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
