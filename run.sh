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
  # A build with nothing to do says so in two lines of its own; only a
  # build that works shows what it does, so a run that ends at once (no
  # display, a bad image) leaves the program's own lines alone.
  # A line that cannot be written (stderr closed) is dropped, and the build
  # goes on.
  cmake --build "$here/build" 2>&1 | while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
      *"Re-checking globbed directories"* | "ninja: no work to do.") ;;
      *) printf '%s\n' "$line" 2>/dev/null || true ;;
    esac
  done
} >&2
if [ ! -x "$here/build/tovrik" ]; then
  echo "run.sh: the game's routines are not part of this build yet; nothing to run" >&2
  exit 1
fi
exec "$here/build/tovrik" "$@"
