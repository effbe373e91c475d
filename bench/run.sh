#!/usr/bin/env bash
# Prints the shell's figures as ratios against the bare reference program, and its database
# figures through the bridge against the native ones, measured in one run under a private X
# display (bench/README.md). Usage: bench/run.sh [build dir]   (KOVA_BENCH_RUNS=3 by default)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" --target kova-desktop bare_reference db_bench >/dev/null
export KOVA_SHELL="$build/kova-desktop" KOVA_BARE="$build/bench/bare_reference" KOVA_DB_BENCH="$build/bench/db_bench"
if ! grep -q '^KOVA_TEST_BUILD:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "bench: $KOVA_SHELL must be a test build (-DKOVA_TEST_BUILD=ON)" >&2
  exit 1
fi
source "$here/tests/e2e/lib/display.sh"
dbus-run-session -- node "$here/bench/measure.mjs"
