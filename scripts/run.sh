#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" "$here/build"
exec "$here/build/kova-desktop" "$@"
