#!/usr/bin/env bash
# Prints the desktop integration latencies (window mapped after a command, badge and tray signals
# after an unread update) under a private X display. Usage: bench/desktop_integration.sh [build dir]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" --target kova-desktop >/dev/null
export KOVA_SHELL="$build/kova-desktop"
if ! grep -q '^KOVA_TEST_BUILD:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "bench: $KOVA_SHELL must be a test build (-DKOVA_TEST_BUILD=ON)" >&2
  exit 1
fi
source "$here/tests/e2e/lib/display.sh"
dbus-run-session -- node "$here/bench/desktop_integration.mjs"
