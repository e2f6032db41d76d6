# A private X session for the screenshot scripts: Xvfb with openbox on it, torn down on exit.
# Openbox draws its own buttons on every frame whatever a window asks for; here it draws the
# caption alone, as a window manager that honours the window's hints (no buttons) draws its
# frame.
# Sourced inside a test network's host namespace. The caller sets `work` (a scratch directory that
# is removed on exit) and `me` (its own name, for messages); processes it starts itself go into
# `pids` to be ended with the session, newest first.
pids=()
displayLock=""

endSession() {
    local i
    # Newest first: the clients go before the X server that they draw on.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    [ -n "$displayLock" ] && rm -f "$displayLock"
    [ -n "${KEEP_LOGS:-}" ] && cat "$work"/*.log >&2
    rm -rf "$work"
}
trap endSession EXIT

# Polls `$@` every 0.1 s until it succeeds, for at most $timeout seconds.
timeout=20
waitFor() {
    local tries=$((timeout * 10))
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# True once two captures of window $1 taken in a row are identical: it has been drawn and its
# runs have ended. Further arguments go to import (-frame takes the window manager's frame too).
# The settled capture is left in $work/capture.png.
captureSettled() {
    local window=$1 same=false
    shift
    import "$@" -window "$window" "$work/next.png" 2>/dev/null || return 1
    [ -f "$work/capture.png" ] &&
        [ "$(compare -metric AE "$work/capture.png" "$work/next.png" null: 2>&1)" = 0 ] &&
        same=true
    mv "$work/next.png" "$work/capture.png"
    $same
}

# Reserves a display number by its lock file, which every namespace shares. An X server that
# picks its own number in a fresh network namespace finds the abstract socket of :0 free, takes
# :0 and replaces the socket file of the machine's own server.
# Runs in a subshell (its number is read from its output), so the caller records the lock.
reserveDisplay() {
    local number
    for _ in $(seq 100); do
        number=$((100 + RANDOM % 900))
        [ -e "/tmp/.X11-unix/X$number" ] && continue
        if (set -o noclobber && printf '%10d\n' $$ >"/tmp/.X$number-lock") 2>/dev/null; then
            echo "$number"
            return 0
        fi
    done
    echo "$me: found no free X display number" >&2
    return 1
}

# Starts Xvfb and openbox and exports DISPLAY once the window manager can manage windows.
startXSession() {
    local number
    number=$(reserveDisplay) || exit 1
    displayLock="/tmp/.X$number-lock"
    Xvfb ":$number" -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" \
        2>"$work/xvfb.log" &
    pids+=($!)
    waitFor test -s "$work/display" || {
        echo "$me: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    }
    export DISPLAY=":$(cat "$work/display")"
    sed 's|<titleLayout>[A-Za-z]*</titleLayout>|<titleLayout>L</titleLayout>|' \
        /etc/xdg/openbox/rc.xml >"$work/openbox.xml"
    openbox --sm-disable --config-file "$work/openbox.xml" >"$work/openbox.log" 2>&1 &
    pids+=($!)
    # Openbox names itself on the root window early in its start and drops a window that maps
    # before it has finished; the work area is among the last things it sets.
    wmReady() { xprop -root _NET_WORKAREA 2>/dev/null | grep -q =; }
    waitFor wmReady || {
        echo "$me: openbox did not start" >&2
        exit 1
    }
}
