#!/usr/bin/env bash
# Installs the dependencies, builds korvanth and runs it on an example.
# Arguments, when given, are passed to korvanth instead of the example's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ $# -gt 0 ]; then
  exec ./build/src/korvanth "$@"
fi
# korvanth cannot read automata yet, so the example shows what it does so
# far: it confirms two settings given on the command line, writes the whole
# configuration in force and then reports that no automaton file was named.
# That report ends the run with status 2, which is the expected end here.
status=0
./build/src/korvanth --proof decompose --max-lf-exp 4 || status=$?
if [ "$status" -ne 2 ]; then
  exit "$status"
fi
