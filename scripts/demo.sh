#!/bin/sh
# The example job: the command table of Tessary.dll and a short script against it.
set -eu
bin="${1:-build}/bin"
echo "== orvek-host commands $bin/Tessary.dll"
"$bin/orvek-host" commands "$bin/Tessary.dll"
echo "== orvek-host run examples/references.txt"
"$bin/orvek-host" run examples/references.txt
