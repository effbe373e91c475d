#!/usr/bin/env bash
# The secret store against a real Secret Service: a private D-Bus session with gnome-keyring,
# its login keyring created and unlocked with a throwaway password, all under temporary folders.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${KOVA_BUILD_DIR:-$here/build}/tests/test_secret_store"
[ -x "$bin" ] || { echo "missing $bin (build first)"; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/run" KOVA_TEST_KEYRING=1
unset DISPLAY WAYLAND_DISPLAY

dbus-run-session -- bash -c '
  echo -n throwaway-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$1"
' keyring-session "$bin" 2> >(grep -v "Failed to set fd limit" >&2)
