#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it:
#   ./run.sh path/to/game.nes [options]
set -euo pipefail
# The folder of the script itself, through any link to it; CDPATH would
# make cd print the folder it enters.
unset CDPATH
here="$(dirname -- "$(readlink -f -- "$0")")"
# What installing and building print goes to stderr: stdout is the game's.
{
  "$here/scripts/install-deps.sh"
  cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRIK_BUILD_TESTS=OFF -DTOVRIK_BUILD_BENCH=OFF >/dev/null
  cmake --build "$here/build"
} >&2
if [ ! -x "$here/build/tovrik" ]; then
  echo "run.sh: the game's routines are not part of this build yet; nothing to run" >&2
  exit 1
fi
exec "$here/build/tovrik" "$@"
