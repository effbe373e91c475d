#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it.
# Without deployment settings (no VITE_KOVA_*BFF* variable) the program talks to the development backend,
# which this script starts on 127.0.0.1:8787 (or KOVA_DEV_BACKEND_PORT) and stops when the program exits.
# The backend keeps its state (accounts, issued tokens, queues) in KOVA_DEV_BACKEND_STATE, by default
# $XDG_STATE_HOME/kova-desktop/dev-backend.json, so a sign-in survives the next run.
# KOVA_BUILD_DIR chooses the build folder (default: build).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KOVA_BUILD_DIR:-$here/build}"
port="${KOVA_DEV_BACKEND_PORT:-8787}"
fail() { echo "run.sh: $*" >&2; exit 1; }

# A shell opening /dev/tcp succeeds only when something listens there.
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

dev_backend=1
compgen -v | grep -q '^VITE_KOVA_.*BFF' && dev_backend=0
# Say so before the long set-up and build, and again right before the start (someone may take it meanwhile).
if ((dev_backend)) && port_taken "$port"; then
  fail "port $port on 127.0.0.1 is taken by another process; stop it or choose another port with KOVA_DEV_BACKEND_PORT"
fi

bash "$here/scripts/setup.sh"
# Only the program: the test executables are built by scripts/test.sh (KOVA_BUILD_TARGETS="" builds all).
KOVA_BUILD_TARGETS="${KOVA_BUILD_TARGETS-kova-desktop}" bash "$here/scripts/build.sh" "$build"
if ((dev_backend == 0)); then
  exec "$build/kova-desktop" "$@"
fi

state="${KOVA_DEV_BACKEND_STATE:-${XDG_STATE_HOME:-$HOME/.local/state}/kova-desktop/dev-backend.json}"
instance="run-$$-$RANDOM$RANDOM"
out="$(mktemp)"
node "$here/tests/fake-backend/server.mjs" --port "$port" --state "$state" --instance-id "$instance" >"$out" &
backend=$!
trap 'kill "$backend" 2>/dev/null || true; wait "$backend" 2>/dev/null || true; rm -f "$out"' EXIT
# Wait until it listens (or ends: the backend has then said why in one line on standard error).
until grep -q 'listening on' "$out"; do
  kill -0 "$backend" 2>/dev/null || { wait "$backend" || true; exit 1; }
  sleep 0.1
done
cat "$out"
# Never let the program talk to another process's backend on the same port.
answer="$(curl -fsS "http://127.0.0.1:$port/__control/instance" 2>/dev/null || true)"
case "$answer" in
  *"\"instanceId\":\"$instance\""*) ;;
  *) fail "the development backend on port $port is not the one this script started" ;;
esac
"$build/kova-desktop" "$@"
