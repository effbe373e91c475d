#!/usr/bin/env bash
# Configures and builds the shell (which also builds and packs the web pages).
# Usage: scripts/build.sh [build-dir] [extra cmake options...]
# KOVA_BUILD_TARGETS (space-separated) builds only those targets, e.g. kova-desktop without the tests.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"; shift || true
# Without deployment settings the program talks to the development backend; its QR-login payloads
# then use this development key (a deployment sets its own).
if ! compgen -v | grep -q '^VITE_KOVA_.*BFF'; then
  export VITE_KOVA_QR_LOGIN_KEY="${VITE_KOVA_QR_LOGIN_KEY:-KovaDevQrLogin16}"
fi
# KOVA_DEV_BACKEND_PORT moves the development backend off its usual port 8787 (the tests and
# scripts/run.sh read the same variable).
if [ -n "${KOVA_DEV_BACKEND_PORT:-}" ]; then
  export VITE_KOVA_DEV_BACKEND_ORIGIN="http://127.0.0.1:${KOVA_DEV_BACKEND_PORT}"
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for t in ${KOVA_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
