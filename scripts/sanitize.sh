#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in ./build-sanitize and runs it; any sanitizer report fails the run.
# JOBS sets the number of parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"

# -O1 keeps the build and the run quick while the sanitizers still see every
# access; -g1 gives their reports file and line at little cost.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
flags="-O1 -g1 -fno-omit-frame-pointer $sanitize"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="$flags" -DCMAKE_CXX_FLAGS_DEBUG="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS_DEBUG="$sanitize" >/dev/null
cmake --build build-sanitize -j"$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" --timeout 900
