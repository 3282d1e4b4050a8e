#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it:
#   ./run.sh path/to/game.nes [options]
set -euo pipefail
# The folder of the script itself, through any link to it; CDPATH would
# make cd print the folder it enters.
unset CDPATH
here="$(dirname -- "$(readlink -f -- "$0")")"
build="$here/build"
log="$build/run.sh.log"

# Bash reads a script through the lowest descriptor free: stderr closed by
# the caller comes back as the script itself, read-only. It is closed
# again for the game, which finds stderr as the caller left it.
stderr_is_script=0
if [ "/proc/$$/fd/2" -ef "$0" ]; then
  while read -r key value; do
    if [ "$key" = flags: ] && (((8#$value & 3) == 0)); then stderr_is_script=1; fi
  done <"/proc/$$/fdinfo/2"
fi

# What installing and building print is kept in build/run.sh.log, written
# afresh by each run, and shown on stderr only where nothing keeps it: a
# terminal, a pipe or a socket. Stderr on a file (2>>game.nes, 2>err.txt,
# a named pipe, /dev/null) or closed gets none of it, so no file of the run
# ever holds a line of the build; stdout is the game's alone. The link
# /proc gives is that of the shell's own stderr ($$: a command substitution
# has stderr of its own).
show=0
if [ -t 2 ]; then
  show=1
else
  case "$(readlink "/proc/$$/fd/2" 2>/dev/null)" in
    'pipe:['*']' | 'socket:['*']') show=1 ;;
  esac
fi

# A line of run.sh's own: on stderr where the build is shown, else on a
# terminal at stdout (the game has not started, so nothing of its own is
# there yet), else nowhere. A reader gone away (SIGPIPE) loses the line and
# leaves the status alone.
say() {
  if [ "$show" = 1 ]; then
    (trap '' PIPE; printf 'run.sh: %s\n' "$1") >&2 2>/dev/null || true
  elif [ -t 1 ]; then
    (trap '' PIPE; printf 'run.sh: %s\n' "$1") 2>/dev/null || true
  fi
}

# Each line of a step into the log, and onto stderr where that is shown. A
# build with nothing to do says so in two lines of its own, which are not
# shown, so a run that ends at once (no display, a bad image) leaves the
# program's own lines alone. Once a line cannot be shown (the reader went
# away) no more are, and the build goes on.
keep() {
  trap '' PIPE
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    printf '%s\n' "$line" >&3 2>/dev/null || true
    [ "$show" = 1 ] || continue
    case "$line" in
      *"Re-checking globbed directories"* | "ninja: no work to do.") ;;
      *) printf '%s\n' "$line" >&2 2>/dev/null || show=0 ;;
    esac
  done
}

mkdir -p -- "$build" 2>/dev/null || true
rm -f -- "$log" 2>/dev/null || true
if ! { exec 3>"$log"; } 2>/dev/null; then
  say "cannot write the build's log $log"
  exit 1
fi
status=0
step="installing the packages it needs"
"$here/scripts/install-deps.sh" 2>&1 | keep || status=$?
if [ "$status" = 0 ]; then
  # Configuring says the same lines every run: they go to the log alone.
  step="configuring the build"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRIK_BUILD_TESTS=OFF \
    -DTOVRIK_BUILD_BENCH=OFF 2>&1 >&3 | keep || status=$?
fi
if [ "$status" = 0 ]; then
  step="building"
  cmake --build "$build" 2>&1 | keep || status=$?
fi
exec 3>&-
if [ "$status" != 0 ]; then
  say "$step failed (status $status); what it printed is in $log"
  exit "$status"
fi
if [ ! -x "$build/tovrik" ]; then
  say "the game's routines are not part of this build yet; nothing to run"
  exit 1
fi
if [ "$stderr_is_script" = 1 ]; then exec 2>&-; fi
exec "$build/tovrik" "$@"
