#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need.
# Idempotent: says nothing and installs nothing when every package is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config clang-format
  libsdl2-dev libepoxy-dev libbullet-dev libopenal-dev libsqlite3-dev
  libcurl4-openssl-dev nlohmann-json3-dev libstb-dev libglm-dev libcpp-httplib-dev
  libpng-dev libjpeg-dev clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri libegl-mesa0 libegl1 libgl1
  desktop-file-utils appstream dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq >/dev/null
# Recommends stay on: xauth and the Mesa DRI drivers arrive that way for xvfb-run.
"${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
