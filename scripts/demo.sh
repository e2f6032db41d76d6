#!/usr/bin/env bash
# Shows Netlocus at work without any device of your own: builds it, makes a private network of
# two network namespaces (tests/netns/netns-run.sh), starts simulated KNX Hubline Servers and
# Orvel-Speakline devices on it (netlocus-devsim) and runs the program inside it. Nothing it sends
# reaches your network, and the network is gone when the demo ends.
#   scripts/demo.sh [--screenshot PATH]
# On an X display ($DISPLAY) the window opens there: the devices appear within a second; press
# Exit to end. Without a display, or with --screenshot, the program runs on a private X server
# and the demo writes a picture of its window (default docs/demo.png), then ends.
# Needs root (for the namespaces; missing Debian packages are installed first).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
me=demo.sh
. "$root/scripts/lib/common.sh"
build=${NETLOCUS_BUILD_DIR:-"$root/build/run"}

screenshot=""
while [ $# -gt 0 ]; do
    case "$1" in
    --screenshot) screenshot=${2:?"--screenshot needs a path"}; shift 2 ;;
    --screenshot=*) screenshot=${1#*=}; shift ;;
    -h | --help) showHelp "$0"; exit 0 ;;
    *) echo "demo.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
    esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "demo.sh: needs root to make the private network (network namespaces)" >&2
    exit 2
fi

# Inside the namespace an X client reaches a local display only through its socket file
# /tmp/.X11-unix/XN (the abstract socket beside it belongs to the machine's own network
# namespace); a display reached over TCP, such as an ssh-forwarded one, stays out of reach.
mode=()
if [ -z "$screenshot" ] && [ -n "${DISPLAY:-}" ]; then
    number=${DISPLAY#unix}
    number=${number#:}
    number=${number%%.*}
    if [[ "$DISPLAY" =~ ^(unix)?:[0-9]+(\.[0-9]+)?$ ]] && [ -S "/tmp/.X11-unix/X$number" ]; then
        mode=(--display "$DISPLAY")
    else
        echo "demo.sh: display '$DISPLAY' has no local socket file; running without it" >&2
    fi
fi
if [ ${#mode[@]} -eq 0 ]; then
    screenshot=${screenshot:-"$root/docs/demo.png"}
    mkdir -p "$(dirname "$screenshot")"
    mode=(--screenshot "$(cd "$(dirname "$screenshot")" && pwd)/$(basename "$screenshot")")
fi

"$root/scripts/build.sh" "$build" -DBUILD_TESTING=OFF -DNETLOCUS_BUILD_BENCH=OFF
export NETLOCUS_E2E_PROGRAM="$build/app/netlocus"
export NETLOCUS_E2E_DEVSIM="$build/tools/netlocus-devsim"
export PYTHONDONTWRITEBYTECODE=1
exec "$root/tests/netns/netns-run.sh" /usr/bin/python3 "$root/tests/e2e/demo.py" "${mode[@]}"
