#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the window under Xvfb with a window manager, listing simulated
# devices, the second entry selected from the keyboard and the fourth highlighted under the
# pointer. The program broadcasts as soon as its window exists, so the run happens inside a
# private test network (tests/netns/netns-run.sh), where netlocus-devsim answers as the devices.
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT]   (defaults: build/, docs/screenshot.png)
# BUILD_DIR must hold app/netlocus and tools/netlocus-devsim. Needs root (network namespaces).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
me=screenshot.sh
. "$root/scripts/lib/common.sh"

if [ -z "${NETLOCUS_TEST_NETNS_HOST:-}" ]; then
    build=$(cd "${1:-$root/build}" && pwd)
    output=${2:-$root/docs/screenshot.png}
    mkdir -p "$(dirname "$output")"
    output="$(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
    requireTools Xvfb openbox xdotool xprop import compare
    for program in app/netlocus tools/netlocus-devsim; do
        [ -x "$build/$program" ] || {
            echo "screenshot.sh: no $build/$program; build it first" >&2
            exit 1
        }
    done
    exec "$root/tests/netns/netns-run.sh" --topology=lan "$0" "$build" "$output"
fi

# From here on: inside the host namespace of a private test network.
build=$1
output=$2
work=$(mktemp -d)
. "$root/scripts/lib/xsession.sh"
startXSession

# KNX servers answer the probe from three addresses of the device side; once the window lists
# them, two voice-control devices answer as well (one simulator holds the port, so these send
# their replies unasked).
device() { ip netns exec "$NETLOCUS_TEST_NETNS_DEVICE" "$build/tools/netlocus-devsim" "$@"; }
device --kind knx --detail "2.1" --bind 192.0.2.3 --bind 192.0.2.4 --bind 192.0.2.5 \
    >"$work/devsim.log" 2>&1 &
pids+=($!)
sleep 0.5

LC_ALL=C.UTF-8 LANG=C.UTF-8 "$build/app/netlocus" >"$work/netlocus.log" 2>&1 &
program=$!
pids+=("$program")
window=$(timeout "$timeout" xdotool search --sync --onlyvisible --name '^Netlocus$' | head -n1)
[ -n "$window" ] || {
    echo "screenshot.sh: the window did not appear" >&2
    cat "$work/netlocus.log" >&2
    exit 1
}
device --flood "$NETLOCUS_TEST_HOST_IPV4:2198" --kind voice --detail "Kitchen" \
    --bind 192.0.2.6 >>"$work/devsim.log" 2>&1
device --flood "$NETLOCUS_TEST_HOST_IPV4:2198" --kind voice \
    --bind 192.0.2.7 >>"$work/devsim.log" 2>&1

# Shift+Tab from the freshly opened window goes straight to the list (the focus order is Search,
# Exit, list), so both buttons keep their white captions; Down twice selects the second entry. The
# pointer then rests on the fourth entry: rows are 19 px from y 34 of the client area (33 for
# Search, 1 for the frame).
xdotool windowactivate --sync "$window"
xdotool key --delay 100 shift+Tab Down Down
xdotool mousemove --window "$window" 60 $((34 + 3 * 19 + 9))
# With its frame, which openbox draws with the caption alone (see xsession.sh): the title bar as a
# window manager that honours the window's hints draws it, without buttons.
waitFor captureSettled "$window" -frame || {
    echo "screenshot.sh: the window did not settle" >&2
    exit 1
}
mv "$work/capture.png" "$output"
echo "screenshot.sh: wrote $output"
