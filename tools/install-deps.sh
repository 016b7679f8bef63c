#!/usr/bin/env bash
# Installs the Debian packages the game, its asset generators, its tests and its fuzz
# targets (clang with its fuzzer runtime) need.
# Skips the install when every package is already present; uses sudo when not root.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libbox2d-dev libopenal-dev libmpg123-dev
  nlohmann-json3-dev libpugixml-dev
  libcairo2-dev librsvg2-dev libfreetype-dev libmp3lame-dev fonts-comfortaa
  libharfbuzz-dev
  libgl1-mesa-dri libegl-mesa0 libegl1 libgles2
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 xvfb xauth
  clang libclang-rt-14-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
