#!/usr/bin/env bash
# Builds Netlocus under the sanitizers and runs the test suite in each build: AddressSanitizer with
# UndefinedBehaviorSanitizer (and LeakSanitizer, which ASan runs at exit), then ThreadSanitizer,
# each in a build directory of its own. Needs root, like scripts/test.sh (the network tests build
# private network namespaces).
#   scripts/sanitize.sh [address|thread ...]        (default: address thread)
# Environment:
#   NETLOCUS_SANITIZE_BUILD   prefix of the build directories (default: build/sanitize), which
#                             get "-asan" and "-tsan" appended
#   NETLOCUS_SANITIZE_UI=OFF  builds and tests only the Qt-free discovery core
#
# The builds use -O1 with assertions on: fast enough for the 2-core CI, slow enough that the
# sanitizers keep their stack traces. Their debug information is line tables only (-g1): a
# sanitizer's report needs no more to name each frame's function, file and line, and the rest
# would be a fifth of the builds' time. Left out there: the benchmarks (figures measured under a
# sanitizer mean nothing; NETLOCUS_BUILD_BENCH=OFF) and the packaging tests, packaging_* (they
# check the install tree's files with the validators, which a sanitizer does not change). The options the sanitizer runtimes get
# come from each test's ctest environment (netlocus_sanitizer_environment in tests/CMakeLists.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${NETLOCUS_SANITIZE_BUILD:-"$root/build/sanitize"}
ui=${NETLOCUS_SANITIZE_UI:-ON}
jobs=$(nproc)

sanitizers=("$@")
[ ${#sanitizers[@]} -eq 0 ] && sanitizers=(address thread)

me=sanitize.sh
. "$root/scripts/lib/common.sh"

run_one() {
    local sanitizer=$1 build
    case "$sanitizer" in
    address) build="$prefix-asan" ;;
    thread) build="$prefix-tsan" ;;
    *)
        echo "sanitize.sh: unknown sanitizer '$sanitizer' (address or thread)" >&2
        exit 2
        ;;
    esac

    stage "configure and build ($sanitizer)"
    cmake -S "$root" -B "$build" -G Ninja \
        -DNETLOCUS_SANITIZE="$sanitizer" \
        -DNETLOCUS_BUILD_UI="$ui" \
        -DNETLOCUS_BUILD_BENCH=OFF \
        -DNETLOCUS_CHECK_HEADERS=OFF \
        -DNETLOCUS_WERROR=ON \
        -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
    cmake --build "$build" --parallel "$jobs"

    stage "test ($sanitizer)"
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --exclude-regex "^packaging_"
}

"$root/scripts/setup-deps.sh"
for sanitizer in "${sanitizers[@]}"; do
    run_one "$sanitizer"
done
