#!/usr/bin/env bash
# Fuzzes the reply path for a bounded time with libFuzzer, AddressSanitizer and UBSan, starting
# from a copy of the saved inputs (tests/fuzz/corpus and tests/fuzz/regressions). Any crash, leak
# or broken invariant fails the run; the input that caused it is left in build/fuzz/artifacts/.
#   scripts/fuzz.sh [SECONDS]        (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build/fuzz"
saved="$root/tests/fuzz"

# The discovery library is instrumented for coverage too, or the fuzzer would fly blind inside it.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNETLOCUS_SANITIZE=address -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DNETLOCUS_FUZZER=ON -DNETLOCUS_BUILD_UI=OFF -DNETLOCUS_BUILD_BENCH=OFF -DNETLOCUS_WERROR=ON \
    >/dev/null
cmake --build "$build" --target reply_fuzzer

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$saved"/corpus/* "$corpus"/
find "$saved/regressions" -maxdepth 1 -type f ! -name '.*' -exec cp {} "$corpus"/ \;
mkdir -p "$build/artifacts"

echo "fuzz.sh: fuzzing the reply path for ${seconds} s"
if ! "$build/tests/fuzz/reply_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -dict="$saved/reply.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
    "$corpus"; then
    echo "fuzz.sh: the fuzzer found a failing input (see above): build/fuzz/artifacts/" >&2
    echo "fuzz.sh: once fixed, keep it as a regression: cp build/fuzz/artifacts/<crash-file>" \
        "tests/fuzz/regressions/<what-it-shows>" >&2
    exit 1
fi
