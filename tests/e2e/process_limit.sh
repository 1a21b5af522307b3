#!/usr/bin/env bash
# Runs korvanth where the limit of processes (ulimit -u, which counts
# threads too) refuses a Z3 check its process, or, inside that process, the
# thread Z3 starts for its tactics' time limits, or refuses SDPA the thread
# it starts during a solve. The run then ends with a message that names the
# limit and status 1: no verdict (the model would otherwise be answered "can
# not be proven stable"), no warning that Z3's budget is spent (a check that
# did not run spends nothing) and no check without a reason. The model is
# the memory-limit test's, whose run makes a check process: without a
# limit, Z3 reports the point it finds.
# Root, which the limit spares, runs korvanth as a user id that runs
# nothing else (with setpriv), limited to one process (korvanth's own) or
# two (and the check's, or SDPA's thread). Another user runs processes of
# its own already and can only be limited below them, so that every fork
# and thread is refused: the cases of a second task are root's alone.
# Skips (status 77) when neither can be set up.
#
# usage: process_limit.sh <path-to-korvanth> <source-dir>
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <path-to-korvanth> <source-dir>" >&2
  exit 2
fi
binary="$(realpath "$1")"
model="$(realpath "$2")/tests/e2e/memory_limit/scaled_jumps.hal"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

failed=0
runs=0

run() { # <limit of processes, or "none"> <korvanth.ini text> <arguments...>
  local limit="$1" settings="$2"
  shift 2
  runs=$((runs + 1))
  dir="$scratch/run$runs"
  mkdir "$dir"
  cp "$model" "$dir/model.hal"
  printf '%b' "$settings" > "$dir/korvanth.ini"
  chmod 755 "$dir"
  chmod 644 "$dir/model.hal" "$dir/korvanth.ini"
  (cd "$dir" && exec timeout -k 5 300 "${as_user[@]}" bash -c '{ [ "$0" = none ] || ulimit -u "$0"; } && exec "$@"' \
     "$limit" "$binary" "$@" --hal model.hal > out 2> err < /dev/null)
  status=$?
}

fail() { # <what was run> <what went wrong>
  echo "--- $1: $2 (status $status)"
  echo "--- standard output ends:"
  tail -n 3 "$dir/out"
  echo "--- standard error ends:"
  tail -n 12 "$dir/err"
  failed=1
}

expect_refused() { # <what was run> <what was refused: "a Z3 check" or "the SDP solver SDPA", or both joined by "|"> <processes|threads>
  local what found=""
  local -a whats
  IFS='|' read -r -a whats <<< "$2"
  for what in "${whats[@]}"; do
    if grep -q -x -F "Could not run $what: the limit on the number of $3 is reached (ulimit -u, or the system's limit)" \
         "$dir/err"; then
      found="$what"
    fi
  done
  if [ "$status" != 1 ]; then
    fail "$1" "not status 1"
  elif [ -z "$found" ]; then
    fail "$1" "no line 'Could not run $2: the limit on the number of $3 is reached ...'"
  elif grep -q "The hybrid system" "$dir/out"; then
    fail "$1" "a verdict"
  elif grep -q -e "Z3 steps is spent" -e "gave no reason" "$dir/err"; then
    fail "$1" "a spent budget or a check without a reason"
  else
    echo "$1: $found ended for want of $3"
  fi
}

as_user=()
if [ "$(id -u)" = 0 ]; then
  if ! command -v setpriv > /dev/null; then
    echo "skipped: setpriv is missing"
    exit 77
  fi
  # Below 65534, nobody, for the user namespaces that map 65536 ids.
  user=$((30000 + $$ % 35000))
  while [ "$user" -lt 65533 ] && grep -q -E "^Uid:[[:space:]]+$user[[:space:]]" /proc/[0-9]*/status 2> /dev/null; do
    user=$((user + 1))
  done
  as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
  # A copy in the scratch folder, which that user may enter: the build may
  # lie below a folder that only root may (a clone in a mktemp -d folder).
  cp "$binary" "$scratch/korvanth"
  chmod 755 "$scratch/korvanth"
  binary="$scratch/korvanth"
  # Run as the runs below run it, from a folder made as theirs are, so that
  # the folder this script was started from does not matter.
  run none "" --help
  if [ "$status" != 0 ]; then
    echo "skipped: user $user cannot run $binary from $dir:"
    cat "$dir/err"
    exit 77
  fi
else
  # Either capability lifts the limit of processes.
  capabilities="$(awk '/^CapEff:/ { print $2 }' /proc/self/status)"
  if (( (16#$capabilities >> 24 & 1) || (16#$capabilities >> 21 & 1) )); then
    echo "skipped: CAP_SYS_RESOURCE or CAP_SYS_ADMIN lifts the limit of processes"
    exit 77
  fi
fi

report='[Z3Validator]\nReportIssues = true\n'
sdpa='[SolverEngine]\nSDPSolver = SDPA\n'

run none "$report"
if [ "$status" != 0 ] || ! grep -q "^\[ II \] Z3Validator: found violated constraint" "$dir/err"; then
  fail "no limit" "no point found by Z3"
fi

run 1 "$report"
expect_refused "1 process" "a Z3 check" processes

# SDPA's first solve comes before any check.
run 1 "$report$sdpa"
expect_refused "1 process, SDPA" "the SDP solver SDPA" threads

if [ "${#as_user[@]}" -gt 0 ]; then
  run 2 "$report"
  expect_refused "2 processes" "a Z3 check" threads
  # SDPA's threads, one at a time, fit, and the check's thread does not.
  # A thread that has just ended still counts until the kernel is done with
  # it: SDPA asks again for a while, but on a loaded machine the one before
  # may count longer than that, and the run then ends for SDPA's thread.
  # Either end is right; which one comes is the machine's timing.
  run 2 "$report$sdpa"
  expect_refused "2 processes, SDPA" "a Z3 check|the SDP solver SDPA" threads
else
  echo "not run: the cases of a second task, which take root"
fi
exit $failed
