#!/usr/bin/env bash
# Runs korvanth for one end-to-end case and compares its standard output,
# standard error and exit status with the case's expected_* files.
#
# usage: run_case.sh <path-to-korvanth> <case-dir>
#
# A case directory holds: args (one argument per line), optionally stdin,
# expected_stdout, expected_stderr, expected_status (missing = empty / 0), and
# any input files, which are copied into a fresh working directory. A file
# stdout_to holding "full" or "closed" sends standard output to /dev/full or
# starts the run with it closed (its expected_stdout is then empty). A file
# stdin_from holding "closed" starts the run with standard input closed
# (without it, standard input is the file stdin, or /dev/null).
# Files the run writes into that directory are checked when the case says so:
# expected_files lists the names of all of them, one per line in sorted order,
# and expected_file.<name> holds the exact content of the written file <name>.
# In the actual standard error every run of tab-indented lines right after a
# line "Call stack:" becomes a single line "<TAB>...". In expected_stderr a
# line "@@DEFAULT_DUMP@@" stands for the whole file default_dump.txt.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <path-to-korvanth> <case-dir>" >&2
  exit 2
fi

here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "$1")"
case_dir="$(realpath "$2")"
default_dump="$here/default_dump.txt"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
work="$scratch/work"
results="$scratch/results"
mkdir -p "$work" "$results"

cp -R "$case_dir/." "$work/"
rm -f "$work/args" "$work/stdin" "$work/stdin_from" "$work/stdout_to" "$work"/expected_*
inputs="$results/inputs"
(cd "$work" && find . -type f | LC_ALL=C sort) > "$inputs"

arguments=()
if [ -f "$case_dir/args" ]; then
  mapfile -t arguments < "$case_dir/args"
fi
input=/dev/null
if [ -f "$case_dir/stdin" ]; then
  input="$case_dir/stdin"
fi

stdin_from=file
if [ -f "$case_dir/stdin_from" ]; then
  stdin_from="$(tr -d '[:space:]' < "$case_dir/stdin_from")"
fi
case "$stdin_from" in
  file | closed) ;;
  *) echo "stdin_from must be closed, not $stdin_from" >&2; exit 2 ;;
esac
# Runs the program in the working directory with the case's standard input;
# the caller redirects standard output and standard error.
run_program() {
  cd "$work" || return 2
  if [ "$stdin_from" = closed ]; then
    "$binary" "${arguments[@]}" <&-
  else
    "$binary" "${arguments[@]}" < "$input"
  fi
}

stdout_to=file
if [ -f "$case_dir/stdout_to" ]; then
  stdout_to="$(tr -d '[:space:]' < "$case_dir/stdout_to")"
fi
: > "$results/stdout"
case "$stdout_to" in
  file) (run_program > "$results/stdout" 2> "$results/stderr.raw") ;;
  full) (run_program > /dev/full 2> "$results/stderr.raw") ;;
  closed) (run_program >&- 2> "$results/stderr.raw") ;;
  *) echo "stdout_to must be full or closed, not $stdout_to" >&2; exit 2 ;;
esac
status=$?

perl -0777 -pe 's/^(Call stack:\n)(?:\t[^\n]*\n)*\t[^\n]*(\n?)/$1\t...$2/mg' \
  "$results/stderr.raw" > "$results/stderr"

expected() { # <name> <target>
  if [ -f "$case_dir/$1" ]; then cp "$case_dir/$1" "$2"; else : > "$2"; fi
}
expected expected_stdout "$results/expected_stdout"
expected expected_stderr "$results/expected_stderr.raw"
DUMP_FILE="$default_dump" perl -0777 -pe '
  BEGIN { local $/; open(my $f, "<", $ENV{DUMP_FILE}) or die "cannot read $ENV{DUMP_FILE}\n"; $dump = <$f>; }
  s/^\@\@DEFAULT_DUMP\@\@(?:\n|\z)/$dump/mg' \
  "$results/expected_stderr.raw" > "$results/expected_stderr" || exit 1

expected_status=0
if [ -f "$case_dir/expected_status" ]; then
  expected_status="$(tr -d '[:space:]' < "$case_dir/expected_status")"
fi

failed=0
for stream in stdout stderr; do
  if ! cmp -s "$results/expected_$stream" "$results/$stream"; then
    echo "--- $stream differs (expected vs. actual):"
    diff -u --label "expected_$stream" --label "actual $stream" \
      "$results/expected_$stream" "$results/$stream"
    failed=1
  fi
done
if [ -f "$case_dir/expected_files" ]; then
  (cd "$work" && find . -type f | LC_ALL=C sort) | LC_ALL=C comm -13 "$inputs" - | sed 's|^\./||' > "$results/files"
  if ! cmp -s "$case_dir/expected_files" "$results/files"; then
    echo "--- written files differ (expected vs. actual):"
    diff -u --label expected_files --label "actual files" "$case_dir/expected_files" "$results/files"
    failed=1
  fi
fi
for expected_file in "$case_dir"/expected_file.*; do
  [ -e "$expected_file" ] || continue
  name="${expected_file##*/expected_file.}"
  if [ ! -f "$work/$name" ]; then
    echo "--- file $name was not written"
    failed=1
  elif ! cmp -s "$expected_file" "$work/$name"; then
    echo "--- file $name differs (expected vs. actual):"
    diff -u --label "expected_file.$name" --label "actual $name" "$expected_file" "$work/$name"
    failed=1
  fi
done
if [ "$status" != "$expected_status" ]; then
  echo "--- exit status: expected $expected_status, actual $status"
  failed=1
fi
exit $failed
