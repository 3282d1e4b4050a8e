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

# A stop (SIGINT, SIGTERM or SIGHUP, sent to the script or to its process
# group as a terminal's Ctrl-C or hang-up sends it, or its output closed,
# which its next line meets as SIGPIPE) ends what the script started and
# removes what it made, and the script then ends as that signal ends a
# program. Each step of a suite (configure, build, tests) runs in a session
# of its own, so that the stop reaches all of it, also when the signal
# reached the script alone: the stop sends that session's process group
# SIGTERM (SIGHUP would only reset the X server), waits until nothing of the
# session runs (its programs end what they started in groups of their own)
# and only then ends. Only SIGKILL leaves a step running. The script's own
# files (the compiler probe, xvfb-run's auth file) go in a folder under
# /tmp, removed however it ends.
scratch="$(mktemp -d /tmp/tovrik-test-sh-XXXXXX)"
trap 'rm -rf -- "$scratch"' EXIT
# Whether a process of session $1, other than a zombie, is there.
session_runs() {
  local stat line fields
  for stat in /proc/[0-9]*/stat; do
    { read -r line <"$stat"; } 2>/dev/null || continue
    fields=(${line##*) }) # state, parent, group, session, ...
    [ "${fields[3]}" != "$1" ] || [ "${fields[0]}" = Z ] || return 0
  done
  return 1
}
stop() {
  trap '' INT TERM HUP PIPE
  local steps step
  steps="$(jobs -p)"
  # By its number too: a step stopped before it leads its session.
  for step in $steps; do kill -TERM -- "-$step" "$step" 2>/dev/null || true; done
  wait
  for step in $steps; do
    while session_runs "$step"; do sleep 0.1; done
  done
  trap - "$1"
  kill -s "$1" $$ # the EXIT trap then removes the folder
}
for signal in INT TERM HUP PIPE; do
  trap "stop $signal" "$signal"
done
# step COMMAND...: runs COMMAND in a session of its own (stdin /dev/null,
# SIGINT and SIGQUIT as they are by default) and waits for it.
step() {
  ( trap - INT QUIT; exec setsid "$@" ) &
  wait "$!"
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
# tests under a virtual X server (window tests need a display), and keeps
# one summary line. Both suites run even when the first fails; either failing
# fails the script.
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
  # xvfb-run hands its auth file's path to the X server unquoted: the file
  # is named in the script's folder, which holds no space, and xvfb-run
  # makes no folder of its own (which a stop would leave). The server takes
  # its clients on its abstract socket alone, so it makes no /tmp/.X11-unix
  # to leave behind.
  step env -C "$dir" xvfb-run -a -f "$scratch/Xauthority" -s "-screen 0 1280x1024x24 -nolisten unix" \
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
probe="$scratch/probe"
mkdir "$probe"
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
