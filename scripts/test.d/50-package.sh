#!/usr/bin/env bash
# Builds the Debian package from a release build (no test automation) and checks it: its control
# data and contents, lintian, the program unpacked into a throwaway root starting to its login page, and
# the whole update to a newer package (its version raised) through the update dialog.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$here/build-package"
KOVA_BUILD_TARGETS=package bash "$here/scripts/build.sh" "$build" -DBUILD_TESTING=OFF -DKOVA_TEST_BUILD=OFF >/dev/null
export KOVA_PACKAGE_FILE
KOVA_PACKAGE_FILE="$(ls "$build"/kova-desktop_*.deb)"
source "$here/tests/e2e/lib/display.sh"
export NO_AT_BRIDGE=1
# The update test drives the test build (build/kova-desktop) through WebKitWebDriver, so the package files run one at a time.
dbus-run-session -- node --test --test-concurrency=1 "$here"/tests/package/*.test.mjs
