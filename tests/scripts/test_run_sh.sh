#!/usr/bin/env bash
# run.sh on a copy of itself in a folder whose path holds a space, with
# stand-ins of the package installer, of cmake and of the game: where the
# lines of its installer and build go (the log, each run afresh; a terminal,
# a pipe, a socket; never a file), what it says when they fail, and what the
# game gets of its streams.
set -euo pipefail
source_run="$(cd "$(dirname "$0")/../.." && pwd)/run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/clone q"
mkdir -p "$tree/scripts" "$tree/build" "$work/bin"
cp "$source_run" "$tree/run.sh"
run="$tree/run.sh"
log="$tree/build/run.sh.log"

# The installer: nothing to do, or ($DEPS=fail) a package missing and no
# way to install it.
cat >"$tree/scripts/install-deps.sh" <<'STUB'
#!/bin/bash
if [ "$DEPS" = fail ]; then
  echo "install-deps.sh: missing packages: g++; installing them needs root or sudo" >&2
  exit 1
fi
STUB
# cmake: configuring prints its lines on stdout; building ($BUILD) has work
# to do, none, or fails.
cat >"$work/bin/cmake" <<'STUB'
#!/bin/bash
if [ "$1" != --build ]; then echo "-- Configuring done"; exit 0; fi
case "$BUILD" in
  work) printf '%s\n' "[0/2] Re-checking globbed directories..." \
                      "[1/2] Building CXX object main.o" "[2/2] Linking CXX executable tovrik" ;;
  none) printf '%s\n' "[0/1] Re-checking globbed directories..." "ninja: no work to do." ;;
  fail) printf '%s\n' "[0/2] Re-checking globbed directories..." "[1/2] Building CXX object main.o" \
                      "FAILED: main.o" "main.cpp:1:1: error: expected declaration"
        exit 1 ;;
esac
STUB
# The game: one line on each stream, and the descriptors 0-9 it was given
# into $FDS. Not a bash script: bash itself would take a closed stderr to
# read the script through.
cat >"$tree/build/tovrik" <<'STUB'
#!/bin/sh
fds=
for fd in 0 1 2 3 4 5 6 7 8 9; do [ -e "/proc/$$/fd/$fd" ] && fds="$fds $fd"; done
echo "${fds# }" >"$FDS"
trap '' PIPE
echo "game: out" 2>/dev/null
echo "game: err" >&2 2>/dev/null
exit 0
STUB
chmod +x "$tree/scripts/install-deps.sh" "$work/bin/cmake" "$tree/build/tovrik"

worked=$'-- Configuring done\n[0/2] Re-checking globbed directories...\n[1/2] Building CXX object main.o\n[2/2] Linking CXX executable tovrik'
shown=$'[1/2] Building CXX object main.o\n[2/2] Linking CXX executable tovrik'
failed=$'-- Configuring done\n[0/2] Re-checking globbed directories...\n[1/2] Building CXX object main.o\nFAILED: main.o\nmain.cpp:1:1: error: expected declaration'
build_said="run.sh: building failed (status 1); what it printed is in $log"
deps_said="run.sh: installing the packages it needs failed (status 1); what it printed is in $log"
deps_line="install-deps.sh: missing packages: g++; installing them needs root or sudo"

# Runs a command with stderr on a pipe whose reader has gone.
unread_stderr() {
  python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stderr=w))' "$@"
}

# Runs a command with stderr on a socket, whose other end is read onto
# stderr.
socket_stderr() {
  python3 -c 'import socket, subprocess, sys
ours, theirs = socket.socketpair()
child = subprocess.Popen(sys.argv[1:], stderr=theirs)
theirs.close()
while data := ours.recv(65536):
    sys.stderr.buffer.write(data)
    sys.stderr.flush()
sys.exit(child.wait())' "$@"
}

failures=0
# Runs "$run" x.nes as FORM sets its streams ($out and $err are files that
# hold "kept" before, $tty what a terminal showed), and checks its status,
# the files, the log and the game's descriptors ("-" for a game not started).
# The log is removed before, or holds $earlier_log where that is set.
check() {
  local what=$1 deps=$2 build=$3 form=$4 want_status=$5 want_out=$6 want_err=$7 want_tty=$8 want_log=$9 want_fds=${10}
  local out="$work/out" err="$work/err" tty="$work/tty" fds="$work/fds"
  printf 'kept\n' >"$out"
  printf 'kept\n' >"$err"
  : >"$tty"
  rm -f "$fds" "$log"
  if [ -n "${earlier_log-}" ]; then printf '%s\n' "$earlier_log" >"$log"; fi
  local status=0
  (
    # Descriptors 3-9 left open by whatever started the test are not the game's.
    exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-
    export PATH="$work/bin:$PATH" DEPS="$deps" BUILD="$build" FDS="$fds" SHELL=/bin/bash run out err
    eval "$form"
  ) </dev/null || status=$?
  local got_out got_err got_tty got_log got_fds=-
  got_out=$(<"$out")
  got_err=$(<"$err")
  got_tty=$(tr -d '\r' <"$tty")
  got_log=$(cat "$log" 2>/dev/null || echo "(no log)")
  [ -e "$fds" ] && got_fds=$(<"$fds")
  if [ "$status" != "$want_status" ] || [ "$got_out" != "$want_out" ] || [ "$got_err" != "$want_err" ] \
    || [ "$got_tty" != "$want_tty" ] || [ "$got_log" != "$want_log" ] || [ "$got_fds" != "$want_fds" ]; then
    printf 'FAILED: %s (%s): status %s\n  stdout file: %q\n  stderr file: %q\n  terminal: %q\n  log: %q\n  game descriptors: %s\n' \
      "$what" "$form" "$status" "$got_out" "$got_err" "$got_tty" "$got_log" "$got_fds"
    failures=$((failures + 1))
  fi
}

# Streams on files: the game's lines alone reach them.
check "stderr appended to the image" ok work '"$run" x.nes >>"$out" 2>>"$err"' \
  0 $'kept\ngame: out' $'kept\ngame: err' "" "$worked" "0 1 2"
check "stderr opened to read and write" ok work '"$run" x.nes >>"$out" 2<>"$err"' \
  0 $'kept\ngame: out' "game: err" "" "$worked" "0 1 2"
check "stdout and stderr on one file" ok work '"$run" x.nes >>"$out" 2>&1' \
  0 $'kept\ngame: out\ngame: err' "kept" "" "$worked" "0 1 2"
check "stderr on a file, stdout onto it" ok work '"$run" x.nes 2>>"$err" 1>&2' \
  0 "kept" $'kept\ngame: out\ngame: err' "" "$worked" "0 1 2"
check "stderr on /dev/null" ok work '"$run" x.nes >>"$out" 2>/dev/null' \
  0 $'kept\ngame: out' "kept" "" "$worked" "0 1 2"
check "stderr closed" ok work '"$run" x.nes >>"$out" 2>&-' \
  0 $'kept\ngame: out' "kept" "" "$worked" "0 1"
check "stdout closed" ok work '"$run" x.nes >&- 2>>"$err"' \
  0 "kept" $'kept\ngame: err' "" "$worked" "0 2"
# Stderr on a pipe or a terminal shows the build, not the lines of a build
# with nothing to do.
check "stderr on a pipe" ok work '"$run" x.nes 2>&1 >>"$out" | cat >>"$err"' \
  0 $'kept\ngame: out' "kept"$'\n'"$shown"$'\ngame: err' "" "$worked" "0 1 2"
check "stderr on a pipe, nothing to build" ok none '"$run" x.nes 2>&1 >>"$out" | cat >>"$err"' \
  0 $'kept\ngame: out' $'kept\ngame: err' "" \
  $'-- Configuring done\n[0/1] Re-checking globbed directories...\nninja: no work to do.' "0 1 2"
check "stderr on a socket" ok work 'socket_stderr "$run" x.nes >>"$out" 2>>"$err"' \
  0 $'kept\ngame: out' "kept"$'\n'"$shown"$'\ngame: err' "" "$worked" "0 1 2"
check "stderr on a terminal" ok work 'script -qec "\"\$run\" x.nes >>\"\$out\"" /dev/null >"$tty"' \
  0 $'kept\ngame: out' "kept" "$shown"$'\ngame: err' "$worked" "0 1 2"
# A failed step: said where the build is shown, else on a terminal at
# stdout, else nowhere; its status is run.sh's.
check "build fails, stderr on a pipe" ok fail '"$run" x.nes 2>&1 >>"$out" | cat >>"$err"' \
  1 "kept" $'kept\n[1/2] Building CXX object main.o\nFAILED: main.o\nmain.cpp:1:1: error: expected declaration\n'"$build_said" \
  "" "$failed" -
check "build fails, stderr on a file" ok fail '"$run" x.nes >>"$out" 2>>"$err"' \
  1 "kept" "kept" "" "$failed" -
check "build fails, stderr on a file, stdout a terminal" ok fail \
  'script -qec "\"\$run\" x.nes 2>>\"\$err\"" /dev/null >"$tty"' \
  1 "kept" "kept" "$build_said" "$failed" -
check "installer fails, stderr on a pipe" fail work '"$run" x.nes 2>&1 >>"$out" | cat >>"$err"' \
  1 "kept" "kept"$'\n'"$deps_line"$'\n'"$deps_said" "" "$deps_line" -
check "installer fails, stderr on a file" fail work '"$run" x.nes >>"$out" 2>>"$err"' \
  1 "kept" "kept" "" "$deps_line" -
# A pipe whose reader has gone: nothing more is shown, and the build and
# the game go on.
check "stderr on a pipe nobody reads" ok work 'unread_stderr "$run" x.nes >>"$out"' \
  0 $'kept\ngame: out' "kept" "" "$worked" "0 1 2"
# Each run writes the log afresh: nothing of an earlier, longer one is left.
earlier_log=$(printf "an earlier run's line %s\n" {1..12}) \
  check "a log of an earlier run" ok work '"$run" x.nes >>"$out" 2>>"$err"' \
  0 $'kept\ngame: out' $'kept\ngame: err' "" "$worked" "0 1 2"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
