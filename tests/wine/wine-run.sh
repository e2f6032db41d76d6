#!/usr/bin/env bash
# Runs one Windows program under Wine inside the private test network that tests/netns/netns-run.sh
# made, with a Wine prefix of its own, and removes every trace of Wine afterwards.
#
#   wine-run.sh PROGRAM.exe [ARG...]
#
# Wine makes a program's sockets inside its wineserver, in the network namespace where that server
# started. So this refuses to run anywhere but in the host namespace that netns-run.sh names
# (NETLOCUS_TEST_NETNS_HOST), starts the server there, and ends the server, with every Wine process
# of the prefix, before it returns: nothing of Wine outlives the test network.
#
# The prefix is a copy of NETLOCUS_WINE_TEMPLATE (made by wine-prefix.sh): Wine's files as hard
# links, which no Wine process writes to, and the registry, which Wine rewrites, as real copies.
# Standard input, output and error are the program's (a Windows program writes CRLF line ends to
# them in text mode), and so is the exit status. The environment passes through to the program.
#
# SIGINT is handed on to the program, where Wine turns it into the console's Ctrl+C: a
# CTRL_C_EVENT to its SetConsoleCtrlHandler handlers, on a thread of its own, as Windows does. (Wine
# 8 ends a program without a handler with status 0, where Windows gives STATUS_CONTROL_C_EXIT.)
# A background job of a non-interactive shell starts with SIGINT ignored, which this script then
# cannot trap: start it from a program (Python's subprocess, for one) to send it Ctrl+C.
# SIGTERM and SIGHUP end the program and the server; after a SIGKILL (ctest's end of a test that
# overruns its TIMEOUT) wine-watch.sh does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"

if [ $# -eq 0 ]; then
    echo "usage: wine-run.sh PROGRAM.exe [ARG...]" >&2
    exit 2
fi
fail() {
    echo "wine-run.sh: $*" >&2
    exit 2
}

# Inside the test network, and only there.
[ -n "${NETLOCUS_TEST_NETNS_HOST:-}" ] ||
    fail "NETLOCUS_TEST_NETNS_HOST is not set; run under tests/netns/netns-run.sh"
expected=$(stat -L -c %i "/run/netns/$NETLOCUS_TEST_NETNS_HOST" 2>/dev/null) ||
    fail "no network namespace $NETLOCUS_TEST_NETNS_HOST"
[ "$(stat -L -c %i /proc/self/ns/net)" = "$expected" ] ||
    fail "not inside the test network $NETLOCUS_TEST_NETNS_HOST"

template=${NETLOCUS_WINE_TEMPLATE:-}
[ -n "$template" ] || fail "NETLOCUS_WINE_TEMPLATE (the prefix from wine-prefix.sh) is not set"
[ "$(cat "$template/.netlocus-wine-version" 2>/dev/null)" = "$(wineStamp)" ] ||
    fail "$template is not a prefix prepared for this Wine; run tests/wine/wine-prefix.sh $template"

prefix=""
server=""
program=""
cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    [ -n "$program" ] && { kill -KILL "$program" 2>/dev/null || true; }
    if [ -n "$prefix" ]; then
        endPrefix "$prefix"
        [ -n "$server" ] && { wait "$server" 2>/dev/null || true; }
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 129' HUP

prefix=$(mktemp -d "${TMPDIR:-/tmp}/netlocus-wine.XXXXXX")/prefix
cp -al "$template" "$prefix"
for registry in "$template"/*.reg; do
    cp --remove-destination "$registry" "$prefix/"
done
# ctest ends a test that overruns its TIMEOUT with SIGKILL to its process group, which no trap
# sees; a watcher in a session of its own then ends what is left of Wine and removes the copy.
setsid -f "$here/wine-watch.sh" $$ "$prefix" </dev/null >/dev/null 2>&1

# The server, in this namespace, before any program of the prefix could start one elsewhere.
# WINEPREFIX is given to the Wine processes only: endPrefix tells them by it.
WINEPREFIX=$prefix "$NETLOCUS_WINESERVER" --foreground --persistent &
server=$!
for ((tries = 3000; ; tries--)); do
    directory=$(serverDirectory "$prefix") && [ -S "$directory/socket" ] && break
    kill -0 "$server" 2>/dev/null || fail "the wineserver did not start"
    [ "$tries" -gt 0 ] || fail "the wineserver did not open its socket within a minute"
    sleep 0.02
done

# In the background, so that the traps run while it does; stdin stated, as a background command's
# would be /dev/null otherwise. A signal on its own interrupts the wait below.
trap 'kill -INT "$program" 2>/dev/null' INT
WINEPREFIX=$prefix "$NETLOCUS_WINE" "$@" <&0 &
program=$!
status=0
while :; do
    wait "$program" && status=0 || status=$?
    # A status above 128 with the program still there is a trapped signal, not its end.
    kill -0 "$program" 2>/dev/null || break
done
program=""
exit "$status"
