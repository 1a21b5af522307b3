#!/usr/bin/env bash
# Installs the dependencies, builds the program korvanth (not its tests) and
# runs it on an example automaton. Arguments, when given, are passed to
# korvanth instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh korvanth
if [ $# -gt 0 ]; then
  exec ./build/src/korvanth "$@"
fi
# korvanth reads and prints the automaton, prints it simplified, proves it
# with the default (piecewise) scheme and ends with the verdict "The hybrid
# system is stable".
exec ./build/src/korvanth --hal examples/switched_linear.hal
