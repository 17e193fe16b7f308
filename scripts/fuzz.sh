#!/bin/sh
# The fuzz programs of fuzz/: built with clang in build-fuzz, seeded from the
# model files and fuzz/seeds, each run for SECONDS, PARALLEL at a time.
#   scripts/fuzz.sh SECONDS PARALLEL RUNS_FOLDER   (build folder: $ORVEK_FUZZ_BUILD, default build-fuzz)
# With ORVEK_FUZZ_KEEP_GOING=1 a run goes on after a finding (libFuzzer's fork
# mode), so a long run lasts its SECONDS and gathers every finding.
# Each target's folder in RUNS_FOLDER gets its log, the inputs it added
# (corpus/) and what it found (crash-*, timeout-*, oom-*, leak-*). Fails when
# clang is missing, a program does not build, or any run finds something.
# The inputs in fuzz/regressions/TARGET/ are replayed first by every run, and
# so are the large shapes whose cost the readers bound (built into
# build-fuzz/bounds/TARGET/), whole and one by one.
set -eu
cd "$(dirname "$0")/.."

TARGETS="mdl_file md3_part threeds_file kvx_block x_text cached_ini profile_ini xml_load"
# Slower inputs than these, or more memory, count as findings: they are what
# the readers' cost bounds promise.
TIMEOUT_SECONDS=20
RSS_LIMIT_MB=2048
BUILD=${ORVEK_FUZZ_BUILD:-build-fuzz}
TESTDATA=../shared/testdata

# One target's run: scripts/fuzz.sh --one TARGET SECONDS RUNS_FOLDER
if [ "${1:-}" = "--one" ]; then
  target=$2 seconds=$3 runs=$4
  out="$runs/$target"
  rm -rf "$out"
  mkdir -p "$out/corpus"
  scratch=$(mktemp -d "${ORVEK_FUZZ_TMP:-/dev/shm}/orvek-fuzz-$target.XXXXXX" 2>/dev/null || mktemp -d)
  max_len=""
  # Real part files are up to 700 KB; inputs, three parts each, are kept to 64 KB.
  [ "$target" = md3_part ] && max_len="-max_len=65536"
  # The stand-in's string quarantine holds freed runtime strings, so every run
  # would end in a full leak scan (ten times slower); the store tests check leaks.
  leaks=""
  [ "$target" = cached_ini ] && leaks="-detect_leaks=0"
  # The 3DS converter reserves a 50 MB text region: huge pages for the shadow
  # memory keep the sanitizer's marking of it cheap.
  shadow=""
  [ "$target" = threeds_file ] && shadow="no_huge_pages_for_shadow=0"
  dict=""
  [ -f "fuzz/dicts/$target.dict" ] && dict="-dict=fuzz/dicts/$target.dict"
  keep_going=""
  [ "${ORVEK_FUZZ_KEEP_GOING:-0}" = 1 ] && keep_going="-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1"
  # A scene takes a tenth of a second or more: fork jobs would spend their
  # time re-running the corpus, so this one stops at its first finding.
  [ "$target" = threeds_file ] && keep_going=""
  status=0
  # stdout closed: the 3DS reader traces every chunk there.
  run() {
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$shadow" \
    TMPDIR="$scratch" TMP="$scratch" ORVEK_WINDOWS_DIR="$scratch/windows" nice -n 10 \
      "$BUILD/bin/fuzz_$target" -timeout="$TIMEOUT_SECONDS" -rss_limit_mb="$RSS_LIMIT_MB" -close_fd_mask=1 \
      -artifact_prefix="$out/" "$@"
  }
  # One process per input, so that every bound is reported, not only the first broken.
  for input in "$BUILD/bounds/$target"/*; do
    [ -e "$input" ] || continue
    run "$input" >>"$out/bounds.log" 2>&1 || status=$?
  done
  run -max_total_time="$seconds" -print_final_stats=1 $max_len $leaks $dict $keep_going \
    "$out/corpus" "$BUILD/seeds/$target" "fuzz/regressions/$target" >"$out/log" 2>&1 || status=$?
  rm -rf "$scratch"
  # In fork mode libFuzzer ends with 0 after findings; they still fail the run.
  if [ "$status" -eq 0 ] && ls "$out"/crash-* "$out"/timeout-* "$out"/oom-* "$out"/leak-* >/dev/null 2>&1; then
    status=1
  fi
  echo "$status" >"$out/status"
  [ "$status" -eq 0 ]
  exit
fi

seconds=$1 parallel=$2 runs=$3

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found; install clang and libclang-rt-14-dev" >&2
  exit 1
fi

cmake -S . -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEK_FUZZ=ON -DORVEK_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD" --target orvek_fuzzers -j"${ORVEK_BUILD_JOBS:-$(nproc)}"

# Seeds: the model files as they are, the .x texts and blocks made from them,
# and the hand-written XML and INI texts.
seeds="$BUILD/seeds" bounds="$BUILD/bounds"
rm -rf "$seeds" "$bounds"
for target in $TARGETS; do mkdir -p "$seeds/$target" "fuzz/regressions/$target"; done
mkdir -p "$bounds/xml_load"
if [ -d "$TESTDATA" ]; then
  cp "$TESTDATA"/mdl/*.mdl "$TESTDATA"/mdl/*/*.mdl "$TESTDATA"/negative/*.mdl "$seeds/mdl_file/"
  cp "$TESTDATA"/3ds/*.3ds "$TESTDATA"/3ds/*.3DS "$TESTDATA"/3ds/*_noext "$TESTDATA"/negative/*.3ds "$seeds/threeds_file/"
  # An MD3 input is the three parts of a model (fuzz/md3_part_input.h).
  "$BUILD/bin/orvek-fuzz-seeds" "$seeds/made" "$TESTDATA"/3ds/*.3ds "$TESTDATA"/3ds/*.3DS "$TESTDATA"/mdl/*.mdl \
    "$TESTDATA"/md3/*/ >/dev/null 2>"$seeds/made.log" || { cat "$seeds/made.log" >&2; exit 1; }
  cp "$seeds"/made/x/* "$seeds/x_text/"
  cp "$seeds"/made/kvx/* "$seeds/kvx_block/"
  # Models, parts and scenes made from nothing: records shared by many
  # others, keyframer chains deeper than the .x text nests.
  for target in md3_part mdl_file threeds_file cached_ini; do
    cp "$seeds/made/$target"/* "$seeds/$target/"
    mv "$seeds/made/${target}_bounds" "$bounds/$target"
  done
else
  echo "fuzz: $TESTDATA not found; the model fuzzers start from their regression inputs alone" >&2
fi
cp fuzz/seeds/xml/* "$seeds/xml_load/"
# XML: elements nested 100,000 deep, and one 50,000-character entity used 20,000 times.
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "<a>"; for (i = 0; i < 100000; i++) printf "</a>"; print "" }' \
  >"$bounds/xml_load/deep.xml"
awk 'BEGIN { printf "<!DOCTYPE r [<!ENTITY e \""; for (i = 0; i < 50000; i++) printf "x";
             printf "\">]><r>"; for (i = 0; i < 20000; i++) printf "&e;"; print "</r>" }' >"$bounds/xml_load/wide_entity.xml"
# Grammars past the bounds, each the document's second (DTD) or third (schema)
# part: a content model of 50,000 names, sequences nested 20,000 deep, a
# pattern that backtracks over a short value.
awk 'BEGIN { printf "<!DOCTYPE r SYSTEM \"grammar.dtd\"><r/>\n--part--\n<!ELEMENT r (a";
             for (i = 0; i < 50000; i++) printf ",a"; print ")>" }' >"$bounds/xml_load/long_model.xml"
schema_doc='<r xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="schema.xsd">'
awk -v doc="$schema_doc" 'BEGIN { printf "%s<a/></r>\n--part--\n\n--part--\n", doc;
             printf "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"r\"><xs:complexType>";
             for (i = 0; i < 20000; i++) printf "<xs:sequence>"; printf "<xs:element name=\"a\"/>";
             for (i = 0; i < 20000; i++) printf "</xs:sequence>"; print "</xs:complexType></xs:element></xs:schema>" }' \
  >"$bounds/xml_load/deep_schema.xml"
awk -v doc="$schema_doc" 'BEGIN { printf "%saaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</r>\n--part--\n\n--part--\n", doc;
             printf "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"r\"><xs:simpleType>";
             print "<xs:restriction base=\"xs:string\"><xs:pattern value=\"(a|aa)*b\"/></xs:restriction></xs:simpleType></xs:element></xs:schema>" }' \
  >"$bounds/xml_load/backtracking_pattern.xml"
cp fuzz/seeds/ini/* "$seeds/cached_ini/"
cp fuzz/seeds/ini/* "$seeds/profile_ini/"

mkdir -p "$runs"
echo "fuzz: $seconds s per target, $parallel at a time, results in $runs"
failed=0
printf '%s\n' $TARGETS | xargs -P "$parallel" -I{} sh scripts/fuzz.sh --one {} "$seconds" "$runs" || failed=1

# libFuzzer's final figures per target, and what it found.
for target in $TARGETS; do
  log="$runs/$target/log"
  runs_done=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  figures=$(grep -E '^#[0-9]+[[:space:]]+(DONE|NEW|REDUCE|pulse|INITED)' "$log" | tail -n 1 |
    sed -n 's/.*\(cov: [0-9]* ft: [0-9]* corp: [^ ]*\).*/\1/p')
  if [ -z "$runs_done" ]; then  # fork mode: "#RUNS: cov: N ft: N corp: N exec/s N oom/timeout/crash: a/b/c time: Ts"
    last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1)
    runs_done=$(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')
    figures=$(echo "$last" | sed -n 's/^#[0-9]*: \(cov: [0-9]* ft: [0-9]* corp: [0-9]*\).*\(oom\/timeout\/crash: [0-9\/]*\) \(time: [0-9]*s\).*/\1 \2 \3/p')
  fi
  found=$(cd "$runs/$target" && ls crash-* timeout-* oom-* leak-* slow-unit-* 2>/dev/null | tr '\n' ' ')
  echo "fuzz $target: status $(cat "$runs/$target/status") runs ${runs_done:-?} ${figures:-no figures} ${found:+found: $found}"
  if [ "$(cat "$runs/$target/status")" != 0 ]; then
    cat "$runs/$target/bounds.log" "$log" 2>/dev/null |
      grep -E 'ERROR|SUMMARY|Test unit written|abort|ALARM|out-of-memory|refuses|reads' | head -n 6 | sed 's/^/  /'
  fi
done
exit "$failed"
