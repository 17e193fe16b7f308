#!/bin/sh
# Makes a kernel that refuses 32-bit programs start them under qemu-i386, so
# that the programs the 32-bit tests start (the host program, death tests)
# run as their parents do (scripts/test32.sh):
#   qemu_i386_binfmt.sh register NAME QEMU   an i386 ELF entry NAME for QEMU
#   qemu_i386_binfmt.sh unregister NAME      removes it again
# As root. Flag F: the kernel opens QEMU once, at registration, so the entry
# works in a chroot too. Each run registers an entry of its own name, so runs
# side by side do not remove each other's.
set -eu
binfmt=/proc/sys/fs/binfmt_misc
case "${1:-}" in
  register)
    name=$2
    qemu=$3
    [ -x "$qemu" ] || { echo "qemu_i386_binfmt: $qemu is not a program" >&2; exit 1; }
    if [ ! -e "$binfmt/register" ]; then
      mount -t binfmt_misc binfmt_misc "$binfmt" || {
        echo "qemu_i386_binfmt: cannot mount binfmt_misc on $binfmt (needs root)" >&2
        exit 1
      }
    fi
    # ELF, 32-bit, little-endian, executable or shared object, machine 386.
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    printf '%s' ":$name:M::$magic:$mask:$qemu:F" >"$binfmt/register" || {
      echo "qemu_i386_binfmt: the kernel refused the entry $name" >&2
      exit 1
    }
    ;;
  unregister)
    [ ! -e "$binfmt/$2" ] || echo -1 >"$binfmt/$2"
    ;;
  *)
    echo "usage: qemu_i386_binfmt.sh register NAME QEMU | unregister NAME" >&2
    exit 2
    ;;
esac
