#!/usr/bin/env bash
# Runs the shell's end-to-end tests: a private X display, the openbox window manager and a D-Bus
# session, then every tests/e2e/*.test.mjs with node:test, one file at a time.
# Usage: tests/e2e/run.sh [test files...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
export KOVA_SHELL="${KOVA_SHELL:-$repo/build/kova-desktop}"
[ -x "$KOVA_SHELL" ] || { echo "e2e: no shell at $KOVA_SHELL (build first)" >&2; exit 1; }

source "$here/lib/display.sh"
# No accessibility bus: its services would outlive the programs that started them.
export NO_AT_BRIDGE=1

if [ "$#" -gt 0 ]; then files=("$@"); else files=("$here"/*.test.mjs); fi
# A test or hook that waits on something that never comes fails after five minutes instead of
# holding the whole run. A benchmark of many rounds may ask for longer (KOVA_E2E_TIMEOUT_MS).
dbus-run-session -- node --test --test-concurrency=1 --test-timeout="${KOVA_E2E_TIMEOUT_MS:-300000}" "${files[@]}"
