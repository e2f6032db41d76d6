#!/usr/bin/env bash
# Prepares the Wine prefix that every Windows test run copies (tests/wine/wine-run.sh), once per
# build tree: a fresh prefix takes seconds to make, a copy a fraction of that.
#
#   wine-prefix.sh TEMPLATE_DIR
#
# Does nothing when TEMPLATE_DIR was made by the Wine installed now. Wine's first start
# (wineboot) runs inside a network namespace of its own with no interface but a loopback that is
# down, so nothing of Wine ever runs in the machine's own network; its wineserver ends before the
# namespace does. Needs root (for the namespace).
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: wine-prefix.sh TEMPLATE_DIR" >&2
    exit 2
fi
template=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"

version=$(wineStamp)
stamp="$template/.netlocus-wine-version"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "wine-prefix.sh: needs root to make a network namespace for wineboot" >&2
    exit 2
fi

# Made beside the template and moved into place when complete, so that an interrupted run leaves
# no half-made prefix behind for the tests to copy.
parent=$(dirname "$template")
mkdir -p "$parent"
work=$(mktemp -d "$parent/.wine-template.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$(date +%s%N)
# What the window needs beside Wine's defaults. Windows' own fonts are not on this machine: Wine
# names Debian's faces after them (Arial; Tahoma, Wine's message font; the Chinese faces that Qt
# falls back on), and gets its own Marlett, which draws the title bar's buttons, in the prefix's
# font folder, the one place it looks for it. Wine's own Tahoma is left out: drawn through
# DirectWrite, as Qt draws, its embedded bitmaps cut off "[", "]" and ")" at the message font's
# size, and a replacement applies only to a face that is not installed.
cat >"$work/window.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Tahoma"="Liberation Sans"
"Microsoft YaHei"="Noto Sans CJK SC"
"Microsoft YaHei UI"="Noto Sans CJK SC"
"SimSun"="Noto Sans CJK SC"
REG
WINEPREFIX="$work/prefix" unshare --net -- bash -c '
    "$NETLOCUS_WINE" wineboot --init
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    "$NETLOCUS_WINE" regedit /S "Z:$0"
    # wineboot leaves its wineserver behind for a few seconds; the prefix is complete when the
    # server has written the registry and ended.
    "$NETLOCUS_WINESERVER" --wait' "$work/window.reg" >"$work/wineboot.log" 2>&1 || {
    # Its notes (such as the 32-bit parts that a 64-bit only Wine lacks) matter only then.
    cat "$work/wineboot.log" >&2
    exit 1
}
echo "$version" >"$work/prefix/.netlocus-wine-version"
# The copies name a server directory of their own.
removeServerDirectory "$work/prefix"
rm -f "$work/prefix/wineserver"
rm -rf "$template"
mv "$work/prefix" "$template"
echo "wine-prefix.sh: prepared $template ($version) in $((($(date +%s%N) - started) / 1000000)) ms"
