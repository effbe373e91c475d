#!/usr/bin/env bash
# First run of scripts/run.sh on a machine with the packages installed: seconds from the start of the
# script (fresh build folder, fresh state) until the login QR code can be read off the screen, once
# building every target (tests included, as run.sh did before) and once building only the program.
# Usage: bench/first_run.sh        (uses KOVA_DEV_BACKEND_PORT, default 8787; takes several minutes)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/tests/e2e/lib/display.sh"
export NO_AT_BRIDGE=1

# Seconds until zbarimg reads a login URL off the whole screen.
first_run() {
  local targets="$1" build="$kova_work/build-$2"
  local start end
  start=$(date +%s.%N)
  KOVA_BUILD_DIR="$build" KOVA_BUILD_TARGETS="$targets" KOVA_DEV_BACKEND_STATE="$kova_work/state-$2.json" \
    setsid dbus-run-session -- bash "$here/scripts/run.sh" >"$kova_work/run-$2.log" 2>&1 &
  local run=$!
  until import -window root "$kova_work/screen.png" 2>/dev/null &&
        zbarimg --raw -q "$kova_work/screen.png" 2>/dev/null | grep -q '/desktop/login'; do
    kill -0 "$run" 2>/dev/null || { echo "bench: run.sh ended early:" >&2; tail -5 "$kova_work/run-$2.log" >&2; exit 1; }
    sleep 0.5
  done
  end=$(date +%s.%N)
  kill -- "-$run" 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  rm -rf "$build"
  echo "$end - $start" | bc
}

all=$(first_run "" all)
program=$(first_run kova-desktop program)
printf 'first run of scripts/run.sh until the login QR is on screen (%s CPUs, load %s)\n' "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
printf '  building every target: %6.1f s\n' "$all"
printf '  building the program:  %6.1f s\n' "$program"
printf '  ratio program / every: %6.2f\n' "$(echo "$program / $all" | bc -l)"
