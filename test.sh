#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in
# build-test, then once more in build-asan with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails its test.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"

build="$here/build-test"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
# Window tests need a display: run the suite under a virtual X server.
# Both suites run even when the first has failures; either fails the script.
status=0
(cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" --timeout 300) || status=1

# The sanitizer tree: lightly optimised to build fast, no benchmarks and no
# fuzz build (the fuzz targets carry AddressSanitizer of their own). Its
# suite adds a soak of 10,000 headless frames on fixed images.
asan="$here/build-asan"
cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
      -DTOVRIK_SANITIZE=ON >/dev/null
cmake --build "$asan"
(cd "$asan" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" --timeout 900) || status=1
exit "$status"
