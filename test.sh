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
  build_jobs=(-j "$jobs")
  test_jobs="$jobs"
else
  test_jobs="$(($(nproc) + 1))"
fi
"$here/scripts/install-deps.sh"

# Each step of a suite (configure, build, tests) runs as a terminal runs a
# program: in the script's process group, so that Ctrl-C, Ctrl-\, Ctrl-Z,
# fg and bg reach every process of the group from the terminal itself. What
# a terminal does not give, the script adds: the first stop signal sent to
# it alone (SIGINT, SIGTERM or SIGHUP as it came, SIGQUIT as SIGTERM: see the
# build below) is passed on to its step, which ends once all of its run has
# (scripts/step.py). Then that first stop, or a signal that ended the step
# (ctest's output closed is SIGPIPE), ends the script as the signal ends a
# program. Its core limit is 0 (the soft one, so that a test may raise it):
# Ctrl-\ kills ctest and cmake, which would write core files.
ulimit -S -c 0
step= stop=
pass_on() { [ -z "$step" ] || [ -z "$stop" ] || kill -s "${stop/QUIT/TERM}" "$step" 2>/dev/null || true; }
for signal in INT QUIT TERM HUP; do
  trap "[ -n \"\$stop\" ] || { stop=$signal; pass_on; }" "$signal"
done
# Ends the script by the first stop that came, if one has.
end_if_stopped() {
  [ -n "$stop" ] || return 0
  trap - "$stop"
  kill -s "$stop" $$
  # Bash ignores SIGQUIT whatever its trap, and a signal ignored as it started.
  exit $((128 + $(kill -l "$stop")))
}
# step COMMAND...: runs COMMAND (its stop signals as the script got them,
# stdin /dev/null) until all of its run has ended; its status is COMMAND's.
# step.py starts with the stops blocked: one that comes as it starts waits
# until it takes them.
step() {
  end_if_stopped
  ( trap - INT QUIT; exec env --block-signal=HUP,INT,QUIT,TERM python3 -I -S "$here/scripts/step.py" "$@" ) </dev/null &
  step=$!
  pass_on # a stop that came as it started
  local status
  # A trap returns wait early: the step has ended once kill -0 no longer
  # finds it (one ended and not yet reaped is found).
  while status=0; wait "$step" || status=$?; kill -0 "$step" 2>/dev/null; do :; done
  step=
  [ -n "$stop" ] || [ "$status" -le 128 ] || stop=$(kill -l "$status")
  end_if_stopped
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

# suite NAME DIR CMAKE-ARGS...: configures and builds DIR, runs its
# tests, and keeps one summary line. Both suites run even when the first
# fails; either failing fails the script.
suite() {
  local name="$1" dir="$2"
  shift 2
  # The suite's first line is also where a closed output ends the script,
  # before any of the suite runs.
  echo "$name:" 2>/dev/null || true
  local start=$SECONDS
  # Ninja runs each compile in a process group of its own, which the
  # terminal's signals do not reach: it passes SIGINT, SIGTERM and SIGHUP on
  # to them, but would die of SIGQUIT and let them run to their end. It runs
  # with SIGQUIT ignored: Ctrl-\ reaches it from the script as SIGTERM.
  if ! step cmake -S "$here" -B "$dir" -G Ninja -DTOVRIK_WERROR="$werror" "$@" >/dev/null ||
     ! step sh -c 'trap "" QUIT; exec ninja "$@"' ninja -C "$dir" "${build_jobs[@]}"; then
    status=1
    summaries+=("$name: build failed after $(minutes $((SECONDS - start)))")
    return
  fi
  local built=$SECONDS results="$dir/ctest-results.xml"
  rm -f "$results"
  # Window tests start X servers of their own: the caller's display is not
  # theirs to show windows on.
  step env -C "$dir" -u DISPLAY -u WAYLAND_DISPLAY \
    ctest --output-on-failure -j "$test_jobs" --output-junit "$results" || status=1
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

# The normal tree: optimised (-O2), with line tables only (full
# debug information doubles the compile of the translated routines).
suite "build-test" "$here/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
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
suite "build-asan" "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
      -DTOVRIK_SANITIZE=ON "${sanitize_compiler[@]}"

echo
printf '%s\n' "${summaries[@]}"
end_if_stopped
exit "$status"
