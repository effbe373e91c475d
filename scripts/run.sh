#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it.
# Without deployment settings (no VITE_KOVA_*BFF* variable) the program talks to the development backend,
# which this script starts on 127.0.0.1:8787 (or KOVA_DEV_BACKEND_PORT) and stops when the program exits.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" "$here/build"
if compgen -v | grep -q '^VITE_KOVA_.*BFF'; then
  exec "$here/build/kova-desktop" "$@"
fi
node "$here/tests/fake-backend/server.mjs" --port "${KOVA_DEV_BACKEND_PORT:-8787}" &
backend=$!
trap 'kill "$backend" 2>/dev/null || true' EXIT
"$here/build/kova-desktop" "$@"
