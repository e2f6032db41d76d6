#!/usr/bin/env bash
# Runs a command with an X server of its own, for Windows programs under Wine that need Qt's
# windows platform, and so a display, rather than its offscreen one: Xvfb without a window
# manager, named to wine-run.sh by NETLOCUS_WINE_DISPLAY. Runs inside the test network, like
# everything that starts Wine.
#
#   wine-display.sh COMMAND [ARG...]
#
# The command's exit status is passed through; the X server ends with it.
set -euo pipefail
if [ $# -eq 0 ]; then
    echo "usage: wine-display.sh COMMAND [ARG...]" >&2
    exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/netlocus-display.XXXXXX")
server=""
cleanup() {
    local status=$?
    [ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Xvfb picks a free display itself and writes its number once it accepts clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
read -r display <"$work/display" || {
    cat "$work/xvfb.log" >&2
    echo "wine-display.sh: Xvfb did not start" >&2
    exit 2
}
NETLOCUS_WINE_DISPLAY=:$display "$@"
