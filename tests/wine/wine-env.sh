# The Wine that the Windows tests run: Debian's wine64 loader itself (the wine wrapper would look
# for a 32-bit Wine first), 64-bit only, quiet, with no desktop integration. Sourced by the
# scripts beside it.
export NETLOCUS_WINE=${NETLOCUS_WINE:-/usr/lib/wine/wine64}
export NETLOCUS_WINESERVER=${NETLOCUS_WINESERVER:-/usr/lib/wine/wineserver}
export WINESERVER=$NETLOCUS_WINESERVER
export WINEARCH=win64
export WINEDEBUG=-all
# No menu entries or file associations from a prefix, no Mono or Gecko installer dialogs, and no
# display unless a test names one: NETLOCUS_WINE_DISPLAY, the test's own X server (for the window's
# end-to-end tests). Console programs and the offscreen window tests run without.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
unset WAYLAND_DISPLAY
if [ -n "${NETLOCUS_WINE_DISPLAY:-}" ]; then
    export DISPLAY=$NETLOCUS_WINE_DISPLAY
else
    unset DISPLAY
fi

# What a prepared prefix must match: the Wine that made it, the date of Wine's setup file, which
# Wine compares at each start to decide whether the prefix needs updating first, and the script
# that prepared it.
wineStamp() {
    local script
    script=$(sha256sum "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh" | cut -c1-12)
    echo "$("$NETLOCUS_WINE" --version) $(stat -c %Y /usr/share/wine/wine.inf) $script"
}

# The directory of a prefix's server, where it listens on "socket": Debian's Wine names a
# directory under /tmp in the prefix (other prefixes may share it), Wine's own sources use
# /tmp/.wine-UID; the server's own directory in there is named by the prefix's device and inode.
serverDirectory() { # PREFIX
    local shared
    shared=$(cat "$1/wineserver" 2>/dev/null) || shared=".wine-$(id -u)"
    printf '/tmp/%s/server-%s-%x' "$shared" "$(stat -c %D "$1")" "$(stat -c %i "$1")"
}

# Removes what the ended server of PREFIX left under /tmp, and the shared directory once empty.
removeServerDirectory() { # PREFIX
    local directory
    directory=$(serverDirectory "$1") || return 0
    rm -rf "$directory"
    rmdir "$(dirname "$directory")" 2>/dev/null || true
}

# Ends every Wine process of PREFIX (a copy that wine-run.sh made) and its server, and removes the
# copy with what the server left under /tmp. The server ends its processes itself; any that
# outlived a killed server are found by the prefix in their environment.
endPrefix() { # PREFIX
    local prefix=$1 pid
    WINEPREFIX=$prefix "$NETLOCUS_WINESERVER" -k 2>/dev/null || true
    WINEPREFIX=$prefix "$NETLOCUS_WINESERVER" -w 2>/dev/null || true
    for pid in $(grep -lzx "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null |
        cut -d/ -f3); do
        kill -KILL "$pid" 2>/dev/null || true
    done
    removeServerDirectory "$prefix"
    rm -rf "$(dirname "$prefix")"
}
