#!/usr/bin/env bash
# Checks the workspace's import direction and import circles (web/layers.js).
set -euo pipefail
cd "$(dirname "$0")/../../web"
npx depcruise --config .dependency-cruiser.mjs .
