#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# skipping the ones that are already there.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-dev lld pkg-config python3 libsdl2-dev libstb-dev libpng-dev libgtest-dev libbenchmark-dev libx11-dev
          xvfb xauth x11-apps xdotool imagemagick libgl1-mesa-dri)
# Present means installed: the status's last word is "installed", whatever
# was asked for the package ("install ok installed", "hold ok installed" for
# one an administrator pinned). A package removed with its configuration
# files left ("deinstall ok config-files"), or one half installed, is
# installed again. A package of more than one architecture has a line for
# each. One question to the package database answers for all of them (it
# reads the whole database each time it is asked, half a second on a busy
# machine); it names each package it knows, in an order of its own, and
# ends with 1 when there is one it does not know, which is then missing.
declare -A present=()
answer=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null) || true
while read -r name status; do
  if [ "${status##* }" = installed ]; then present[$name]=1; fi
done <<<"$answer"
missing=()
for p in "${packages[@]}"; do
  [ -n "${present[$p]-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: missing packages: ${missing[*]}; installing them needs root or sudo" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
