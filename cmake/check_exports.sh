#!/bin/sh
# The library's dynamic symbol table holds exactly the names of its export
# list (the version script's global names), nothing else.
set -eu
lib="$1"
map="$2"
expected=$(sed -n 's/^ *"\(.*\)";$/\1/p' "$map" | sort)
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [ "$expected" != "$actual" ]; then
  echo "exports of $lib differ from its list:"
  printf '%s\n' "$expected" > "${TMPDIR:-/tmp}/expected.$$"
  printf '%s\n' "$actual" > "${TMPDIR:-/tmp}/actual.$$"
  diff "${TMPDIR:-/tmp}/expected.$$" "${TMPDIR:-/tmp}/actual.$$" || true
  rm -f "${TMPDIR:-/tmp}/expected.$$" "${TMPDIR:-/tmp}/actual.$$"
  exit 1
fi
echo "$(basename "$lib"): $(printf '%s\n' "$actual" | wc -l) exports, as listed"
