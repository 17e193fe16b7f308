#!/bin/sh
# check_x87_dlls.sh OBJDUMP CHECKER BUILD LISTS [DLL LIST]: for each DLL in BUILD/bin,
# which instructions that the x87 precision control rounds its exports and
# its loader can reach (orvek-x87check over objdump's disassembly and the
# link map in BUILD/maps), each one left allowed by the reviewed entry of
# LISTS/<DLL>.txt that says why it cannot change a result, or the check
# fails. Prints what each one left is reached from. With DLL and LIST, only
# that DLL, held to that list (the checks of the check).
set -eu
objdump=$1
checker=$2
build=$3
lists=$4
only=${5:-}
list=${6:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
found=0
count=0
for dll in "$build"/bin/*.dll; do
  name=$(basename "$dll" .dll)
  [ -z "$only" ] || [ "$name" = "$only" ] || continue
  count=$((count + 1))
  allowed=${list:-$lists/$name.txt}
  [ -f "$allowed" ] || { echo "$name.dll: no list $allowed"; found=1; continue; }
  "$objdump" -d --no-show-raw-insn "$dll" >"$work/$name.dis"
  "$checker" --dll "$dll" --disassembly "$work/$name.dis" --map "$build/maps/$name.map" --allowed "$allowed" ||
    found=1
done
[ "$count" -gt 0 ] || { echo "no DLLs under $build/bin" >&2; exit 1; }
exit "$found"
