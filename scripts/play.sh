#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLAPLINE_TESTS=OFF -DLAPLINE_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/lapline "$@"
