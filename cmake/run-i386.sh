#!/bin/sh
# Runs a program of the 32-bit build: run-i386.sh QEMU PROGRAM [ARGUMENTS...].
# Under qemu-i386, or directly when ORVEK_I386_NATIVE=1 (for the run with the
# x87 unit at 24-bit precision: qemu 7.2 rounds even loads and integer
# conversions to the precision set, which the processor does not). A library
# named by ORVEK_I386_PRELOAD is preloaded into the program alone.
qemu=$1
shift
if [ "${ORVEK_I386_NATIVE:-0}" = 1 ]; then
  if [ -n "${ORVEK_I386_PRELOAD:-}" ]; then LD_PRELOAD=$ORVEK_I386_PRELOAD exec "$@"; fi
  exec "$@"
fi
if [ -n "${ORVEK_I386_PRELOAD:-}" ]; then exec "$qemu" -E "LD_PRELOAD=$ORVEK_I386_PRELOAD" "$@"; fi
exec "$qemu" "$@"
