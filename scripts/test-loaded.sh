#!/usr/bin/env bash
# Runs the ctest suite of a build while other processes keep every core busy, as on a machine that
# builds something else at the same time: the tests wait on conditions, never on the clock, so
# they must pass so too. One busy loop per core runs at the tests' own priority for the whole run
# and is ended with it. Needs root, like the suite itself (private network namespaces).
#   scripts/test-loaded.sh [BUILD_DIR] [CTEST_OPTION...]   (default: build/test, as test.sh makes it)
# The load averages before and after the run are printed beside ctest's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
me=test-loaded.sh
. "$root/scripts/lib/common.sh"
case "${1:-}" in
-h | --help) showHelp "$0"; exit 0 ;;
esac
build=${1:-"$root/build/test"}
[ $# -gt 0 ] && shift
[ -f "$build/CTestTestfile.cmake" ] || {
    echo "$me: no test suite in $build; build it first (scripts/build.sh $build)" >&2
    exit 1
}

burners=()
endBurners() {
    local pid
    for pid in "${burners[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap endBurners EXIT
for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    burners+=($!)
done

stage "ctest with $(nproc) busy loops beside it (load: $(cut -d' ' -f1-3 /proc/loadavg))"
status=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@" || status=$?
stage "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
