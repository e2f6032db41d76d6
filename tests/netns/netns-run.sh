#!/usr/bin/env bash
# Runs one command inside a private test network and removes that network afterwards, whatever
# happens. Nothing the command sends can leave it: the network is fresh network namespaces,
# "host" (where Netlocus runs) and one or two "device" namespaces (where simulated devices
# answer), joined by veth pairs, with no link to the machine's own network.
#
#   netns-run.sh [--topology=TOPOLOGY] COMMAND [ARG...]
#
# TOPOLOGY
#   lan          (default) host nlveth0 192.0.2.1/24 and 2001:db8::1/64, device 192.0.2.2-9/24
#                and 2001:db8::2-9/64; each side has a default route over the veth, which Linux
#                needs to route a send to 255.255.255.255.
#   no-route     as lan, but without any route beyond the directly connected subnets.
#   loopback     the host namespace holds only its loopback interface; no device namespace.
#   two-lans     as lan (default route by nlveth0), and a second LAN: host nlveth1
#                198.51.100.1/24 and 2001:db8:2::1/64, second device namespace 198.51.100.2-9/24
#                and 2001:db8:2::2-9/64, connected routes only.
#   vpn          as no-route, and a tun device nltun0 (10.8.0.2/24, no process reading it) that
#                holds the host's default route, as a full-tunnel VPN does.
#   same-subnet  two separate links with one subnet: host nlveth0 192.0.2.1/24 to the device
#                namespace (192.0.2.2-9), host nlveth1 192.0.2.101/24 to the second device
#                namespace (192.0.2.102-109/24); default route by nlveth0.
#   dual-homed   one device LAN reached over two host interfaces, as by Wi-Fi and cable: host
#                nlveth0 192.0.2.1/24 (default route) and nlveth1 192.0.2.11/24, both bridged
#                in the device namespace, whose devices are 192.0.2.2-9/24 on that bridge.
#   refused      as lan, and the host namespace's packet filter drops every datagram it sends to
#                UDP port 2198 (Linux then fails the send with EPERM).
#   cable        a laptop cabled straight into a factory-new device: host nlveth0 up with a
#                carrier but without an IPv4 address; the device namespace's device at
#                169.254.10.20/16, and no route anywhere.
#   cable-lan    as lan, and besides it the cable: host nlveth1 up with a carrier but without an
#                IPv4 address, into the second device namespace, whose device is 169.254.10.20/16.
#
# In every topology with two host interfaces, the host answers ARP for an address only on the
# interface that holds it and filters no reply by its reverse path, as one wants of a host on two
# links of one subnet.
#
# COMMAND runs in the host namespace, with these variables set:
#   NETLOCUS_TEST_TOPOLOGY       the topology's name
#   NETLOCUS_TEST_NETNS_HOST     name of the host namespace (also /run/netns/<name>)
#   NETLOCUS_TEST_INTERFACES     every interface of the host namespace, separated by blanks
#   NETLOCUS_TEST_NETNS_DEVICE   name of the device namespace (empty for "loopback")
#   NETLOCUS_TEST_HOST_INTERFACE the host's interface into it (nlveth0)
#   NETLOCUS_TEST_HOST_IPV4 / NETLOCUS_TEST_HOST_IPV6      the host's addresses on it (empty: cable)
#   NETLOCUS_TEST_DEVICE_IPV4 / NETLOCUS_TEST_DEVICE_IPV6  the device side's first addresses
# and for the second link (empty where the topology has none):
#   NETLOCUS_TEST_NETNS_DEVICE2  name of the second device namespace (empty for dual-homed,
#                                whose second link leads into the first)
#   NETLOCUS_TEST_HOST2_INTERFACE, NETLOCUS_TEST_HOST2_IPV4, NETLOCUS_TEST_HOST2_IPV6,
#   NETLOCUS_TEST_DEVICE2_IPV4, NETLOCUS_TEST_DEVICE2_IPV6  as for the first
# A test enters a device namespace with "ip netns exec" or setns(2) on /run/netns/<name>.
# Needs root. The exit status is COMMAND's.
set -euo pipefail

topology=lan
case "${1:-}" in
--topology=*) topology=${1#--topology=}; shift ;;
esac
topologies="lan, no-route, loopback, two-lans, vpn, same-subnet, dual-homed, refused, cable or cable-lan"
case "$topology" in
lan | no-route | loopback | two-lans | vpn | same-subnet | dual-homed | refused | cable | cable-lan) ;;
*)
    echo "netns-run.sh: unknown topology '$topology' ($topologies)" >&2
    exit 2
    ;;
esac
if [ $# -eq 0 ]; then
    echo "usage: netns-run.sh [--topology=TOPOLOGY] COMMAND [ARG...]; TOPOLOGY: $topologies" >&2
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
device2=""
cleanup() {
    local ns pids
    for ns in "$host" ${device:+"$device"} ${device2:+"$device2"}; do
        # End whatever a test left running inside, then drop the namespace.
        pids=$(ip netns pids "$ns" 2>/dev/null || true)
        [ -n "$pids" ] && kill -KILL $pids 2>/dev/null || true
        ip netns delete "$ns" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Sets an IPv4 interface setting of the host namespace: "host_conf DEVICE NAME VALUE".
host_conf() {
    ip netns exec "$host" sh -c "echo $3 > /proc/sys/net/ipv4/conf/$1/$2"
}

# A veth pair named NAME on both sides, from the host into a device namespace.
link_to() { # NAME DEVICE_NAMESPACE
    ip link add name "$1" netns "$host" type veth peer name "$1" netns "$2"
    ip -n "$host" link set "$1" up
    ip -n "$2" link set "$1" up
}

# A device namespace with loopback up.
new_device_namespace() { # NAME
    ip netns add "$1"
    ip -n "$1" link set lo up
}

# Device addresses PREFIX.FIRST .. PREFIX.LAST/24 (and PREFIX6::FIRST.. when given) on a link.
device_addresses() { # NAMESPACE LINK PREFIX FIRST LAST [PREFIX6]
    local i
    for i in $(seq "$4" "$5"); do
        ip -n "$1" addr add "$3.$i/24" dev "$2"
        [ -n "${6:-}" ] && ip -n "$1" addr add "$6::$i/64" dev "$2" nodad
    done
    return 0
}

ip netns add "$host"
ip -n "$host" link set lo up
interfaces="lo"
host_ipv4=192.0.2.1 host_ipv6=2001:db8::1 device_ipv4=192.0.2.2 device_ipv6=2001:db8::2
host2_ipv4="" host2_ipv6="" device2_ipv4="" device2_ipv6="" host2_interface=""

# A factory-new device waits at a link-local address.
cable_device=169.254.10.20
if [ "$topology" = cable ]; then
    device="nld-$tag"
    new_device_namespace "$device"
    link_to nlveth0 "$device"
    interfaces="$interfaces nlveth0"
    ip -n "$device" addr add "$cable_device/16" dev nlveth0
    host_ipv4="" host_ipv6="" device_ipv4=$cable_device device_ipv6=""
elif [ "$topology" != loopback ]; then
    device="nld-$tag"
    new_device_namespace "$device"
    link_to nlveth0 "$device"
    interfaces="$interfaces nlveth0"
    ip -n "$host" addr add 192.0.2.1/24 dev nlveth0
    ip -n "$host" addr add 2001:db8::1/64 dev nlveth0 nodad
    if [ "$topology" = dual-homed ]; then
        # Both host links end in one bridge: one LAN.
        ip -n "$device" link add name nlbr0 type bridge stp_state 0 forward_delay 0
        ip -n "$device" link set nlveth0 master nlbr0
        ip -n "$device" link set nlbr0 up
        device_addresses "$device" nlbr0 192.0.2 2 9 2001:db8
    else
        device_addresses "$device" nlveth0 192.0.2 2 9 2001:db8
    fi
    case "$topology" in lan | two-lans | same-subnet | dual-homed | refused | cable-lan)
        ip -n "$host" route add default via 192.0.2.2 dev nlveth0
        ;;
    esac
    case "$topology" in lan | refused | cable-lan)
        ip -n "$device" route add default via 192.0.2.1 dev nlveth0
        ;;
    esac
fi

case "$topology" in two-lans | same-subnet | dual-homed)
    host_conf all rp_filter 0
    host_conf all arp_ignore 1
    host_conf all arp_announce 2
    host_conf nlveth0 rp_filter 0
    host2_interface=nlveth1
    interfaces="$interfaces nlveth1"
    if [ "$topology" = dual-homed ]; then
        link_to nlveth1 "$device"
        ip -n "$device" link set nlveth1 master nlbr0
        host2_ipv4=192.0.2.11
        ip -n "$host" addr add "$host2_ipv4/24" dev nlveth1
    else
        device2="nld2-$tag"
        new_device_namespace "$device2"
        link_to nlveth1 "$device2"
        if [ "$topology" = two-lans ]; then
            host2_ipv4=198.51.100.1 host2_ipv6=2001:db8:2::1
            device2_ipv4=198.51.100.2 device2_ipv6=2001:db8:2::2
            device_addresses "$device2" nlveth1 198.51.100 2 9 2001:db8:2
        else
            host2_ipv4=192.0.2.101 host2_ipv6=2001:db8::101
            device2_ipv4=192.0.2.102 device2_ipv6=2001:db8::102
            device_addresses "$device2" nlveth1 192.0.2 102 109
            ip -n "$device2" addr add 2001:db8::102/64 dev nlveth1 nodad
        fi
        ip -n "$host" addr add "$host2_ipv4/24" dev nlveth1
        ip -n "$host" addr add "$host2_ipv6/64" dev nlveth1 nodad
    fi
    host_conf nlveth1 rp_filter 0
    ;;
refused)
    ip netns exec "$host" nft -f - <<'RULES'
table inet netlocus_test_refused {
    chain output {
        type filter hook output priority 0; policy accept;
        udp dport 2198 drop
    }
}
RULES
    ;;
cable-lan)
    device2="nld2-$tag"
    new_device_namespace "$device2"
    host2_interface=nlveth1
    interfaces="$interfaces nlveth1"
    link_to nlveth1 "$device2"
    ip -n "$device2" addr add "$cable_device/16" dev nlveth1
    device2_ipv4=$cable_device
    ;;
vpn)
    # Persistent, so that it stays without a process holding it; it has no carrier then, and
    # the kernel still routes by it.
    ip -n "$host" tuntap add dev nltun0 mode tun
    ip -n "$host" addr add 10.8.0.2/24 dev nltun0
    ip -n "$host" link set nltun0 up
    ip -n "$host" route add default dev nltun0
    interfaces="$interfaces nltun0"
    ;;
esac

export NETLOCUS_TEST_TOPOLOGY="$topology"
export NETLOCUS_TEST_NETNS_HOST="$host"
export NETLOCUS_TEST_INTERFACES="$interfaces"
export NETLOCUS_TEST_NETNS_DEVICE="$device"
export NETLOCUS_TEST_HOST_INTERFACE=nlveth0
export NETLOCUS_TEST_HOST_IPV4="$host_ipv4" NETLOCUS_TEST_HOST_IPV6="$host_ipv6"
export NETLOCUS_TEST_DEVICE_IPV4="$device_ipv4" NETLOCUS_TEST_DEVICE_IPV6="$device_ipv6"
export NETLOCUS_TEST_NETNS_DEVICE2="$device2"
export NETLOCUS_TEST_HOST2_INTERFACE="$host2_interface"
export NETLOCUS_TEST_HOST2_IPV4="$host2_ipv4" NETLOCUS_TEST_HOST2_IPV6="$host2_ipv6"
export NETLOCUS_TEST_DEVICE2_IPV4="$device2_ipv4" NETLOCUS_TEST_DEVICE2_IPV6="$device2_ipv6"
set +e
ip netns exec "$host" "$@"
status=$?
set -e
exit "$status"
