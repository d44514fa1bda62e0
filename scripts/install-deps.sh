#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and `kav play` need.
# Idempotent: packages already present are left alone; only missing ones are fetched.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  clang libclang-rt-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev libsqlite3-dev libsodium-dev libcpp-httplib-dev libmicrohttpd-dev
  libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-droid-fallback fonts-dejavu-core
  default-jdk-headless
  libfreetype-dev libpng-dev libstb-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  nlohmann-json3-dev
  xvfb xauth x11-utils x11-apps xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
