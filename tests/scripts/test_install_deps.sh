#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins of dpkg-query, dpkg, id and
# apt-get (the only commands on its PATH): which packages it takes for
# present, and what it installs.
set -euo pipefail
script="$(cd "$(dirname "$0")/../../scripts" && pwd)/install-deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/bin
mkdir "$stubs"

# dpkg-query -W -f='${Package} ${Status}\n' NAME...: for each name asked,
# last asked first (dpkg-query answers in an order of its own), its
# lines of $STATES ("NAME status...") or "install ok installed" for a name
# not listed; a name listed as "unknown" gets no line but one on stderr, and
# the answer ends with 1; a line "!N WORDS" of $STATES ends it with N, WORDS
# on stderr, as a database it cannot read does. Each call is counted in
# $QUERIES.
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/bash
echo call >>"$QUERIES"
if [ "$#" -lt 3 ] || [ "$1" != -W ] || [ "$2" != '-f=${Package} ${Status}\n' ]; then
  echo "dpkg-query stand-in: unexpected call: $*" >&2; exit 2
fi
shift 2
status=0
for ((i = $#; i > 0; i--)); do
  asked=${!i}
  listed=0
  while read -r name state; do
    [ "$name" = "$asked" ] || continue
    listed=1
    if [ "$state" = unknown ]; then
      echo "dpkg-query: no packages found matching $asked" >&2; status=1
    else
      printf '%s %s\n' "$asked" "$state"
    fi
  done <"$STATES"
  [ "$listed" = 1 ] || printf '%s install ok installed\n' "$asked"
done
while read -r name words; do
  if [[ "$name" == '!'* ]]; then echo "$words" >&2; exit "${name#!}"; fi
done <"$STATES"
exit "$status"
STUB
# dpkg -s NAME, as dpkg answers it: status 0 for any package it knows,
# whatever its state.
cat >"$stubs/dpkg" <<'STUB'
#!/bin/bash
while read -r name status; do
  [ "$name" = "$2" ] && [ "$status" = unknown ] && exit 1
done <"$STATES"
exit 0
STUB
printf '#!/bin/bash\necho "$STUB_UID"\n' >"$stubs/id"
printf '#!/bin/bash\necho "apt-get $*" >>"$LOG"\n' >"$stubs/apt-get"
chmod +x "$stubs"/*
# The same with no dpkg-query, for a state "!absent".
mkdir "$work/bin-no-query"
cp "$stubs"/* "$work/bin-no-query"
rm "$work/bin-no-query/dpkg-query"

failures=0
# Runs the script with the states given (one "NAME status" a line) as the
# user given; checks its status, its stderr and the apt-get calls it made,
# and that it asked the package database once (where it is there).
check() {
  local what=$1 uid=$2 states=$3 want_status=$4 want_err=$5 want_log=$6
  local bin=$stubs want_queries=1
  if [ "$states" = '!absent' ]; then bin=$work/bin-no-query want_queries=0; fi
  printf '%s' "$states" >"$work/states"
  : >"$work/log"
  : >"$work/queries"
  local status=0
  env -i PATH="$bin" STATES="$work/states" LOG="$work/log" QUERIES="$work/queries" STUB_UID="$uid" \
    /bin/bash "$script" >"$work/out" 2>"$work/err" || status=$?
  local err log queries
  err=$(<"$work/err")
  log=$(<"$work/log")
  queries=$(wc -l <"$work/queries")
  if [ "$status" != "$want_status" ] || [ "$err" != "$want_err" ] || [ "$log" != "$want_log" ] \
    || [ "$queries" != "$want_queries" ]; then
    echo "FAILED: $what: status $status, stderr '$err', apt-get calls '$log', $queries package queries"
    failures=$((failures + 1))
  fi
}

install="apt-get install -y -qq --no-install-recommends"
check "every package installed" 0 "" 0 "" ""
check "removed with its configuration left, half installed, unknown" 0 \
  $'cmake deinstall ok config-files\nclang install ok half-configured\nxvfb unknown\nxauth install ok unpacked\n' \
  0 "" $'apt-get update -qq\n'"$install cmake clang xvfb xauth"
check "installed for one architecture, configuration left of another" 0 \
  $'python3 deinstall ok config-files\npython3 install ok installed\n' 0 "" ""
check "a user without sudo" 1000 $'g++ deinstall ok config-files\n' 1 \
  "install-deps.sh: missing packages: g++; installing them needs root or sudo" ""
# Installed whatever was asked for it: held (as administrators pin
# compilers), or marked for removal and not yet removed.
check "held, and marked for removal" 0 $'cmake hold ok installed\ng++ deinstall ok installed\n' 0 "" ""
check "held, as a user without sudo" 1000 $'cmake hold ok installed\nclang hold ok installed\n' 0 "" ""
check "held and half installed, held and removed" 0 \
  $'cmake hold reinstreq half-installed\nclang hold ok config-files\nlld hold ok not-installed\n' \
  0 "" $'apt-get update -qq\n'"$install cmake clang lld"
# Configured, with another package's triggers still to run: its files are
# all there.
check "triggers pending or awaited" 0 $'cmake install ok triggers-pending\nclang install ok triggers-awaited\n' \
  0 "" ""
# No answer from the package database: said, and nothing installed.
unknowable="install-deps.sh: cannot tell which packages are installed"
check "no dpkg-query" 0 '!absent' 1 "$unknowable: no dpkg-query found" ""
check "the package database unreadable" 0 $'clang unknown\n!2 dpkg-query: error: cannot open package info file\n' \
  1 "$unknowable: dpkg-query ended with status 2: dpkg-query: error: cannot open package info file" ""

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
