#!/usr/bin/env bash
# Prints the desktop integration latencies (window mapped after a command, badge and tray signals
# after an unread update) under a private X display. Usage: bench/desktop_integration.sh [build dir]
set -euo pipefail
source "$(dirname "$0")/lib/shell_bench.sh"
dbus-run-session -- node "$here/bench/desktop_integration.mjs"
