#!/usr/bin/env bash
# Configures and builds korvanth in ./build with all cores:
#
#   scripts/build.sh [TARGET...]
#
# Without targets it builds everything: the program, the tests, the fuzz
# replay drivers and the benchmarks. With targets (korvanth for the program
# alone) it builds only those and what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build -j"$(nproc)" "${targets[@]}"
