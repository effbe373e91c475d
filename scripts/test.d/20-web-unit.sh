#!/usr/bin/env bash
# Type-checks the workspace and runs its unit and component tests.
set -euo pipefail
cd "$(dirname "$0")/../../web"
npx tsc --noEmit -p tsconfig.json
npx vitest run --passWithNoTests
