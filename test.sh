#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in
# build-test, then once more in build-asan with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails its test. The last lines
# printed are one summary per suite.
set -euo pipefail
# The folder of the script itself, through any link to it; CDPATH would
# make cd print the folder it enters.
unset CDPATH
here="$(dirname -- "$(readlink -f -- "$0")")"
# TOVRIK_JOBS=N (1 or more) runs N build jobs and N tests at a time, for a
# machine shared with others; unset, the build tool picks its jobs and
# CTest runs one test more than there are cores (some wait on a program
# they started or on the window). Set but empty is refused like any other
# value that is no number: it comes of a TOVRIK_JOBS=$N with N unset, and
# running every job at once is what the caller meant to avoid.
build_jobs=()
if [ -n "${TOVRIK_JOBS+set}" ]; then
  jobs=$TOVRIK_JOBS
  if ! [[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]]; then
    # Stderr closed by the caller is the script itself, read-only, to bash:
    # the line is lost there, and the status stays.
    echo "test.sh: TOVRIK_JOBS takes a number of jobs from 1 to 9999, not '$jobs'" >&2 2>/dev/null || true
    exit 2
  fi
  build_jobs=(--parallel "$jobs")
  test_jobs="$jobs"
else
  test_jobs="$(($(nproc) + 1))"
fi
"$here/scripts/install-deps.sh"

# Each step of a suite (configure, build, tests) runs in a session of its
# own, so that everything it starts can be found, whatever process group it
# is in: the script pauses, goes on with and ends a step by signalling every
# process of its session. A step is over once its session is empty: what its
# leader left running there is ended first.
# A stop (SIGINT, SIGQUIT, SIGTERM or SIGHUP, sent to the script or to its
# process group as a terminal's Ctrl-C, Ctrl-\ or hang-up sends it, or its
# output closed, which its next line meets as SIGPIPE) asks every process of
# the step to end (SIGTERM; its programs end what they started in groups and
# sessions of their own), waits until none is left, and the script then ends
# as that signal ends a program. A second stop meanwhile kills what is left
# of the step (SIGKILL) and ends the script at once. A pause (SIGTSTP,
# Ctrl-Z) stops every process of the step, then the script; as the script
# goes on (fg, bg), so do they.
step_session= # the running step's session (its leader's pid); "starting" as it starts
stopping=     # the stop signal that came, once one has
signalled=    # the processes signal_session has signalled, between blanks
nap=          # end_session's last pause between its looks
# The traps fork nothing and take no time: bash drops a Ctrl-C that comes
# as a child it waits for ends by itself.

# Sets pids to the processes of the step's session, other than zombies.
session_pids() {
  local stat line fields
  pids=()
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    fields=(${line##*) }) # state, parent, group, session, ...
    [ "${fields[3]}" != "$step_session" ] || [ "${fields[0]}" = Z ] || pids+=("${stat//[^0-9]/}")
  done
}
# signal_session SIGNAL...: sends the signals, in turn, to every process of
# the step's session not signalled yet, until a look finds none (a process
# may start another as the signal comes).
signal_session() {
  local pid new signal
  while :; do
    new=()
    session_pids
    for pid in "${pids[@]}"; do
      [[ "$signalled" == *" $pid "* ]] || new+=("$pid")
    done
    [ ${#new[@]} -gt 0 ] || return 0
    for signal; do kill -s "$signal" "${new[@]}" 2>/dev/null || true; done
    signalled+="${new[*]} "
  done
}
# Asks every process of the step's session to end (and to go on, where it
# is paused) and waits until none is left, a stop taken as it comes.
end_session() {
  signalled=" "
  while session_pids; [ ${#pids[@]} -gt 0 ]; do
    signal_session TERM CONT
    sleep 0.1 &
    nap=$!
    wait "$nap" || true
  done
}
# The end of a stopped run.
end_run() {
  [ -z "$step_session" ] || end_session
  # Bash ignores SIGQUIT whatever its trap: the script ends by the signal
  # as sh, which takes its place, writing no core file.
  trap - INT QUIT TERM HUP PIPE TSTP
  [ -z "$nap" ] || kill "$nap" 2>/dev/null || true
  ulimit -c 0
  exec sh -c 'kill -s "$0" $$' "$stopping"
}
# The trap of the stop signals. Where a step runs, step() ends the run as
# the trap returns: a second stop is then taken as it comes.
stop() {
  [ "$step_session" != starting ] || step_session=${!:-}
  if [ -n "$stopping" ]; then
    trap '' INT QUIT TERM HUP
    signalled=" "
    signal_session CONT KILL
    echo "test.sh: stopped again: the run's processes killed; its test programs' folders" \
      "(tovrik-tests-*) may be left in TMPDIR" >&2 2>/dev/null || true
    end_run
  fi
  stopping=$1
  trap '' PIPE TSTP
  [ -n "$step_session" ] || end_run
}
for signal in INT QUIT TERM HUP PIPE; do
  trap "stop $signal" "$signal"
done
pause() {
  [ "$step_session" != starting ] || step_session=${!:-}
  signalled=" "
  [ -z "$step_session" ] || signal_session STOP
  kill -s STOP $$
  signalled=" "
  [ -z "$step_session" ] || signal_session CONT
}
trap pause TSTP
# step COMMAND...: runs COMMAND in a session of its own (stdin /dev/null,
# SIGINT and SIGQUIT as they are by default), waits for it and ends what it
# left; its status is the command's.
step() {
  step_session=starting
  ( trap - INT QUIT; exec setsid "$@" ) </dev/null &
  step_session=$!
  local status
  while :; do
    [ -z "$stopping" ] || end_run
    status=0
    wait "$step_session" || status=$?
    # A trap returns wait early while the step runs (or has ended and waits
    # to be reaped, which kill -0 finds too).
    kill -0 "$step_session" 2>/dev/null || break
  done
  [ -z "$stopping" ] || end_run
  end_session
  step_session=
  return "$status"
}
# TOVRIK_WERROR=1 (as CI sets it) makes every compiler warning an error, so
# a build that warns fails its suite; without it a warning is only printed,
# so a compiler that warns of something else still runs the tests.
werror=OFF
case "${TOVRIK_WERROR:-}" in
  ""|0|OFF|off|no) ;;
  *) werror=ON ;;
esac
status=0
summaries=()

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# suite NAME DIR TIMEOUT CMAKE-ARGS...: configures and builds DIR, runs its
# tests, and keeps one summary line. Both suites run even when the first
# fails; either failing fails the script.
suite() {
  local name="$1" dir="$2" timeout="$3"
  shift 3
  # The suite's first line is also where a closed output ends the script,
  # before any of the suite runs.
  echo "$name:" 2>/dev/null || true
  local start=$SECONDS
  if ! step cmake -S "$here" -B "$dir" -G Ninja -DTOVRIK_WERROR="$werror" "$@" >/dev/null ||
     ! step cmake --build "$dir" "${build_jobs[@]}"; then
    status=1
    summaries+=("$name: build failed after $(minutes $((SECONDS - start)))")
    return
  fi
  local built=$SECONDS results="$dir/ctest-results.xml"
  rm -f "$results"
  # Window tests start X servers of their own: the caller's display is not
  # theirs to show windows on.
  step env -C "$dir" -u DISPLAY -u WAYLAND_DISPLAY \
    ctest --output-on-failure -j "$test_jobs" --timeout "$timeout" --output-junit "$results" || status=1
  local counts
  counts="$(tr '\n\t' '  ' 2>/dev/null <"$results" | grep -o '<testsuite [^>]*>' | head -n 1)" || true
  attr() { sed -n "s/.* $1=\"\([0-9]*\)\".*/\1/p" <<<"$counts"; }
  local total failed skipped disabled
  total="$(attr tests)" failed="$(attr failures)" skipped="$(attr skipped)" disabled="$(attr disabled)"
  if [ -z "$total" ]; then
    status=1
    summaries+=("$name: no test results; build $(minutes $((built - start))), tests $(minutes $((SECONDS - built)))")
    return
  fi
  failed="${failed:-0}" skipped=$((${skipped:-0} + ${disabled:-0}))
  summaries+=("$name: $((total - failed - skipped)) passed, $failed failed, $skipped skipped;\
 build $(minutes $((built - start))), tests $(minutes $((SECONDS - built)))")
}

# CTest's timeout is a last guard only: every test gives up what it runs by
# its work (processor time, or a stretch of not moving; tests/CMakeLists.txt),
# none by its time. The guard is six times the most processor time a test's
# bound allows one program it runs (the play soak's 600 s), so that a test
# given a sixth of a core on a busy machine still ends by its own bound
# first; the sanitizer tree's tests do several times the work, and get twice
# that.
# The normal tree: optimised (-O2), with line tables only (full
# debug information doubles the compile of the translated routines).
suite "build-test" "$here/build-test" 3600 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

# The sanitizer tree is built by clang where clang links a libFuzzer target
# with both sanitizers: the fuzz targets are then built there, with the code
# they feed, instead of in a compile of their own. Otherwise GCC builds it
# and neither tree has fuzz targets (they need clang's libFuzzer); the
# bounded random-input tests of the same readers run in both trees anyway.
sanitize_compiler=()
probe="$here/build-asan/compiler-probe"
mkdir -p "$probe"
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe/probe.cpp"
if step clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  sanitize_compiler=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)
fi
# A tree configured before by the other compiler is configured afresh (CMake
# keeps the compiler a tree was first configured with).
cache="$here/build-asan/CMakeCache.txt"
if [ -f "$cache" ]; then
  had_clang=no want_clang=no
  [[ "$(sed -n 's/^CMAKE_CXX_COMPILER:[^=]*=//p' "$cache")" == *clang++* ]] && had_clang=yes
  [ ${#sanitize_compiler[@]} -gt 0 ] && want_clang=yes
  if [ "$had_clang" != "$want_clang" ]; then
    rm -rf -- "$cache" "$here/build-asan/CMakeFiles"
  fi
fi

# The sanitizer tree: lightly optimised to build fast, no benchmarks. Its
# suite adds a soak of 10,000 headless frames on fixed images.
suite "build-asan" "$here/build-asan" 7200 -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
      -DTOVRIK_SANITIZE=ON "${sanitize_compiler[@]}"

echo
printf '%s\n' "${summaries[@]}"
exit "$status"
