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

# A 32-bit program started directly: 0, the processor ran it; 1, an emulator
# did (its x87 loads round); 126, the kernel refused it.
probe=$PWD/$build/bin/x87_load_probe
started_directly() {
  status=0
  "$probe" >/dev/null 2>&1 || status=$?
  echo "$status"
}
started=$(started_directly)
if [ "$started" = 126 ]; then
  # The tests start 32-bit programs of their own; the kernel hands them to
  # qemu-i386 while this run lasts.
  qemu=$(sed -n 's/^ORVEK_QEMU_I386:FILEPATH=//p' "$build/CMakeCache.txt")
  entry=orvek-qemu-i386-$$
  sh scripts/qemu_i386_binfmt.sh register "$entry" "$qemu"
  trap 'sh scripts/qemu_i386_binfmt.sh unregister "$entry"' EXIT
  trap 'exit 130' INT TERM
  echo "test32: this kernel refuses 32-bit programs; until the run ends it starts them under $qemu"
  started=$(started_directly)
fi
case $started in
  0 | 1) ;;
  *) echo "test32: $probe cannot be started (status $started)" >&2; exit 1 ;;
esac

ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600

# Again with the x87 unit at 24-bit precision from the start of each program.
# Only on the processor: qemu rounds loads of doubles to that precision, where
# the processor keeps them exact, so every double a function returns would
# come back rounded.
precision24() {
  ORVEK_I386_PRELOAD="$PWD/$build/bin/libx87_single_precision.so" ORVEK_X87_PRECISION=24 "$@"
}
if [ "$started" = 0 ]; then
  ORVEK_I386_NATIVE=1 precision24 ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600
else
  # What stands for it: no object of this build or of the DLLs computes on
  # the x87 unit, and the setter and SSE2 rounding hold at 24 bits (under qemu,
  # which keeps the control word and SSE2 arithmetic as the processor does).
  precision24 ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 600 \
    -R '^(Codegen\.|codegen\.no_x87_arithmetic$|windows\.no_x87_arithmetic$)'
  echo "test32: not run: the whole suite at 24-bit x87 precision, since 32-bit programs run here only under qemu, which rounds x87 loads of doubles to the precision set"
fi
