#!/usr/bin/env bash
# Builds and runs the whole-program benchmark inside a private test network, with the window on a
# private Xvfb session (the window broadcasts its probes and the benchmark floods the host
# namespace, so it never runs outside one).
#   bench/run-program-bench.sh [BUILD_DIR] [BURSTS [PHASE...]]     (default: 5 bursts of each kind)
# PHASE is bursts, shown, hidden or held (see bench_program.cpp); with none named, all run.
# With PERF_DATA=FILE set, the run is recorded by `perf record -g` into FILE, for `perf report`:
# name one phase, as `5 hidden`, for a profile of that case alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${NETLOCUS_TEST_NETNS_HOST:-}" ]; then
    build=$(cd "${1:-$root/build}" && pwd)
    [ $# -gt 0 ] && shift
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build "$build" --target bench_program
    echo "net.core.rmem_max = $(cat /proc/sys/net/core/rmem_max), $(nproc) CPUs"
    exec "$root/tests/netns/netns-run.sh" --topology=lan "$0" "$build" "$@"
fi

# From here on: inside the host namespace of a private test network.
build=$1
shift
work=$(mktemp -d)
me=run-program-bench.sh
. "$root/scripts/lib/xsession.sh"
startXSession
profile=()
[ -n "${PERF_DATA:-}" ] && profile=(perf record -q -g -F 1999 -o "$PERF_DATA" --)
QT_QPA_PLATFORM=xcb "${profile[@]}" "$build/bench/bench_program" "$@"
