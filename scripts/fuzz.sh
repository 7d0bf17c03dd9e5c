#!/usr/bin/env bash
# Builds the fuzz targets of the readers of outside input (clang, libFuzzer, in build-fuzz)
# and runs each for a fixed number of inputs from a fixed seed, starting from its seed
# corpus in fuzz/corpus: an input that once crashed a reader is kept there, so a return of
# that fault fails here. New inputs found on the way go to a scratch folder, never to the
# repository. A dictionary fuzz/<target>.dict, where there is one, is used too.
# Usage: scripts/fuzz.sh [runs per target, default 10000]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10000}
targets=(promo_document promo_image circuit_file car_file config_file flow_script input_script store_open)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DLAPLINE_FUZZ=ON -DLAPLINE_TESTS=OFF -DLAPLINE_BENCH=OFF -DLAPLINE_TOOLS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
run_one() {
  local t=$1
  local dict=()
  [ -f fuzz/"$t".dict ] && dict=(-dict=fuzz/"$t".dict)
  mkdir -p "$scratch/$t"
  if build-fuzz/fuzz_"$t" -runs="$runs" -seed=1 -max_len=16384 -rss_limit_mb=2048 -timeout=20 "${dict[@]}" \
       -artifact_prefix="$scratch/$t-" "$scratch/$t" fuzz/corpus/"$t" >"$scratch/$t.log" 2>&1; then
    echo "fuzz $t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$scratch/$t.log")"
  else
    echo "fuzz $t FAILED:"; tail -40 "$scratch/$t.log"
    return 1
  fi
}
pids=()
for t in "${targets[@]}"; do run_one "$t" & pids+=($!); done
for i in "${!pids[@]}"; do wait "${pids[$i]}" || failed+=("${targets[$i]}"); done
if [ ${#failed[@]} -ne 0 ]; then echo "fuzz targets failed: ${failed[*]}" >&2; exit 1; fi
echo "== all fuzz targets ran $runs inputs each without a finding"
