#!/bin/sh
# The example job: convert a model into a "MAGICKVX" block and show its tree,
# then a command plug-in's table and a short script against it.
set -eu
bin="${1:-build}/bin"
out="${1:-build}/demo"
models="../shared/testdata"
mkdir -p "$out"

if [ -f "$models/mdl/chrome_sphere.mdl" ]; then
  echo "== orvek-host convert Hastrel.dll chrome_sphere.mdl"
  "$bin/orvek-host" convert "$bin/Hastrel.dll" "$models/mdl/chrome_sphere.mdl" "$out/chrome_sphere.kvx"
  echo "== orvek-host dump (first lines)"
  "$bin/orvek-host" dump "$out/chrome_sphere.kvx" | head -n 20
  ls "$out"
else
  echo "(no $models beside the project: skipping the model conversion)"
fi

echo "== orvek-host commands Tessary.dll"
"$bin/orvek-host" commands "$bin/Tessary.dll"
echo "== orvek-host run examples/references.txt"
"$bin/orvek-host" run examples/references.txt
