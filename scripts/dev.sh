#!/bin/sh
# Set-up, build and run on a fresh Debian machine (as root):
#   scripts/dev.sh demo   install what is missing, build, run the example job
#   scripts/dev.sh test   install what is missing, build with the sanitizers, run every test,
#                         then every fuzz program for 30 s (two at a time)
#   scripts/dev.sh fuzz [SECONDS]   every fuzz program for SECONDS (default 1800), four at a
#                         time, going on after findings; results in $ORVEK_FUZZ_RUNS
#                         (default build-fuzz/runs)
set -eu
cd "$(dirname "$0")/.."

PACKAGES="g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libffi-dev libxerces-c-dev clang libclang-rt-14-dev"

install_missing() {
  missing=""
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $missing
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
  demo)
    install_missing
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$jobs"
    sh scripts/demo.sh build
    ;;
  test)
    install_missing
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DORVEK_SANITIZE=ON -DORVEK_WERROR=ON >/dev/null
    cmake --build build-test -j"$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-test --output-on-failure -j"$jobs" --timeout 300
    sh scripts/fuzz.sh 30 2 build-fuzz/brief-runs
    ;;
  fuzz)
    install_missing
    ORVEK_FUZZ_KEEP_GOING=1 sh scripts/fuzz.sh "${2:-1800}" 4 "${ORVEK_FUZZ_RUNS:-build-fuzz/runs}"
    ;;
  *)
    echo "usage: scripts/dev.sh demo|test|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
