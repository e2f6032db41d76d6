#!/usr/bin/env bash
# Regenerates docs/screenshot-ru.png and docs/screenshot-zh.png: the window as a Russian and a
# Chinese user sees it, under Xvfb with a window manager, with its list showing two devices. The
# program broadcasts as soon as its window exists, so every run happens inside a private test
# network (tests/netns/netns-run.sh); when the device simulator has been built, two simulated
# devices answer from that network.
#   scripts/language-screenshots.sh [BUILD_DIR]    (default: build/, as scripts/build.sh makes it)
# Needs root (network namespaces).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
me=language-screenshots.sh
. "$root/scripts/lib/common.sh"

if [ -z "${NETLOCUS_TEST_NETNS_HOST:-}" ]; then
    build=$(cd "${1:-$root/build}" && pwd)
    requireTools Xvfb openbox xdotool xprop import compare
    [ -x "$build/app/netlocus" ] || {
        echo "language-screenshots.sh: no program at $build/app/netlocus; build it first" >&2
        exit 1
    }
    exec "$root/tests/netns/netns-run.sh" --topology=lan "$0" "$build"
fi

# From here on: inside the host namespace of a private test network.
build=$1
work=$(mktemp -d)
. "$root/scripts/lib/xsession.sh"
startXSession

# The devices: a KNX server that answers the probes, and a voice-control device that speaks up
# once the window is there (one simulator holds the discovery port of the device side).
devsim="$build/tools/netlocus-devsim"
[ -x "$devsim" ] && [ -n "${NETLOCUS_TEST_NETNS_DEVICE:-}" ] || devsim=""
inDevice() { ip netns exec "$NETLOCUS_TEST_NETNS_DEVICE" "$@"; }
if [ -n "$devsim" ]; then
    inDevice "$devsim" --kind knx --detail "2.1" --bind 192.0.2.3 >"$work/devsim.log" 2>&1 &
    pids+=($!)
fi
mkdir -m 700 "$work/runtime"

managed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }

# Sets `window` to the shown window of process $1 that is titled Netlocus.
findWindow() {
    window=$(xdotool search --all --onlyvisible --pid "$1" --name '^Netlocus$' 2>/dev/null | head -n1)
    [ -n "$window" ]
}

# screenshot LOCALE OUTPUT: the window for a user whose locale is LOCALE, saved as OUTPUT.
screenshot() {
    local locale=$1 output=$2 program window
    env -u LC_ALL -u LC_TIME -u LANGUAGE -u LC_MESSAGES LANG="$locale" \
        XDG_RUNTIME_DIR="$work/runtime" "$build/app/netlocus" >"$work/netlocus.log" 2>&1 &
    program=$!
    pids+=("$program")
    waitFor findWindow "$program" || {
        echo "language-screenshots.sh: the window did not appear ($locale)" >&2
        xwininfo -root -tree | grep -i netlocus >&2 || true
        kill -0 "$program" && echo "(program still running)" >&2
        cat "$work/netlocus.log" >&2
        exit 1
    }
    waitFor managed "$window"
    if [ -n "$devsim" ]; then
        inDevice "$devsim" --flood "$NETLOCUS_TEST_HOST_IPV4:2198" --bind 192.0.2.4 \
            --kind voice --detail "1.4" >>"$work/devsim.log" 2>&1
    fi
    # The window's own area; the frame around it is the window manager's.
    waitFor captureSettled "$window"
    mkdir -p "$(dirname "$output")"
    mv "$work/capture.png" "$output"
    kill "$program"
    wait "$program" 2>/dev/null || true
    echo "language-screenshots.sh: wrote $output"
}

screenshot ru_RU.UTF-8 "$root/docs/screenshot-ru.png"
screenshot zh_CN.UTF-8 "$root/docs/screenshot-zh.png"
