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
run_files() {
  dbus-run-session -- node --test --test-concurrency=1 --test-timeout="${KOVA_E2E_TIMEOUT_MS:-300000}" "$@"
}
if run_files "${files[@]}" 2>&1 | tee "$kova_work/first-run.log"; then exit 0; fi
# The files with a failing test run once more, each named loudly: a file that passes only the second
# time is a fault still to be found, not a pass to forget.
mapfile -t again < <(awk '/^not ok /{ failed = 1; next } failed && /^  location: /{ sub(/^  location: \047/, ""); sub(/:[0-9]+:[0-9]+\047$/, ""); print; failed = 0 }' "$kova_work/first-run.log" | sort -u)
[ "${#again[@]}" -gt 0 ] || exit 1
printf 'e2e: FLAKY? running again after a failure: %s\n' "${again[@]}"
run_files "${again[@]}"
