# The Wine that the Windows tests run: Debian's wine64 loader itself (the wine wrapper would look
# for a 32-bit Wine first), 64-bit only, quiet, with no desktop integration. Sourced by the
# scripts beside it.
export NETLOCUS_WINE=${NETLOCUS_WINE:-/usr/lib/wine/wine64}
export NETLOCUS_WINESERVER=${NETLOCUS_WINESERVER:-/usr/lib/wine/wineserver}
export WINESERVER=$NETLOCUS_WINESERVER
export WINEARCH=win64
export WINEDEBUG=-all
# No menu entries or file associations from a prefix, no Mono or Gecko installer dialogs, and no
# display: the tests run console programs only.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
unset DISPLAY WAYLAND_DISPLAY

# What a prepared prefix must match: the Wine that made it and the date of Wine's setup file,
# which Wine compares at each start to decide whether the prefix needs updating first.
wineStamp() {
    echo "$("$NETLOCUS_WINE" --version) $(stat -c %Y /usr/share/wine/wine.inf)"
}
