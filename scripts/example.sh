#!/usr/bin/env bash
# Installs the dependencies, builds korvanth and runs it on an example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
./build/src/korvanth
