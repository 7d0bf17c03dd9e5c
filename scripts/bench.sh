#!/usr/bin/env bash
# Builds the benchmarks (off in the normal build) and writes this machine's results to
# bench/results/<host>.csv, so a change's cost shows in a diff of that file.
#   scripts/bench.sh                 every benchmark
#   scripts/bench.sh Process         only those whose name matches (a regular expression);
#                                    the other benchmarks' rows in the file are kept
# BENCH_CPUS (default 0,1) are the processors they run on: headless races on the first of
# them, drawing with one software-rasteriser thread per processor, under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLAPLINE_BENCH=ON -DLAPLINE_TESTS=OFF \
  -DLAPLINE_TOOLS=OFF "${launcher[@]}" >/dev/null
cmake --build build-bench --target lapline lapline_bench -j"$(nproc)"

cpus=${BENCH_CPUS:-0,1}
threads=$(taskset -c "$cpus" nproc)
host=$(hostname -s)
mkdir -p bench/results
out=bench/results/$host.csv
LP_NUM_THREADS=$threads taskset -c "$cpus" xvfb-run -a -s '-screen 0 1280x720x24' \
  build-bench/lapline_bench --benchmark_filter="${1:-.}" --csv "$out.new"
if [ -n "${1:-}" ] && [ -f "$out" ]; then
  # Only some benchmarks ran: their rows replace their old ones in place, every other
  # benchmark's rows stay as they were, and benchmarks new to the file go at its end.
  awk -F, '
    NR == FNR {
      if (FNR == 1) { header = $0; next }
      if (!($1 in rows)) order[++n] = $1
      rows[$1] = rows[$1] $0 "\n"
      next
    }
    FNR == 1 { print header; next }
    $1 in rows { if (!($1 in done)) { printf "%s", rows[$1]; done[$1] = 1 } next }
    { print }
    END { for (i = 1; i <= n; i++) if (!(order[i] in done)) printf "%s", rows[order[i]] }
  ' "$out.new" "$out" > "$out.merged"
  rm "$out.new"
  mv "$out.merged" "$out"
else
  mv "$out.new" "$out"
fi
echo "results: $out"
