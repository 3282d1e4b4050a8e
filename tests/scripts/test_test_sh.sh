#!/usr/bin/env bash
# test.sh's check of TOVRIK_JOBS, on a copy of it whose installer, the first
# thing it runs after that check, is a stand-in that ends it: a value taken
# reaches the installer, a value refused ends it before with one line. Then
# the copy's suites under the real xvfb-run, with stand-ins of the build and
# of ctest: each ctest reaches the X server and gets TMPDIR as test.sh was
# given it, also one whose path holds a space. Last, the copy stopped while
# its first suite's tests run: it ends as the signal ends a program, no
# later suite starts, and nothing of it is left running or on disk.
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
# GCC's), ctest names the screen it reaches and its TMPDIR and writes a
# result file of one test. Each adds its words to $STAND_IN_LOG. With
# STAND_IN_CTEST=hold, ctest then starts a child and waits, as tests that
# run; with STAND_IN_CTEST=write, it writes on until its output is closed.
# Either way it first writes its auth file's path (in test.sh's folder) to
# descriptor 3.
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
echo "ctest: screen $(xdotool getdisplaygeometry 2>&1), TMPDIR ${TMPDIR-unset}"
case "${STAND_IN_CTEST-}" in
  hold) sleep 1000 & echo "$XAUTHORITY" >&3; wait ;;
  write) echo "$XAUTHORITY" >&3; exec yes ;;
esac
STAND_IN
chmod +x "$work/bin/cmake" "$work/bin/clang++" "$work/bin/ctest"
spaced="$work/tmp dir"
mkdir "$spaced"
export INSTALLER_STATUS=0 PATH="$work/bin:$PATH" STAND_IN_LOG="$work/log"
for tmpdir in "$spaced" unset; do
  status=0
  if [ "$tmpdir" = unset ]; then
    env -u TMPDIR bash "$tree/test.sh" >"$work/out" 2>&1 </dev/null || status=$?
  else
    env TMPDIR="$tmpdir" bash "$tree/test.sh" >"$work/out" 2>&1 </dev/null || status=$?
  fi
  got=$(grep '^ctest' "$work/out" || true)
  want="ctest: screen 1280 1024, TMPDIR $tmpdir"
  left=$(ls -A "$spaced")
  if [ "$status" != 0 ] || [ "$got" != "$want"$'\n'"$want" ] || [ -n "$left" ]; then
    printf "FAILED: TMPDIR '%s': status %s, left '%s', output:\n%s\n" "$tmpdir" "$status" "$left" "$(<"$work/out")"
    failures=$((failures + 1))
  fi
done

# stopped SIGNAL TO STATUS: stops the copy, in a session of its own, once
# its first suite's ctest holds, by SIGNAL sent TO "alone" (test.sh) or
# "group" (its process group, as a terminal sends it), or by its output
# closed (TO "output", SIGNAL PIPE). The copy must end with STATUS, the
# second suite unstarted, no process left with the run's TMPDIR in its
# environment, and nothing left in that TMPDIR or of test.sh's own folder.
mkfifo "$work/ready" "$work/pipe"
stopped() {
  local signal=$1 to=$2 want=$3 mode=hold out="$work/out" auth status=0
  [ "$to" = output ] && mode=write out="$work/pipe"
  : >"$work/log"
  (
    trap - INT QUIT
    exec env TMPDIR="$spaced" STAND_IN_CTEST=$mode setsid bash "$tree/test.sh" >"$out" 2>"$work/err" </dev/null \
      3>"$work/ready"
  ) &
  local run=$!
  [ "$to" != output ] || exec 4<"$work/pipe"
  auth=$(head -n 1 <"$work/ready")
  case $to in
    alone) kill -s "$signal" "$run" ;;
    group) kill -s "$signal" -- "-$run" ;;
    output) exec 4<&- ;;
  esac
  { wait "$run" || status=$?; } 2>/dev/null
  # What is left is named, then ended.
  local left="" environ
  for environ in $(grep -lzxF "TMPDIR=$spaced" /proc/[0-9]*/environ 2>/dev/null); do
    left+=" $({ tr '\0' ' ' <"${environ%environ}cmdline"; } 2>/dev/null || true)"
    environ=${environ#/proc/}
    kill "${environ%/environ}" 2>/dev/null || true
  done
  [ -z "$(ls -A "$spaced")" ] || left+=" in TMPDIR: $(ls -A "$spaced")"
  [ -n "$auth" ] && ! [ -e "$(dirname "$auth")" ] || left+=" test.sh's folder '$(dirname "$auth")'"
  if [ "$status" != "$want" ] || grep -q build-asan "$work/log" || [ -n "$left" ]; then
    printf "FAILED: %s to %s: status %s (want %s), left:%s; ran:\n%s\nstderr:\n%s\n" "$signal" "$to" "$status" \
      "$want" "${left:- nothing}" "$(<"$work/log")" "$(<"$work/err")"
    failures=$((failures + 1))
  fi
}
stopped INT group 130
stopped HUP group 129
stopped TERM alone 143
stopped HUP alone 129
stopped PIPE output 141

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
