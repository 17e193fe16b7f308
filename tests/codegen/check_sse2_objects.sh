#!/bin/sh
# check_sse2_objects.sh OBJDUMP FOLDER: fails when an object file of the
# project's libraries and programs under FOLDER (tests aside) does arithmetic
# on the x87 unit, whose results hang on its precision control, instead of
# SSE2. Loads and stores stay: the 32-bit calling convention returns float
# and double in the x87 unit's top register, and moving a value in or out of
# it does not round. (An unsigned 64-bit integer converted to floating point
# is such a sum: GCC adds 2^64 on the x87 unit.) Nor may an object call the
# compiler's run-time helpers that compute on the x87 unit in their own code:
# unsigned 64-bit conversions, integer powers, complex products and quotients.
set -eu
objdump=$1
folder=$2
nm=${objdump%objdump}nm
objects=$(find "$folder" -path '*/CMakeFiles/*' \( -name '*.obj' -o -name '*.o' \) -not -path '*/xerces/*' -not -path '*/host-tools/*' \
  -not -path '*/tests/*' | sort)
[ -n "$objects" ] || { echo "no object files under $folder" >&2; exit 1; }
arithmetic='^(f(add|sub|subr|mul|div|divr)[sl]?p?|fi(add|sub|subr|mul|div|divr)[sl]?|f(sqrt|sin|cos|sincos|ptan|patan|yl2x|yl2xp1|2xm1|scale|prem|prem1|rndint|xtract))$'
helpers='^_*__(floatun[dt]i[sdxt]f|powi[sdxt]f2|(mul|div)[sdxt]c3)$'
found=0
for object in $objects; do
  used=$("$objdump" -d --no-show-raw-insn "$object" | awk -F'\t' 'NF >= 2 { split($2, word, " "); print word[1] }' |
    grep -E "$arithmetic" | sort -u | tr '\n' ' ' || true)
  if [ -n "$used" ]; then
    echo "x87 arithmetic in $object: $used"
    found=1
  fi
  called=$("$nm" -u "$object" | awk '{ print $NF }' | grep -E "$helpers" | sort -u | tr '\n' ' ' || true)
  if [ -n "$called" ]; then
    echo "x87 helpers called from $object: $called"
    found=1
  fi
done
[ "$found" = 0 ] && echo "$(echo "$objects" | wc -l) object files, no x87 arithmetic and no call to a helper that does it"
exit "$found"
