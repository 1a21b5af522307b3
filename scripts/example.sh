#!/usr/bin/env bash
# Installs the dependencies, builds korvanth and runs it on an example
# automaton. Arguments, when given, are passed to korvanth instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ $# -gt 0 ]; then
  exec ./build/src/korvanth "$@"
fi
# korvanth reads and prints the automaton, then prints it simplified;
# proving is not built yet, so the run then ends with the report "Proving
# stability is not available yet" and status 1, which is the expected end of
# this example.
status=0
./build/src/korvanth --hal examples/switched_linear.hal || status=$?
if [ "$status" -ne 1 ]; then
  exit "$status"
fi
