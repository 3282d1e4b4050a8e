#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# skipping the ones that are already there.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-dev lld pkg-config python3 libsdl2-dev libstb-dev libpng-dev libgtest-dev libbenchmark-dev libx11-dev
          xvfb xauth x11-apps xdotool imagemagick libgl1-mesa-dri)
# Present means installed: the status's last word is "installed", whatever
# was asked for the package ("install ok installed", "hold ok installed" for
# one an administrator pinned), or "triggers-pending" or "triggers-awaited":
# configured, its files all there, with only another package's triggers
# still to run. A package removed with its configuration files left
# ("deinstall ok config-files"), or one unpacked or half installed or
# configured, is installed again. A package of more than one architecture
# has a line for each. One question to the package database answers for
# all of them (it reads the whole database each time it is asked, half a
# second on a busy machine); it names each package it knows, in an order of
# its own, and ends with 1 when there is one it does not know, which is
# then missing. Any other ending means the database could not be read:
# without its answer nothing can be told, so that ends the script, with the
# last line dpkg-query said of its own. Its lines go with the answer's: no
# package name has a colon, so none is taken for a package.
if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install-deps.sh: cannot tell which packages are installed: no dpkg-query found" >&2
  exit 1
fi
declare -A present=()
query_status=0
answer=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>&1) || query_status=$?
if [ "$query_status" -gt 1 ]; then
  said=
  while IFS= read -r line; do
    if [[ "$line" == "dpkg-query: "* ]]; then said=$line; fi
  done <<<"$answer"
  echo "install-deps.sh: cannot tell which packages are installed: dpkg-query ended with status $query_status${said:+: $said}" >&2
  exit 1
fi
while read -r name status; do
  case "${status##* }" in
    installed | triggers-pending | triggers-awaited) present[$name]=1 ;;
  esac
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
