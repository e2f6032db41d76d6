#!/usr/bin/env bash
# Soaks the real program: its window under Xvfb inside a private test network, for a given time,
# under a steady flood of random datagrams of random sizes from several IPv4 and IPv6 senders
# beside a steady stream of genuine replies, with Search pressed now and then. At the end it
# checks that the program is alive and answering, that its resident memory after the warm-up
# stayed within 5 % of its level at the warm-up and under the list's bound, that it read every
# datagram the kernel did not drop (the kernel's own counters), and that Exit ends it with
# status 0. Not part of the test suite: it runs for minutes.
#   scripts/soak.sh [MINUTES] [BUILD_DIR]     (defaults: 10, build/test)
# BUILD_DIR must hold app/netlocus and tools/netlocus-devsim. Needs root (network namespaces).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
build=$(cd "${2:-$root/build/test}" && pwd)
for program in app/netlocus tools/netlocus-devsim; do
    [ -x "$build/$program" ] || {
        echo "soak.sh: no $build/$program; build it first" >&2
        exit 1
    }
done
export NETLOCUS_E2E_PROGRAM="$build/app/netlocus" NETLOCUS_E2E_DEVSIM="$build/tools/netlocus-devsim"
export PYTHONDONTWRITEBYTECODE=1
exec "$root/tests/netns/netns-run.sh" --topology=lan \
    /usr/bin/python3 "$root/scripts/lib/soak.py" "$minutes"
