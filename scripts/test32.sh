#!/bin/sh
# Builds the whole project as 32-bit Linux code with the Windows DLLs' code
# generation into BUILD (default build-i386), JOBS at a time (default: one per
# core), and runs all its tests under qemu-i386, then all of them again with
# the x87 unit's precision set to 24 bits before any of our code runs, as a
# Direct3D 9 device leaves it. Installs nothing: scripts/dev.sh test32 does.
# Release, as the DLLs are built, and without the sanitizers: qemu runs the
# suite at a fraction of the native speed.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-i386}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake -DCMAKE_BUILD_TYPE=Release \
  -DORVEK_WERROR=ON -DORVEK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
# Again with the x87 unit at 24-bit precision from the start of each program.
# Run directly: qemu rounds loads of doubles to that precision, where the
# processor keeps them exact. A kernel without 32-bit support cannot.
if ORVEK_I386_NATIVE=1 sh cmake/run-i386.sh none "$build/bin/codegen_test" --gtest_list_tests >/dev/null 2>&1; then
  ORVEK_I386_NATIVE=1 ORVEK_I386_PRELOAD="$PWD/$build/bin/libx87_single_precision.so" ORVEK_X87_PRECISION=24 \
    ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
else
  echo "test32: this kernel does not run 32-bit programs; the run at 24-bit x87 precision needs it" >&2
  exit 1
fi
