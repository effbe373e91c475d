#!/usr/bin/env bash
# Runs the shell's end-to-end tests: a private X display (Xvfb on a free display number), the
# openbox window manager and a D-Bus session, then every tests/e2e/*.test.mjs with node:test,
# one file at a time. Usage: tests/e2e/run.sh [test files...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
export KOVA_SHELL="${KOVA_SHELL:-$repo/build/kova-desktop}"
[ -x "$KOVA_SHELL" ] || { echo "e2e: no shell at $KOVA_SHELL (build first)" >&2; exit 1; }

work="$(mktemp -d)"
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the display number it picked to the descriptor given with -displayfd.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
x_pid=$!
read -r display <"$work/display"
export DISPLAY=":$display"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
openbox >/dev/null 2>&1 &
wm_pid=$!

if [ "$#" -gt 0 ]; then files=("$@"); else files=("$here"/*.test.mjs); fi
dbus-run-session -- node --test --test-concurrency=1 "${files[@]}"
