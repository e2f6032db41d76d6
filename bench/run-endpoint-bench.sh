#!/usr/bin/env bash
# Builds and runs the end-to-end endpoint benchmark inside a private test network (it binds the
# discovery port and floods the host namespace, so it never runs outside one).
#   bench/run-endpoint-bench.sh [BUILD_DIR] [BURST...]     (default bursts: 1000 10000 100000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
[ $# -gt 0 ] && shift
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target bench_endpoint netlocus-devsim
echo "net.core.rmem_max = $(cat /proc/sys/net/core/rmem_max), net.core.rmem_default = $(cat /proc/sys/net/core/rmem_default), $(nproc) CPUs"
exec "$root/tests/netns/netns-run.sh" --topology=lan "$build/bench/bench_endpoint" "$@"
