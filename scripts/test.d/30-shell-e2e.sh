#!/usr/bin/env bash
# The real shell under Xvfb + openbox + a private D-Bus session, driven by WebKitWebDriver.
# Needs the test build (scripts/test.sh builds it with -DKOVA_TEST_BUILD=ON).
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
exec bash "$here/tests/e2e/run.sh"
