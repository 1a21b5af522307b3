#!/usr/bin/env bash
# How much refuting costs against proving: runs korvanth on an unstable
# automaton of eight variables (four coupled 2x2 blocks, one with eigenvalues
# 0.01 +- i) and on a stable chain of eight, and prints for each the wall
# time, the rounds of "Fixing the following parameters" and the verdict,
# then the ratio of the two times. Run by hand:
#   bench/refinement_bench.sh [path-to-korvanth]   (default build/src/korvanth)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "${1:-$here/../build/src/korvanth}")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

declare -A seconds
for name in stable_chain unstable_blocks; do
  cp "$here/refinement/$name.hal" "$scratch/model.hal"
  start=$(date +%s.%N)
  (cd "$scratch" && "$binary" --hal model.hal > out 2> err)
  end=$(date +%s.%N)
  seconds[$name]=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
  rounds=$(grep -c "Fixing the following parameters" "$scratch/err")
  printf '%-16s %8.2f s  %4d rounds  %s\n' "$name" "${seconds[$name]}" "$rounds" "$(tail -n 1 "$scratch/out")"
done
awk -v u="${seconds[unstable_blocks]}" -v s="${seconds[stable_chain]}" 'BEGIN { printf "unstable / stable: %.1f\n", u / s }'
