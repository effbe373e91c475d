#!/usr/bin/env bash
# Builds the Debian package from a release build (no test automation) and checks it: its control
# data and contents, lintian, and the program unpacked into a throwaway root starting to its login page.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$here/build-package"
KOVA_BUILD_TARGETS=package bash "$here/scripts/build.sh" "$build" -DBUILD_TESTING=OFF -DKOVA_TEST_BUILD=OFF >/dev/null
export KOVA_PACKAGE_FILE
KOVA_PACKAGE_FILE="$(ls "$build"/kova-desktop_*.deb)"
source "$here/tests/e2e/lib/display.sh"
export NO_AT_BRIDGE=1
dbus-run-session -- node --test "$here"/tests/package/*.test.mjs
