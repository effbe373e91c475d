#!/usr/bin/env bash
# The secret store against a real Secret Service: a private D-Bus session with gnome-keyring, its
# login keyring created and unlocked with a throwaway password, all under temporary folders. The
# keyring's own prompter shows on a private X display, where the locked-keyring cases answer it.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${KOVA_BUILD_DIR:-$here/build}/tests/test_secret_store"
[ -x "$bin" ] || { echo "missing $bin (build first)"; exit 1; }

source "$here/tests/e2e/lib/display.sh"
export NO_AT_BRIDGE=1
export XDG_RUNTIME_DIR="$kova_work/run" KOVA_TEST_KEYRING=1 KOVA_TEST_KEYRING_PASSWORD=throwaway-password
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

dbus-run-session -- bash -c '
  echo -n "$KOVA_TEST_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$1"
' keyring-session "$bin" 2> >(grep -v "Failed to set fd limit" >&2)
