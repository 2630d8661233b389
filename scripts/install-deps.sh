#!/usr/bin/env bash
# Installs the Debian packages Sketchloom needs to build, test and run.
# Idempotent: does nothing when everything is already installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libcairo2-dev librsvg2-dev
  nlohmann-json3-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpoppler-glib-dev
  qt6-base-dev qt6-image-formats-plugins
  desktop-file-utils dpkg-dev file
  # The window: a font for its texts, and a virtual display for the
  # screenshot program (tests/screens/take.sh).
  fonts-dejavu-core xvfb xauth
  # A private D-Bus for the tests that play the desktop's settings portal.
  dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
