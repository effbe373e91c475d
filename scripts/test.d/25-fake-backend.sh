#!/usr/bin/env bash
# Runs the development backend's own tests (schema validation, CORS, multipart, tokens, control API).
set -euo pipefail
cd "$(dirname "$0")/../../tests/fake-backend"
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
node --test test/
