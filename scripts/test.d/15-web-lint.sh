#!/usr/bin/env bash
# Lints the workspace (web/eslint.config.js) and checks its import direction and import circles
# (web/layers.js).
set -euo pipefail
cd "$(dirname "$0")/../../web"
npx eslint .
npx depcruise --config .dependency-cruiser.mjs .
