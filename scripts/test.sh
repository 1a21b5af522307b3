#!/usr/bin/env bash
# Installs the dependencies, builds everything (the program, its tests, the
# fuzz replay drivers and the benchmarks) and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
