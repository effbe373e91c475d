#!/usr/bin/env bash
# Builds the workspace pages and their test fixtures and checks them in headless Debian Chromium.
set -euo pipefail
cd "$(dirname "$0")/../../web"
if [ ! -x "${KOVA_CHROMIUM:-/usr/bin/chromium}" ]; then
  echo "40-web-pages: Chromium not found at ${KOVA_CHROMIUM:-/usr/bin/chromium} (scripts/setup.sh installs it)" >&2
  exit 1
fi
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
# Chromium keeps a profile and caches under HOME; never the real one.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
node --test tests-pages/
