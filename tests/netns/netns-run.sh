#!/usr/bin/env bash
# Runs one command inside a private test network and removes that network afterwards, whatever
# happens. Nothing the command sends can leave it: the network is two fresh network namespaces,
# "host" (where Netlocus runs) and "device" (where simulated devices answer), joined by a veth
# pair, with no link to the machine's own network.
#
#   netns-run.sh [--topology=TOPOLOGY] COMMAND [ARG...]
#
# TOPOLOGY
#   lan        (default) host 192.0.2.1/24 and 2001:db8::1/64, device 192.0.2.2-9/24 and
#              2001:db8::2-9/64; each side has a default route over the veth, which Linux needs
#              to route a send to 255.255.255.255.
#   no-route   as lan, but without any route beyond the directly connected subnets.
#   loopback   the host namespace holds only its loopback interface; no device namespace.
#
# COMMAND runs in the host namespace, with these variables set:
#   NETLOCUS_TEST_NETNS_HOST    name of the host namespace (also /run/netns/<name>)
#   NETLOCUS_TEST_NETNS_DEVICE  name of the device namespace (empty for "loopback")
#   NETLOCUS_TEST_HOST_IPV4 / NETLOCUS_TEST_HOST_IPV6      the host's addresses
#   NETLOCUS_TEST_DEVICE_IPV4 / NETLOCUS_TEST_DEVICE_IPV6  the device side's first addresses
# A test enters the device namespace with "ip netns exec" or setns(2) on /run/netns/<name>.
# Needs root. The exit status is COMMAND's.
set -euo pipefail

topology=lan
case "${1:-}" in
--topology=*) topology=${1#--topology=}; shift ;;
esac
case "$topology" in lan | no-route | loopback) ;; *)
    echo "netns-run.sh: unknown topology '$topology' (lan, no-route or loopback)" >&2
    exit 2
    ;;
esac
if [ $# -eq 0 ]; then
    echo "usage: netns-run.sh [--topology=lan|no-route|loopback] COMMAND [ARG...]" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "netns-run.sh: needs root to create network namespaces" >&2
    exit 2
fi

# Namespace names are global on the machine: make them unique to this run.
tag="$$-$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')"
host="nlh-$tag"
device=""
cleanup() {
    local ns pids
    for ns in "$host" ${device:+"$device"}; do
        # End whatever a test left running inside, then drop the namespace.
        pids=$(ip netns pids "$ns" 2>/dev/null || true)
        [ -n "$pids" ] && kill -KILL $pids 2>/dev/null || true
        ip netns delete "$ns" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ip netns add "$host"
ip -n "$host" link set lo up

if [ "$topology" != loopback ]; then
    device="nld-$tag"
    ip netns add "$device"
    ip -n "$device" link set lo up
    ip link add name nlveth0 netns "$host" type veth peer name nlveth0 netns "$device"
    ip -n "$host" addr add 192.0.2.1/24 dev nlveth0
    ip -n "$host" addr add 2001:db8::1/64 dev nlveth0 nodad
    for i in 2 3 4 5 6 7 8 9; do
        ip -n "$device" addr add "192.0.2.$i/24" dev nlveth0
        ip -n "$device" addr add "2001:db8::$i/64" dev nlveth0 nodad
    done
    ip -n "$host" link set nlveth0 up
    ip -n "$device" link set nlveth0 up
    if [ "$topology" = lan ]; then
        ip -n "$host" route add default via 192.0.2.2 dev nlveth0
        ip -n "$device" route add default via 192.0.2.1 dev nlveth0
    fi
fi

export NETLOCUS_TEST_NETNS_HOST="$host"
export NETLOCUS_TEST_NETNS_DEVICE="$device"
export NETLOCUS_TEST_HOST_IPV4=192.0.2.1 NETLOCUS_TEST_HOST_IPV6=2001:db8::1
export NETLOCUS_TEST_DEVICE_IPV4=192.0.2.2 NETLOCUS_TEST_DEVICE_IPV6=2001:db8::2
set +e
ip netns exec "$host" "$@"
status=$?
set -e
exit "$status"
