#!/usr/bin/env bash
# Runs korvanth under address-space limits (ulimit -v) that the test sets
# itself. With room for the linear algebra library's work buffer, 250000 KiB,
# the README's example is proven stable; under every tighter limit down to
# where the program cannot even be loaded, a run ends with a verdict or with
# a message that memory ran out, status 1: never with a crash, a library's
# own exit status or a hang (a run that is still going after 300 s, which
# only a hang reaches). So does
# every run with OpenBLAS asked for more threads (OPENBLAS_NUM_THREADS), and
# every run of a model whose checks go to Z3, in processes of their own,
# under limits where memory runs out in such a process: it ends the run as
# memory that runs out anywhere does, in words that name the check, never
# as an undecided check.
#
# usage: memory_limit.sh <path-to-korvanth> <source-dir>
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <path-to-korvanth> <source-dir>" >&2
  exit 2
fi
binary="$(realpath "$1")"
source_dir="$(realpath "$2")"

# AddressSanitizer reserves terabytes of address space for its shadow memory
# and cannot start under any such limit.
# grep reads all of nm's output: with pipefail, an early exit (-q) could fail nm
# with SIGPIPE and the pipeline with it.
if nm -D "$binary" 2>/dev/null | grep " __asan_init$" > /dev/null; then
  echo "skipped: built with AddressSanitizer"
  exit 77
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0

# Runs in $scratch, or in $workdir when that is set; with
# OPENBLAS_NUM_THREADS=$blas_threads when that is set ("unset" removes it).
run() { # <limit KiB> <model> <arguments...>
  local limit="$1" model="$2" dir="${workdir:-$scratch}"
  shift 2
  local blas=()
  case "${blas_threads:-}" in
    "") ;;
    unset) blas=(-u OPENBLAS_NUM_THREADS) ;;
    *) blas=("OPENBLAS_NUM_THREADS=$blas_threads") ;;
  esac
  (cd "$dir" && ulimit -v "$limit" \
     && exec timeout -k 5 300 env "${blas[@]}" "$binary" --hal "$model" "$@" > out 2> err < /dev/null)
  status=$?
  verdict="$(tail -n 1 "$dir/out")"
  last_error="$(tail -n 1 "$dir/err")"
  memory_message=no
  if grep -q -e "^Out of memory: " -e "^\[ EE \] The SDP library ended the run during a solve" "$dir/err"; then
    memory_message=yes
  fi
  outcome="unexpected"
  if [ "$status" = 124 ]; then
    outcome="hang"
  elif [ "$status" = 0 ] && { [ "$verdict" = "The hybrid system is stable" ] \
                              || [ "$verdict" = "The hybrid system can not be proven stable" ]; } \
       && ! grep -q -i "out of memory" "$dir/err"; then
    # Memory that ran out on the way, in a check's process say, ends the
    # run: it never leads to a verdict.
    outcome="verdict"
  elif [ "$status" = 1 ] && [ "$memory_message" = yes ]; then
    outcome="out of memory"
  elif [ "$status" = 127 ] && grep -q "error while loading shared libraries" "$dir/err"; then
    # The dynamic loader refused before any of the program ran.
    outcome="not loaded"
  fi
}

report_unexpected() { # <what was run>
  echo "--- $1: $outcome (status $status)"
  echo "--- last line of standard output: '$verdict'"
  echo "--- standard error ends:"
  tail -n 5 "${workdir:-$scratch}/err"
  failed=1
}

run 250000 "$source_dir/examples/switched_linear.hal"
if [ "$status" != 0 ] || [ "$verdict" != "The hybrid system is stable" ]; then
  echo "--- 250000 KiB, README example: status $status, last line '$verdict', last error '$last_error'"
  failed=1
fi

for limit in 250000 210000 180000 150000 100000 70000 55000 46000 42000 40000 38000 36000 34000 32000; do
  for model in examples/switched_linear.hal tests/e2e/memory_limit/linear20.hal; do
  run "$limit" "$source_dir/$model"
  echo "$limit KiB, $model: $outcome (status $status)"
  if [ "$outcome" = "not loaded" ]; then
    # Tighter limits cannot run any of the program either; below the size
    # of its own image even the kernel's exec fails, with a signal.
    break 2
  fi
  if [ "$outcome" = "unexpected" ] || [ "$outcome" = "hang" ]; then
    report_unexpected "$limit KiB, $model"
  fi
  done
done

# OpenBLAS starts the threads it is asked for before main; under a limit
# each would retry its own work buffer for ever, and the exit would wait
# for them.
for threads in unset 1 2 4 8; do
  for limit in 100000 200000 250000 300000 400000; do
    blas_threads="$threads" run "$limit" "$source_dir/examples/switched_linear.hal"
    echo "OPENBLAS_NUM_THREADS $threads, $limit KiB, README example: $outcome (status $status)"
    if [ "$outcome" != "verdict" ] && [ "$outcome" != "out of memory" ]; then
      report_unexpected "OPENBLAS_NUM_THREADS $threads, $limit KiB, README example"
    fi
  done
done

# Z3 reports every counterexample it finds here, under its own name (a
# point that the search before it finds is reported as the search's), which
# shows that the model's run makes a check process.
workdir="$scratch/z3"
mkdir -p "$workdir"
printf '[Z3Validator]\nReportIssues = true\n' > "$workdir/korvanth.ini"
z3_model="$source_dir/tests/e2e/memory_limit/scaled_jumps.hal"
# Every check here is decided well within its limits, so an undecided one,
# whatever the reason, is a check cut short, by memory say, that did not
# end the run.
undecided="Z3Validator: no decision ("
check_out_of_memory="Out of memory: a Z3 check's process could not allocate the memory it needed"
run 400000 "$z3_model"
if [ "$outcome" != "verdict" ] || ! grep -q "^\[ II \] Z3Validator: found violated constraint" "$workdir/err" \
   || grep -F "$undecided" "$workdir/err"; then
  report_unexpected "400000 KiB, Z3 model, which must reach Z3"
fi
# Here 210000 to 220000 KiB leave the run enough to reach the check and its
# process too little; up to 208000 the run itself runs out first, and up to
# 200000 OpenBLAS's buffer does not fit. Steps of 2000 hit that window
# several times, and the range leaves it room on both sides, wherever
# another build's libraries move it. The sweep must see the check's own
# out-of-memory and then verdicts; a few verdicts in a row after it show
# that the limits have passed the window, and higher ones add nothing.
seen=""
for limit in $(seq 190000 2000 300000); do
  run "$limit" "$z3_model"
  if [ "$outcome" = "out of memory" ] && [ "$last_error" = "$check_out_of_memory" ]; then
    outcome="out of memory in the check"
  fi
  echo "$limit KiB, Z3 model: $outcome (status $status)"
  seen="$seen|$outcome"
  if { [ "$outcome" != "verdict" ] && [ "$outcome" != "out of memory" ] \
       && [ "$outcome" != "out of memory in the check" ]; } \
     || grep -F "$undecided" "$workdir/err"; then
    report_unexpected "$limit KiB, Z3 model"
  fi
  case "$seen" in
    *"|out of memory in the check"*"|verdict|verdict|verdict") break ;;
  esac
done
case "$seen" in
  *"|out of memory in the check"*"|verdict"*) ;;
  *) echo "--- the limits for the Z3 model never went from memory that ran out in a check to enough: $seen"
     failed=1 ;;
esac
exit $failed
