#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test twice: a normal build,
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Tests that draw run under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && xvfb-run -a -s '-screen 0 1280x720x24' ctest -j"$jobs" --output-on-failure --timeout 600)
}

echo "== normal build"
run_suite build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== sanitizer build (address, undefined)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAPLINE_SANITIZE=ON -DLAPLINE_BENCH=OFF
echo "== all tests passed in both builds"
