#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test on a private X server.
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

scripts/install-deps.sh

build=build/test
# Compilations of a clean checkout are reused from earlier ones when ccache is there.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQPX_SANITIZE=ON -DQPX_WERROR=ON -DQPX_BUILD_TESTS=ON
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The save failure tests set up a full disk and a read-only folder without
# privilege; here a fault that cannot be set up fails instead of skipping.
export QPX_REQUIRE_SAVE_FAULTS=1
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

. scripts/private-x.sh
. scripts/private-wayland.sh
trap 'private_wayland_stop; private_x_stop' EXIT INT TERM
private_x_start
private_wayland_start

status=0
ctest --test-dir "$build" --output-on-failure -j2 || status=$?

# Every reader's fuzz target for a few seconds from its seed corpus. The fuzz
# build lives in build/fuzz and keeps its settings, so later runs only compile
# what changed.
scripts/fuzz.sh 3 || status=$?
exit $status
