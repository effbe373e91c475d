#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on a fresh Debian 12 machine.
# Safe to run again: it only installs what is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

apt_packages=(
  build-essential cmake pkg-config ninja-build
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libcurl4-openssl-dev
  libsqlite3-dev sqlite3 libbrotli-dev brotli libsecret-1-dev libssl-dev openssl libidn2-dev
  libkeybinder-3.0-dev zlib1g-dev libpng-dev libjpeg-dev libasio-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox dbus dbus-x11 xdotool x11-utils x11-xserver-utils webkit2gtk-driver
  gnome-keyring libsecret-tools python3-dbus python3-gi desktop-file-utils curl
  zbar-tools imagemagick chromium nodejs npm fonts-noto-cjk fonts-noto-color-emoji xclip python3 shared-mime-info
  # Checks of the Debian package (scripts/test.d/50-package.sh).
  lintian
  # WebKit records voice messages as MP4/AAC through GStreamer's transcodebin (bad) and AAC encoder (libav).
  gstreamer1.0-plugins-bad gstreamer1.0-libav
)

missing=()
for p in "${apt_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# node and npm may come from outside Debian's packages on some images; keep those.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Web dependencies, pinned by the lock files.
for dir in web tests/fake-backend; do
  if [ -f "$here/$dir/package-lock.json" ]; then
    if [ ! -d "$here/$dir/node_modules" ] || [ "$here/$dir/package-lock.json" -nt "$here/$dir/node_modules/.package-lock.json" ]; then
      (cd "$here/$dir" && npm ci --no-audit --no-fund --loglevel=error)
    fi
  fi
done
