#!/usr/bin/env bash
# Fuzzes one target with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer:
#
#   scripts/fuzz.sh TARGET [SECONDS] [LIBFUZZER OPTIONS...]
#
# TARGET is hal, ini or command_line; SECONDS defaults to 60. Needs clang and
# its runtime (Debian: clang, libclang-rt-dev). Builds into ./build-fuzz,
# starts from the committed corpus tests/fuzz/corpus/TARGET and keeps what it
# finds in build-fuzz/corpus/TARGET; crash inputs land in
# build-fuzz/crashes/TARGET. See the README for bringing findings home.
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:?usage: $0 hal|ini|command_line [SECONDS] [LIBFUZZER OPTIONS...]}"
seconds="${2:-60}"
shift $(( $# < 2 ? $# : 2 ))
case "$target" in
  hal|ini|command_line) ;;
  *) echo "fuzz: unknown target $target (hal, ini, command_line)" >&2; exit 2 ;;
esac
command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed" >&2; exit 1; }

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="$flags" -DCMAKE_CXX_FLAGS_DEBUG="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS_DEBUG="-fsanitize=address,undefined" >/dev/null
fi
cmake --build build-fuzz -j"${JOBS:-2}" --target "fuzz_$target"

corpus="build-fuzz/corpus/$target"
crashes="build-fuzz/crashes/$target"
mkdir -p "$corpus" "$crashes"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Inputs up to 10 kB, so that what it finds may join the committed corpus.
exec "build-fuzz/tests/fuzz/fuzz_$target" "$corpus" "tests/fuzz/corpus/$target" \
  -dict="tests/fuzz/dict/$target.dict" -max_len=10000 -timeout=10 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -artifact_prefix="$crashes/" -print_final_stats=1 "$@"
