#!/usr/bin/env bash
# Conditions that demand nothing leave nothing unproven: a mode whose
# invariant holds nowhere (alone, beside a decaying mode, behind a guard that
# never holds, reached by a guard that holds, or with equalities that no
# point satisfies), and a jump that is never taken while every jump must
# decrease strictly. Each model is stable and proven under every proof
# scheme and both SDP libraries.
#
# usage: vacuous_conditions.sh <path-to-korvanth>
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <path-to-korvanth>" >&2
  exit 2
fi
binary="$(realpath "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

header='DECL
  CONVERGENT REAL x;
MODES'
never='IN b LET x'"'"' := x WHILE x * x + 1 <= 0'
decaying='IN a LET x'"'"' := -x'
declare -A models=(
  [alone]="$header
  $never"
  [beside_a_decaying_mode]="$header
  $decaying
  $never"
  [behind_a_guard_that_never_holds]="$header
  $decaying
  $never
JUMPS
  FROM a IF x * x + 1 <= 0 GOTO b"
  [reached_by_a_guard_that_holds]="$header
  $decaying
  $never
JUMPS
  FROM a IF x >= 1 GOTO b"
  [contradictory_equalities]="$header
  IN b LET x' := x WHILE x == 0 and x == 1"
)
strict_jump="$header
  IN a LET x' := -x
  IN b LET x' := -2 x
JUMPS
  FROM a IF x * x + 1 <= 0 SET x := x + 1 GOTO b
  FROM b GOTO a"

failed=0
run() { # <name> <model> <scheme> <library> [korvanth.ini lines]
  local dir="$scratch/$1-$3-$4"
  mkdir "$dir"
  printf '%s\n' "$2" > "$dir/model.hal"
  printf '[SolverEngine]\nSDPSolver = %s\n%b' "$4" "${5:-}" > "$dir/korvanth.ini"
  (cd "$dir" && "$binary" --proof "$3" --hal model.hal > out 2> err < /dev/null)
  local status=$?
  if [ "$status" = 0 ] && [ "$(tail -n 1 "$dir/out")" = "The hybrid system is stable" ]; then
    echo "$1, $3, $4: stable"
  else
    echo "--- $1, $3, $4: not proven (status $status); standard output and error end:"
    tail -n 3 "$dir/out"
    grep -v -e '^\s' -e '^#' -e ' = ' -e '^\[[A-Za-z]' -e '^$' "$dir/err" | tail -n 5
    failed=1
  fi
}

for library in CSDP SDPA; do
  for scheme in common piecewise decompose; do
    for name in alone beside_a_decaying_mode behind_a_guard_that_never_holds reached_by_a_guard_that_holds \
                contradictory_equalities; do
      run "$name" "${models[$name]}" "$scheme" "$library"
    done
  done
  # One function for both modes cannot decrease strictly across the jump
  # back, which has no reset: that takes a function per mode.
  for scheme in piecewise decompose; do
    run strict_jump_never_taken "$strict_jump" "$scheme" "$library" \
        '[ConstraintGeneration]\nStrictlyDecreasingJumps = true\n'
  done
done
exit $failed
