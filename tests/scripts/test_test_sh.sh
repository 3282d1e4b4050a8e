#!/usr/bin/env bash
# test.sh's check of TOVRIK_JOBS, on a copy of it whose installer, the first
# thing it runs after that check, is a stand-in that ends it: a value taken
# reaches the installer, a value refused ends it before with one line. Then
# the copy's suites with stand-ins of the build and of ctest: what each
# ctest is given, and what test.sh leaves. Last, the copy paused and stopped
# while its first suite's tests run: paused, all of it pauses; stopped, it
# ends as the signal ends a program, no later suite starts, and nothing of
# it is left running or on disk.
set -euo pipefail
source_test="$(cd "$(dirname "$0")/../.." && pwd)/test.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/clone q"
mkdir -p "$tree/scripts"
cp "$source_test" "$tree/test.sh"
printf '#!/bin/sh\necho "installer reached"\nexit "${INSTALLER_STATUS:-3}"\n' >"$tree/scripts/install-deps.sh"
chmod +x "$tree/scripts/install-deps.sh"

failures=0
# Runs the copy with TOVRIK_JOBS as given ("unset" for none), stderr on a
# file or (with a fifth word "closed") closed, and checks its status, stdout
# and stderr.
check() {
  local jobs=$1 want_status=$2 want_out=$3 want_err=$4 stderr=${5:-file}
  local status=0
  : >"$work/err"
  (
    if [ "$stderr" = closed ]; then exec 2>&-; else exec 2>"$work/err"; fi
    if [ "$jobs" = unset ]; then
      exec env -u TOVRIK_JOBS bash "$tree/test.sh" >"$work/out" </dev/null
    else
      exec env TOVRIK_JOBS="$jobs" bash "$tree/test.sh" >"$work/out" </dev/null
    fi
  ) || status=$?
  local out err
  out=$(<"$work/out")
  err=$(<"$work/err")
  if [ "$status" != "$want_status" ] || [ "$out" != "$want_out" ] || [ "$err" != "$want_err" ]; then
    printf "FAILED: TOVRIK_JOBS '%s': status %s, stdout %q, stderr %q\n" "$jobs" "$status" "$out" "$err"
    failures=$((failures + 1))
  fi
}

taken="installer reached"
refused() { echo "test.sh: TOVRIK_JOBS takes a number of jobs from 1 to 9999, not '$1'"; }
check unset 3 "$taken" ""
check 1 3 "$taken" ""
check 9999 3 "$taken" ""
check 0 2 "" "$(refused 0)"
check 10000 2 "" "$(refused 10000)"
check x 2 "" "$(refused x)"
check 4x 2 "" "$(refused 4x)"
check "" 2 "" "$(refused "")"
check 0 2 "" "" closed

# The stand-ins: cmake builds nothing, clang++ fails (the sanitizer tree is
# GCC's), ctest names the display and TMPDIR it was given and writes a result
# file of one test. Each adds its words to $STAND_IN_LOG. STAND_IN_CTEST
# makes ctest, after that, start a child and wait for it (hold), write on
# until its output is closed (write), start a child that ignores SIGTERM and
# wait for it (deaf), or leave a child running that ends only some work after
# SIGTERM (leave). Where it holds, it first writes its pid to descriptor 3.
mkdir "$work/bin" "$tree/build-test" "$tree/build-asan"
printf '#!/bin/sh\necho "cmake $*" >>"$STAND_IN_LOG"\n' >"$work/bin/cmake"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/clang++"
cat >"$work/bin/ctest" <<'STAND_IN'
#!/bin/sh
echo "ctest $*" >>"$STAND_IN_LOG"
while [ $# -gt 0 ]; do
  [ "$1" = --output-junit ] && results=$2
  shift
done
echo '<testsuite tests="1" failures="0" skipped="0">' >"$results"
echo "ctest: DISPLAY ${DISPLAY-unset}, WAYLAND_DISPLAY ${WAYLAND_DISPLAY-unset}, TMPDIR ${TMPDIR-unset}"
case "${STAND_IN_CTEST-}" in
  hold) sleep 1000 & echo $$ >&3; wait ;;
  write) echo $$ >&3; exec yes ;;
  deaf) sh -c 'trap "" TERM; while :; do sleep 1; done' & echo $$ >&3; wait ;;
  leave) sh -c 'trap "i=0; while [ \$i -lt 100000 ]; do i=\$((i + 1)); done; exit 0" TERM
                while :; do sleep 1; done' >/dev/null & ;;
esac
STAND_IN
chmod +x "$work/bin/cmake" "$work/bin/clang++" "$work/bin/ctest"
spaced="$work/tmp dir"
mkdir "$spaced"
export INSTALLER_STATUS=0 PATH="$work/bin:$PATH" STAND_IN_LOG="$work/log"

# Whether a process whose environment holds the run's TMPDIR is left; those
# left are named in $left, then ended.
left_running() {
  local environ
  left=""
  for environ in $(grep -lzxF "TMPDIR=$spaced" /proc/[0-9]*/environ 2>/dev/null); do
    left+=" $({ tr '\0' ' ' <"${environ%environ}cmdline"; } 2>/dev/null || true)"
    environ=${environ#/proc/}
    kill -9 "${environ%/environ}" 2>/dev/null || true
  done
  [ -n "$left" ]
}

# The suites' tests get TMPDIR as test.sh was given it (also a path with a
# space), and no display of the caller's; a child that a step leaves running
# is ended, by its own end, before test.sh ends.
for tmpdir in "$spaced" unset; do
  for mode in "" leave; do
    status=0
    if [ "$tmpdir" = unset ]; then
      env -u TMPDIR DISPLAY=:99 WAYLAND_DISPLAY=w STAND_IN_CTEST=$mode bash "$tree/test.sh" >"$work/out" 2>&1 \
        </dev/null || status=$?
    else
      env TMPDIR="$tmpdir" DISPLAY=:99 WAYLAND_DISPLAY=w STAND_IN_CTEST=$mode bash "$tree/test.sh" >"$work/out" \
        2>&1 </dev/null || status=$?
    fi
    got=$(grep '^ctest' "$work/out" || true)
    want="ctest: DISPLAY unset, WAYLAND_DISPLAY unset, TMPDIR $tmpdir"
    left_running || true
    [ -z "$(ls -A "$spaced")" ] || left+=" in TMPDIR: $(ls -A "$spaced")"
    if [ "$status" != 0 ] || [ "$got" != "$want"$'\n'"$want" ] || [ -n "$left" ]; then
      printf "FAILED: TMPDIR '%s', ctest '%s': status %s, left:%s, output:\n%s\n" "$tmpdir" "$mode" "$status" \
        "${left:- nothing}" "$(<"$work/out")"
      failures=$((failures + 1))
    fi
  done
done

# The state of process $1 (R, S, T, ...), "gone" once it has ended.
state() {
  local line
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || { echo gone; return; }
  line=${line##*) }
  echo "${line%% *}"
}
# Waits until process $1 is in state $2.
until_state() {
  while [ "$(state "$1")" != "$2" ]; do sleep 0.05; done
}

# stopped SIGNAL TO STATUS [HOW]: stops the copy, in a session of its own,
# once its first suite's ctest holds, by SIGNAL sent TO "alone" (test.sh) or
# "group" (its process group, as a terminal sends it), or by its output
# closed (TO "output", SIGNAL PIPE). HOW "paused" pauses the copy first as
# Ctrl-Z does (SIGTSTP to its group): every process of the run must be
# stopped, and go on with SIGCONT; "twice" has a child that ignores SIGTERM
# and sends SIGNAL again once the stop has ended ctest. The copy must end
# with STATUS, the second suite unstarted, no process left with the run's
# TMPDIR in its environment, and nothing left in that TMPDIR.
mkfifo "$work/ready" "$work/pipe"
stopped() {
  local signal=$1 to=$2 want=$3 how=${4:-} mode=hold out="$work/out" ctest status=0 why=""
  [ "$to" = output ] && mode=write out="$work/pipe"
  [ "$how" = twice ] && mode=deaf
  # Paused, in a process group of its own in this session, as a shell's job
  # is: the kernel would drop the pause of a group that no process outside
  # it, in its session, could go on with.
  local own=(setsid)
  [ "$how" = paused ] && own=(perl -e 'setpgrp(0, 0); exec @ARGV or die')
  : >"$work/log"
  (
    trap - INT QUIT
    exec env TMPDIR="$spaced" STAND_IN_CTEST=$mode "${own[@]}" bash "$tree/test.sh" >"$out" 2>"$work/err" \
      </dev/null 3>"$work/ready"
  ) &
  local run=$!
  [ "$to" != output ] || exec 4<"$work/pipe"
  ctest=$(head -n 1 <"$work/ready")
  if [ "$how" = paused ]; then
    kill -s TSTP -- "-$run"
    until_state "$run" T
    local pid running=""
    for pid in $(grep -lzxF "TMPDIR=$spaced" /proc/[0-9]*/environ 2>/dev/null); do
      pid=${pid#/proc/} pid=${pid%/environ}
      [ "$(state "$pid")" = T ] || [ "$(state "$pid")" = gone ] || running+=" $pid"
    done
    [ -z "$running" ] || why+=" not paused:$running;"
    kill -s CONT -- "-$run"
    until_state "$ctest" S
  fi
  case $to in
    alone) kill -s "$signal" "$run" ;;
    group) kill -s "$signal" -- "-$run" ;;
    output) exec 4<&- ;;
  esac
  if [ "$how" = twice ]; then
    until_state "$ctest" gone
    kill -s "$signal" -- "-$run"
  fi
  { wait "$run" || status=$?; } 2>/dev/null
  left_running || true
  [ -z "$(ls -A "$spaced")" ] || left+=" in TMPDIR: $(ls -A "$spaced")"
  if [ "$status" != "$want" ] || grep -q build-asan "$work/log" || [ -n "$left$why" ]; then
    printf "FAILED: %s to %s %s: status %s (want %s),%s left:%s; ran:\n%s\nstderr:\n%s\n" "$signal" "$to" "$how" \
      "$status" "$want" "$why" "${left:- nothing}" "$(<"$work/log")" "$(<"$work/err")"
    failures=$((failures + 1))
  fi
}
stopped INT group 130
stopped HUP group 129
stopped QUIT group 131
stopped TERM alone 143
stopped HUP alone 129
stopped PIPE output 141
stopped INT group 130 paused
stopped INT group 130 twice

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
