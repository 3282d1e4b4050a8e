#!/usr/bin/env bash
# test.sh's check of TOVRIK_JOBS, on a copy of it whose installer, the first
# thing it runs after that check, is a stand-in that ends it: a value taken
# reaches the installer, a value refused ends it before with one line. Then
# the copy's suites with stand-ins of the build and of ctest: what each
# ctest is given, the stop signals a step's command starts with ignored, a
# stop pending as a step starts, and a process a step leaves in a session of
# its own, not waited for. Before them, steps run as test.sh runs them, on
# commands of their own; last, the copy paused and stopped while its first
# suite builds or tests, or waits for what its configure left: paused, its
# step pauses with it; stopped (twice: by the first), the step gets the
# stop, the copy ends as the signal ends a program once the step and all of
# its run have ended, no later step starts, and nothing of it is left
# running or on disk.
set -euo pipefail
source="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/clone q"
mkdir -p "$tree/scripts"
cp "$source/test.sh" "$tree/test.sh"
cp "$source/scripts/step.py" "$tree/scripts/step.py"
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

# The state of process $1 (R, S, T, ...), "gone" once it has ended.
state() {
  local line
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || { echo gone; return; }
  line=${line##*) }
  echo "${line%% *}"
}
# Waits until process $1 is in state $2 or has ended (a zombie, or gone).
until_state() {
  while [[ "$(state "$1")" != @("$2"|Z|gone) ]]; do sleep 0.05; done
}

# A step (scripts/step.py, run as test.sh runs it) on commands of its own,
# each with STEP_ROW=$work/<its name> in its environment, which the run's
# processes keep: how long a step waits for its run, how soon it ends after
# it, and the kill of what is left of it 30 s after the first stop. The rows
# that take that long run side by side, in the background, while the rest
# of this test runs; each says what went wrong in $work/<its name>.row.
# Their bounds rest on no machine's speed: the kill must come no earlier
# than 30 s of the step's running time after the first stop, and long before
# 60 s more; an end must be seen long before a step that read its run ever
# more seldom would see it (a busy machine made a read a second come 6 s
# late).
step_py=(env --default-signal=HUP,INT,QUIT,TERM python3 -I -S "$tree/scripts/step.py")
microseconds() { echo "${EPOCHREALTIME/./}"; }
# The processes with STEP_ROW=$work/$1 in their environment, killed and
# named in $left.
row_left() {
  local environ pid
  left=""
  for environ in $(grep -lzxF "STEP_ROW=$work/$1" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/} pid=${pid%/environ}
    left+=" $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null || true)"
    kill -9 "$pid" 2>/dev/null || true
  done
}
# Waits until file $1 is there, or process $2 (if given) has ended, for up
# to 600 s (a busy machine can take long to start a program).
until_there() {
  local deadline=$(($(microseconds) + 600000000))
  until [ -s "$1" ] || [[ -n "${2-}" && "$(state "$2")" == @(Z|gone) ]] || [ "$(microseconds)" -gt "$deadline" ]; do
    sleep 0.05
  done
}
# stop_row NAME WANT READY PAUSE AGAIN COMMAND: runs COMMAND as a step whose
# run ignores every stop, waits until it has written file READY and stops
# the step (SIGINT to it alone). PAUSE AT:FOR pauses it AT seconds after
# the stop (SIGSTOP, as Ctrl-Z) for FOR seconds (SIGCONT, as fg); AGAIN N
# stops it again N seconds after that ("-": neither). The step must end
# with status WANT (the command's), nothing on stderr, after 30 s of its
# running time since the first stop (the pause left out), sooner than 30 s
# after the second stop (the count not started again) and no later than
# 90 s after the first (and the pause), with nothing of its run left.
stop_row() {
  local name=$1 want=$2 ready=$3 pause=$4 again=$5 status=0 why="" step paused=0 stopped_at again_at="" ended_at
  shift 5
  STEP_ROW="$work/$name" "${step_py[@]}" "$@" </dev/null >/dev/null 2>"$work/$name.err" &
  step=$!
  until_there "$ready" "$step"
  # A step that ended early is named below.
  stopped_at=$(microseconds)
  kill -INT "$step" 2>/dev/null || true
  if [ "$pause" != - ]; then
    sleep "${pause%:*}"
    kill -STOP "$step" 2>/dev/null || true
    until_state "$step" T
    paused=$(microseconds)
    sleep "${pause#*:}"
    paused=$(($(microseconds) - paused))
    kill -CONT "$step" 2>/dev/null || true
  fi
  if [ "$again" != - ]; then
    sleep "$again"
    again_at=$(microseconds)
    kill -INT "$step" 2>/dev/null || true
  fi
  local deadline=$((stopped_at + paused + 90000000))
  {  # where the shell would say that the step was killed
    while [[ "$(state "$step")" != @(Z|gone) ]] && [ "$(microseconds)" -lt "$deadline" ]; do sleep 0.2; done
    ended_at=$(microseconds)
    [[ "$(state "$step")" == @(Z|gone) ]] || why+=" still running 90 s after the stop (and the pause);"
    kill -9 "$step" || true
    wait "$step" || status=$?
  } 2>/dev/null
  local after=$(((ended_at - stopped_at - paused) / 1000))
  [ "$after" -ge 30000 ] || why+=" ended $after ms after the stop (the pause left out);"
  [ -z "$again_at" ] || [ $((ended_at - again_at)) -lt 30000000 ] ||
    why+=" ended $(((ended_at - again_at) / 1000)) ms after the second stop;"
  [ "$status" = "$want" ] || why+=" status $status (want $want);"
  [ ! -s "$work/$name.err" ] || why+=" stderr: $(<"$work/$name.err");"
  row_left "$name"
  [ -z "$left$why" ] || echo "FAILED: the step $name:$why left:${left:- nothing}" >"$work/$name.row"
}

# A step of 40 s, longer than the bound, that has no stop runs to its end.
(
  status=0
  STEP_ROW="$work/long" "${step_py[@]}" sh -c 'sleep 40; exit 3' </dev/null >/dev/null 2>"$work/long.err" || status=$?
  if [ "$status" != 3 ] || [ -s "$work/long.err" ]; then
    echo "FAILED: a step of 40 s without a stop: status $status (want 3), stderr: $(<"$work/long.err")" >"$work/long.row"
  fi
) &
timed_rows=$!
# A run quiet for 60 s whose last process then makes a session of its own:
# the step ends well within the 60 s (a step that reads its run as seldom
# as the run was quiet sees it 40 s later), and leaves that one running.
(
  status=0 late=""
  STEP_ROW="$work/quiet" "${step_py[@]}" sh -c '(sleep 60; exec bash -c "echo \${EPOCHREALTIME/./} >\"\$0\"
    exec setsid sleep 1000" "$0") & exit 6' "$work/quiet.left" </dev/null >/dev/null 2>"$work/quiet.err" || status=$?
  [ ! -s "$work/quiet.left" ] || late=$((($(microseconds) - $(<"$work/quiet.left")) / 1000))
  row_left quiet
  if [ "$status" != 6 ] || [ -s "$work/quiet.err" ] || [ "${late:-30001}" -gt 30000 ] || [ "$left" != " sleep 1000 " ]; then
    echo "FAILED: a quiet run whose last process left the session: status $status (want 6), ended ${late:-?} ms" \
      "after it left, left:${left:- nothing}, stderr: $(<"$work/quiet.err")" >"$work/quiet.row"
  fi
) &
timed_rows+=" $!"
# A run that ignores every stop: the command, which waits; an orphan; a
# chain of 100 processes, each below the one before, each of which says so
# where its parent ends before it (SIGUSR1 as its parent-death signal); and
# a process below one that made a session of its own after starting it (the
# session's leader waits for it and writes how it ended). The step paused
# (Ctrl-Z) a second after the stop for 35 s, all of the run is killed
# (SIGKILL) at once after 30 s of the step's running time since the stop;
# the session's leader, which left the run, is not.
stop_row killed 137 "$work/killed.chain" 1:35 - sh -c 'trap "" INT TERM HUP QUIT
  (exec sleep 1000 &)
  (exec sleep 1000 & exec setsid env -u STEP_ROW perl -e "wait; open(my \$f, q(>), shift); print \$f \$? & 127" "$0.child") &
  sh -c "$1" 100 "$1" "$0.chain" & wait' "$work/killed" 'trap "echo \$0 >>\"\$2.orphaned\"" USR1
  if [ "$0" -gt 0 ]; then setpriv --pdeathsig USR1 sh -c "$1" $(($0 - 1)) "$1" "$2" & wait; else echo >"$2"; exec sleep 1000; fi' &
timed_rows+=" $!"
# A stop after the command has ended, and another 20 s later: what it left
# is killed 30 s after the first.
stop_row after 5 "$work/after.ready" - 20 sh -c 'trap "" INT TERM HUP QUIT
  sh -c "while kill -0 $$ 2>/dev/null; do sleep 0.05; done; echo >\"\$0\"; exec sleep 1000" "$0" &
  exit 5' "$work/after.ready" &
timed_rows+=" $!"
# A run of 1,300 processes, more than the step may open files (1,024): it
# is waited for, and killed at the bound like any other. (Each waits in a
# shell of its own, opening a pipe none writes: a process that starts a
# program takes a machine several times the processor time.)
(
  ulimit -n 1024
  stop_row many 137 "$work/many.ready" - - sh -c 'trap "" INT TERM HUP QUIT; mkfifo "$0.pipe"
    i=0; while [ $i -lt 1300 ]; do { read _ <"$0.pipe"; } & i=$((i + 1)); done; echo >"$0.ready"; wait' "$work/many"
) &
timed_rows+=" $!"

# A step waits for every process of its run, also one below a process that
# made a session of its own after starting it; that one, which left the
# run, it leaves running.
status=0
STEP_ROW="$work/waited" "${step_py[@]}" sh -c '(sh -c "sleep 2; echo >\"\$0\"" "$0" & exec setsid sleep 1000) & exit 4' \
  "$work/waited.ended" </dev/null >/dev/null 2>&1 || status=$?
ended=no
[ ! -s "$work/waited.ended" ] || ended=yes
row_left waited
if [ "$status" != 4 ] || [ "$ended" != yes ] || [ "$left" != " sleep 1000 " ]; then
  printf "FAILED: a step over a session's leader: status %s, its child ended first: %s, left:%s\n" \
    "$status" "$ended" "${left:- nothing}"
  failures=$((failures + 1))
fi
# A stop that came before the step took it (held as it started) ends it as
# the signal ends a program (SIGQUIT: 131, no core file), before its command
# starts. (The interpreter itself: a python3 that is a script would take
# the stop first.)
status=0
interpreter=$(python3 -c 'import sys; print(sys.executable)')
{  # where the shell would say that the step quit
  (
    ulimit -S -c 0
    exec env --default-signal=QUIT --block-signal=QUIT sh -c 'kill -QUIT $$; exec "$@"' sh \
      "$interpreter" -I -S "$tree/scripts/step.py" echo started
  ) >"$work/out" 2>&1 </dev/null || status=$?
} 2>/dev/null
if [ "$status" != 131 ] || [ -s "$work/out" ]; then
  printf "FAILED: a stop as the step starts: status %s (want 131), output:\n%s\n" "$status" "$(<"$work/out")"
  failures=$((failures + 1))
fi

# A step left no descriptor for its own (stdin closed, ulimit -n 3) starts
# nothing and says why in one line: 127, as for a command not found. (The
# interpreter itself: a python3 that is a script needs descriptors first.)
status=0
( ulimit -n 3; exec "$interpreter" -I -S "$tree/scripts/step.py" sh -c 'echo started' ) <&- >"$work/out" 2>"$work/err" || status=$?
if [ "$status" != 127 ] || [ -s "$work/out" ] || [ "$(<"$work/err")" != "sh: Too many open files" ]; then
  printf "FAILED: a step with no descriptor left: status %s (want 127), stdout: %q, stderr:\n%s\n" "$status" \
    "$(<"$work/out")" "$(<"$work/err")"
  failures=$((failures + 1))
fi

# The stand-ins: cmake configures nothing, clang++ fails (the sanitizer tree
# is GCC's), ctest names the display and TMPDIR it was given and writes a
# result file of one test. Each adds its words to $STAND_IN_LOG, and cmake
# and ctest first the stop signals they started with ignored. With
# STAND_IN_CMAKE=session cmake leaves a process in a session of its own
# (setsid), unless $STAND_IN_LOG.session holds the pid of one already; with
# =group, one in its process group that, half a second after cmake has
# ended (a step that does not wait for it has started the build by then),
# writes its pid to descriptor 3 and waits for SIGINT.
# STAND_IN_NINJA=hold makes ninja start a compile in a process group of its
# own, as ninja does, and then work until a stop comes: it passes SIGINT,
# SIGTERM and SIGHUP on to the compile and ends by it; a SIGQUIT or SIGPIPE
# leaves the compile to its end a second later, as with ninja; it takes some
# work to end, as ninja waits for its compiles to end. STAND_IN_NINJA=write
# makes it write instead, until its output is closed. STAND_IN_CTEST=hold
# makes ctest work until a stop comes (SIGQUIT kills it, writing a core file
# where the limit allows) and =write makes it write until its output is
# closed; either starts a test runner that ends a second after ctest has,
# with a folder in TMPDIR until then. Each says how it ended, and ctest its
# core limit; where it holds or writes, it first writes its pid to
# descriptor 3.
mkdir "$work/bin" "$tree/build-test" "$tree/build-asan"
ignores='ignores() {
  mask=$(sed -n "s/^SigIgn:[[:space:]]*//p" /proc/$$/status) ignored=
  for s in HUP:1 INT:2 QUIT:3 PIPE:13 TERM:15 XFSZ:25; do
    [ $((0x$mask >> (${s#*:} - 1) & 1)) = 0 ] || ignored="$ignored ${s%:*}"
  done
  echo "$1 ignores:$ignored" >>"$STAND_IN_LOG"
}'
printf '#!/bin/sh\n%s\nignores cmake\n' "$ignores" >"$work/bin/cmake"
cat >>"$work/bin/cmake" <<'STAND_IN'
echo "cmake $*" >>"$STAND_IN_LOG"
case ${STAND_IN_CMAKE-} in
  session) [ -s "$STAND_IN_LOG.session" ] || setsid sh -c 'echo $$ >"$0"; exec sleep 1000' "$STAND_IN_LOG.session" &
    until [ -s "$STAND_IN_LOG.session" ]; do sleep 0.01; done ;;
  group) perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' sh -c 'while kill -0 "$0" 2>/dev/null; do sleep 0.01; done; sleep 0.5
      trap "echo \"leftover got INT\" >>\"\$STAND_IN_LOG\"; exit 130" INT; echo $$ >&3
      while :; do sleep 0.05; done' $$ & ;;
esac
STAND_IN
printf '#!/bin/sh\necho "clang++ $*" >>"$STAND_IN_LOG"\nexit 1\n' >"$work/bin/clang++"
# work N: a loop of N rounds (a million take a core a second or two). hold:
# waits, asleep, until a stop ends it, however long this test is paused (the
# copy it stops runs in a group of its own, which the pause does not reach):
# the open of a pipe none writes, which a signal cuts short.
rounds='work() { i=0; while [ $i -lt $1 ]; do i=$((i + 1)); done; }
hold() { while :; do read _ <"$STAND_IN_LOG.hold"; done 2>/dev/null; }'
printf '#!/bin/sh\n%s\n' "$rounds" >"$work/bin/ninja"
cat >>"$work/bin/ninja" <<'STAND_IN'
echo "ninja $*" >>"$STAND_IN_LOG"
[ -n "${STAND_IN_NINJA-}" ] || exit 0
perl -e '$SIG{INT} = $SIG{QUIT} = "DEFAULT"; setpgrp(0, 0); exec @ARGV or die' \
  sh -c 'sleep 1; echo "compile ended" >>"$STAND_IN_LOG"' &
compile=$!
until kill -0 -$compile 2>/dev/null; do :; done
for signal in INT TERM HUP; do
  trap "echo 'ninja got $signal' >>\"\$STAND_IN_LOG\"; kill -s $signal -- -$compile; work 100000
        trap - $signal; kill -s $signal \$\$" $signal
done
echo $$ >&3
case $STAND_IN_NINJA in
  hold) hold ;;
  write) while echo building; do :; done 2>/dev/null ;;
esac
kill -- -$compile
STAND_IN
printf '#!/bin/sh\n%s\n%s\nignores ctest\n' "$rounds" "$ignores" >"$work/bin/ctest"
cat >>"$work/bin/ctest" <<'STAND_IN'
echo "ctest $*" >>"$STAND_IN_LOG"
echo "ctest core limit $(ulimit -c)" >>"$STAND_IN_LOG"
while [ $# -gt 0 ]; do
  [ "$1" = --output-junit ] && results=$2
  shift
done
echo '<testsuite tests="1" failures="0" skipped="0">' >"$results"
echo "ctest: DISPLAY ${DISPLAY-unset}, WAYLAND_DISPLAY ${WAYLAND_DISPLAY-unset}, TMPDIR ${TMPDIR-unset}"
# The runner ignores the stops from its start.
if [ -n "${STAND_IN_CTEST-}" ]; then
  mkdir "$TMPDIR/runner"
  trap "" INT QUIT TERM HUP
  sh -c 'while kill -0 "$0" 2>/dev/null; do sleep 0.05; done; sleep 1
         rmdir "$TMPDIR/runner"; echo "runner ended" >>"$STAND_IN_LOG"' $$ &
  trap - QUIT
fi
# A stop takes some work to end, as a test's does.
for signal in INT TERM HUP; do
  trap "echo 'ctest got $signal' >>\"\$STAND_IN_LOG\"; work 100000; trap - $signal; kill -s $signal \$\$" $signal
done
case "${STAND_IN_CTEST-}" in
  hold) echo $$ >&3; hold ;;
  write) echo $$ >&3; exec yes ;;
esac
STAND_IN
chmod +x "$work/bin/cmake" "$work/bin/clang++" "$work/bin/ninja" "$work/bin/ctest"
spaced="$work/tmp dir"
mkdir "$spaced"
export INSTALLER_STATUS=0 PATH="$work/bin:$PATH" STAND_IN_LOG="$work/log"
mkfifo "$STAND_IN_LOG.hold"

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
# space), and no display of the caller's.
for tmpdir in "$spaced" unset; do
  status=0
  if [ "$tmpdir" = unset ]; then
    env -u TMPDIR DISPLAY=:99 WAYLAND_DISPLAY=w bash "$tree/test.sh" >"$work/out" 2>&1 </dev/null || status=$?
  else
    env TMPDIR="$tmpdir" DISPLAY=:99 WAYLAND_DISPLAY=w bash "$tree/test.sh" >"$work/out" 2>&1 </dev/null ||
      status=$?
  fi
  got=$(grep '^ctest' "$work/out" || true)
  want="ctest: DISPLAY unset, WAYLAND_DISPLAY unset, TMPDIR $tmpdir"
  if [ "$status" != 0 ] || [ "$got" != "$want"$'\n'"$want" ]; then
    printf "FAILED: TMPDIR '%s': status %s, output:\n%s\n" "$tmpdir" "$status" "$(<"$work/out")"
    failures=$((failures + 1))
  fi
done

# TOVRIK_JOBS=N gives the build N jobs and ctest N tests at a time; unset,
# Ninja picks its own and ctest runs one more than there are cores.
for jobs in unset 2; do
  : >"$work/log"
  status=0
  if [ "$jobs" = unset ]; then
    env -u TOVRIK_JOBS bash "$tree/test.sh" >"$work/out" 2>&1 </dev/null || status=$?
    ninja_jobs="" ctest_jobs=$(($(nproc) + 1))
  else
    env TOVRIK_JOBS="$jobs" bash "$tree/test.sh" >"$work/out" 2>&1 </dev/null || status=$?
    ninja_jobs=" -j $jobs" ctest_jobs=$jobs
  fi
  got=$(grep "^ninja\|^ctest --" "$work/log" | head -n 2 || true)
  want="ninja -C $tree/build-test$ninja_jobs"$'\n'"ctest --output-on-failure -j $ctest_jobs --output-junit $tree/build-test/ctest-results.xml"
  if [ "$status" != 0 ] || [ "$got" != "$want" ]; then
    printf "FAILED: TOVRIK_JOBS %s: status %s, ran:\n%s\n" "$jobs" "$status" "$got"
    failures=$((failures + 1))
  fi
done

# python3 as test.sh runs it (python3 -I -S step.py COMMAND...), that
# first sends itself the signals $STAND_IN_PENDING names: stops that come
# as a step starts, which test.sh holds (env --block-signal) until step.py
# takes them.
mkdir "$work/pybin"
printf '#!/usr/bin/env bash\nexec %q -I -S -c %q "${STAND_IN_PENDING-}" "$@"\n' "$(command -v python3)" \
  'import os, runpy, signal, sys
for name in sys.argv[1].split():
    os.kill(os.getpid(), getattr(signal, "SIG" + name))
sys.argv = sys.argv[4:]  # after -I -S
runpy.run_path(sys.argv[0], run_name="__main__")' >"$work/pybin/python3"
chmod +x "$work/pybin/python3"
# started PENDING IGNORED: runs the copy with the stop signals IGNORED
# ignored and the others, SIGPIPE and SIGXFSZ at their default, each step
# getting the stops PENDING as it starts; its status in $status, what its
# stand-ins ran in $work/log.
started() {
  : >"$work/log"
  status=0
  env PATH="$work/pybin:$PATH" STAND_IN_PENDING="$1" perl -e '$SIG{$_} = "DEFAULT" for qw(HUP INT QUIT PIPE TERM XFSZ);
      $SIG{$_} = "IGNORE" for split " ", shift; exec @ARGV or die' "$2" bash "$tree/test.sh" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
}
# A step's command starts with the stop signals the script started with
# ignored (nohup's SIGHUP, SIGINT and SIGQUIT of a job a non-interactive
# shell started) ignored, and with the others, SIGPIPE and SIGXFSZ at their
# default; those ignored, pending as each step starts, change nothing.
for ignored in "" "INT QUIT" HUP; do
  started "$ignored" "$ignored"
  got=$(grep ' ignores:' "$work/log" | sort -u || true)
  want="cmake ignores:${ignored:+ $ignored}"$'\n'"ctest ignores:${ignored:+ $ignored}"
  if [ "$status" != 0 ] || [ "$got" != "$want" ]; then
    printf "FAILED: started ignoring '%s': status %s, stand-ins:\n%s\nstderr:\n%s\n" "$ignored" "$status" "$got" \
      "$(<"$work/err")"
    failures=$((failures + 1))
  fi
done
# A stop the script takes, pending as its first step starts, ends the step
# as the signal ends a program, before its command starts and with nothing
# on stderr (no traceback), and the script with it.
started INT ""
want="installer reached"$'\n'"build-test:"
if [ "$status" != 130 ] || [ -s "$work/log" ] || [ -s "$work/err" ] || [ "$(<"$work/out")" != "$want" ]; then
  printf "FAILED: a stop pending as a step starts: status %s (want 130), ran:\n%s\nstdout:\n%s\nstderr:\n%s\n" \
    "$status" "$(<"$work/log")" "$(<"$work/out")" "$(<"$work/err")"
  failures=$((failures + 1))
fi

# A process that a step's command leaves in a session of its own has left
# the run, as in a shell: the copy ends without waiting for it, and it is
# not ended.
: >"$work/log"
status=0
env TMPDIR="$spaced" STAND_IN_CMAKE=session bash "$tree/test.sh" >"$work/out" 2>&1 </dev/null || status=$?
session=$(<"$work/log.session")
if [ "$status" != 0 ] || [[ "$(state "$session")" == @(Z|gone) ]]; then
  printf "FAILED: a process left in a session of its own: status %s, the process %s\n" "$status" "$(state "$session")"
  failures=$((failures + 1))
fi
kill "$session" 2>/dev/null || true
rm -f "$work/log.session"

# stopped STEP SIGNAL TO STATUS GOT [HOW]: stops the copy, in a process
# group of its own in this session, as a shell's job is, its stop signals
# at their defaults whatever this test started with, once its first
# suite's STEP (ninja or ctest) holds, or its cmake has ended leaving a
# process of its group (STEP cmake): by SIGNAL sent TO "alone" (test.sh),
# "step" (the step alone, or cmake's leftover) or "group" (its process group,
# as a terminal sends it), or by its output closed (TO "output", SIGNAL
# PIPE); SIGNAL "INT,QUIT" and TO "alone,group" send the second signal to
# the second once GOT is said (the script has taken the first). The copy must
# end with STATUS after GOT ("ctest got INT", ...), no later step started, no
# process left with the run's TMPDIR in its environment and nothing left in
# that TMPDIR. HOW "paused" pauses the copy first as Ctrl-Z
# does (SIGTSTP to its group): the step must pause too, and go on with
# SIGCONT. HOW "core" raises the limit on core files as far as it goes: the
# step's must be 0, and no core file made. HOW "listed" runs the copy as
# "./test.sh; echo AFTER" typed in a shell: the shell must not go on to
# echo, as it does not where the script dies of the signal.
mkfifo "$work/ready" "$work/pipe"
stopped() {
  local step=$1 signal=$2 to=$3 want=$4 got=$5 how=${6:-} out="$work/out" mode=hold pid status=0 why=""
  [ "$to" = output ] && mode=write out="$work/pipe"
  local ninja="" ctest="" cmake="" later="^ctest " command=(bash "$tree/test.sh")
  [ "$how" != listed ] || command=(bash -c 'bash "$0"; echo AFTER' "$tree/test.sh")
  case $step in
    cmake) cmake=group later="^ninja" ;;
    ninja) ninja=$mode ;;
    ctest) ctest=$mode later="^clang++" ;;
  esac
  : >"$work/log"
  (
    [ "$how" != core ] || ulimit -S -c "$(ulimit -H -c)"
    exec env TMPDIR="$spaced" STAND_IN_CMAKE=$cmake STAND_IN_NINJA=$ninja STAND_IN_CTEST=$ctest \
      perl -e '$SIG{$_} = "DEFAULT" for qw(HUP INT QUIT TERM); setpgrp(0, 0); exec @ARGV or die' \
      "${command[@]}" >"$out" 2>"$work/err" </dev/null 3>"$work/ready"
  ) &
  local run=$!
  [ "$to" != output ] || exec 4<"$work/pipe"
  pid=$(head -n 1 <"$work/ready")
  if [ "$how" = paused ]; then
    kill -s TSTP -- "-$run"
    until_state "$run" T
    until_state "$pid" T
    [ "$(state "$pid")" = T ] || why+=" $step not paused;"
    kill -s CONT -- "-$run"
  fi
  local signals=(${signal/,/ }) tos=(${to/,/ }) k
  for k in "${!signals[@]}"; do
    [ "$k" = 0 ] || until grep -qxF "$got" "$work/log" || ! kill -0 "$run"; do sleep 0.05; done
    case ${tos[k]} in
      alone) kill -s "${signals[k]}" "$run" ;;
      step) kill -s "${signals[k]}" "$pid" ;;
      group) kill -s "${signals[k]}" -- "-$run" ;;
      output) exec 4<&- ;;
    esac
  done
  { wait "$run" || status=$?; } 2>/dev/null
  left_running || true
  [ -z "$(ls -A "$spaced")" ] || left+=" in TMPDIR: $(ls -A "$spaced"; rm -rf -- "${spaced:?}"/*)"
  grep -qxF "$got" "$work/log" || why+=" no '$got';"
  [ "$how" != listed ] || ! grep -qx AFTER "$out" || why+=" the shell went on;"
  if [ "$how" = core ]; then
    grep -qx 'ctest core limit 0' "$work/log" || why+=" a core limit;"
    [ -z "$(find "$tree" -name 'core*')" ] || why+=" a core file: $(find "$tree" -name 'core*' -delete -print);"
  fi
  ! grep -q "$later\\|build-asan" "$work/log" || why+=" a later step ran;"
  if [ "$status" != "$want" ] || [ -n "$left$why" ]; then
    printf "FAILED: %s to %s during %s %s: status %s (want %s),%s left:%s; ran:\n%s\nstderr:\n%s\n" "$signal" "$to" \
      "$step" "$how" "$status" "$want" "$why" "${left:- nothing}" "$(<"$work/log")" "$(<"$work/err")"
    failures=$((failures + 1))
  fi
}
stopped ctest INT group 130 "ctest got INT"
stopped ctest QUIT group 131 "ctest core limit 0" core
stopped ctest TERM alone 143 "ctest got TERM"
stopped ctest HUP alone 129 "ctest got HUP"
stopped ctest TERM step 143 "ctest got TERM"
stopped ctest HUP group 129 "ctest got HUP"
stopped ctest PIPE output 141 "ctest core limit 0"
stopped ctest INT group 130 "ctest got INT" paused
stopped ctest INT group 130 "ctest got INT" listed
stopped ctest INT,QUIT alone,group 130 "ctest got INT"
stopped ninja INT group 130 "ninja got INT"
stopped ninja QUIT group 131 "ninja got TERM"
stopped ninja TERM alone 143 "ninja got TERM"
stopped ninja PIPE output 141 "compile ended"
stopped ninja INT group 130 "ninja got INT" paused
stopped cmake INT group 130 "leftover got INT"

# The rows of a step's bound.
for row in $timed_rows; do
  wait "$row" || { echo "FAILED: a row of the bound ended with status $?"; failures=$((failures + 1)); }
done
until_there "$work/killed.child"
[ "$(cat "$work/killed.child" 2>/dev/null)" = 9 ] ||
  echo "FAILED: the step killed: its process below another session ended by signal '$(cat "$work/killed.child")'" >>"$work/killed.row"
[ ! -e "$work/killed.chain.orphaned" ] ||
  echo "FAILED: the step killed: levels of its chain went on after their parent ended:" $(<"$work/killed.chain.orphaned") \
  >>"$work/killed.row"
for row in long quiet killed after many; do
  [ -s "$work/$row.row" ] || continue
  cat "$work/$row.row"
  failures=$((failures + 1))
done

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
