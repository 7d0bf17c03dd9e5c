#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test twice: a normal build,
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Tests that draw run under a virtual X server. Then the fuzz targets run a fixed number
# of inputs each (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/format.sh --check
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && xvfb-run -a -s '-screen 0 1280x720x24' ctest -j"$jobs" --output-on-failure --timeout 600)
}

echo "== normal build"
# Optimised without debug information, and no benchmarks or tools: the tests only.
run_suite build-test -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2" -DLAPLINE_BENCH=OFF -DLAPLINE_TOOLS=OFF
echo "== sanitizer build (address, undefined)"
# Leak checks on, with one suppression: the system D-Bus library's own buffer
# (scripts/lsan.supp). intercept_tls_get_addr=0: the leak checker's record of dynamic
# thread-local blocks guesses the C library's block layout from the address alone, and
# misreads an ordinary heap block that starts 16 bytes into a page (as a GL driver's can)
# as a header, then scans a wild range and crashes ("Tracer caught signal 11"), more often
# on a loaded machine. Without that record those blocks are still found through each
# thread's own table, so no leak can hide this way.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Light optimisation and line tables only: fast to build, still readable reports.
run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DLAPLINE_SANITIZE=ON -DLAPLINE_BENCH=OFF -DLAPLINE_TOOLS=OFF
echo "== fuzz targets (clang, a fixed number of inputs each)"
scripts/fuzz.sh
echo "== all tests passed in both builds, and the fuzz targets found nothing"
