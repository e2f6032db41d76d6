#!/usr/bin/env bash
# Builds a minimal static Qt 6 for 64-bit Windows (Core, Gui, Widgets, Test, the windows and the
# offscreen platform plugins) with Debian's mingw-w64, from Debian's own qt6-base source package
# of the version of the installed host tools (qt6-base-dev-tools), whose moc, rcc and uic the
# build uses. The result is kept in a cache outside the work tree and reused while its key is the
# same: the source version, the cross compiler's and the mingw-w64 headers' versions, and a hash
# of this script and the toolchain file. Prints the prefix's path on standard output; progress
# goes to standard error.
#   scripts/build-qt-windows.sh            (cache: ${XDG_CACHE_HOME:-~/.cache}/netlocus)
# Qt records its prefix's path inside it, so the prefix is built where it stays. Needs the
# packages of scripts/setup-deps.sh; fetching the source needs the network of Debian's mirror.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
me=build-qt-windows.sh
. "$root/scripts/lib/common.sh"
fail() {
    echo "$me: $*" >&2
    exit 1
}
say() { echo "$me: $*" >&2; }

[ "${1:-}" = --help ] && { showHelp "$0"; exit 0; }

toolchain="$root/cmake/Toolchain-mingw-w64.cmake"
packageVersion() {
    dpkg-query -W -f='${Version}' "$1" 2>/dev/null || fail "the Debian package $1 is missing; run scripts/setup-deps.sh"
}
qtVersion=$(packageVersion qt6-base-dev-tools)
compilerVersion=$(packageVersion g++-mingw-w64-x86-64-posix)
headersVersion=$(packageVersion mingw-w64-x86-64-dev)
scriptHash=$(cat "$0" "$toolchain" | sha256sum | cut -c1-12)
key=$(printf '%s\n' "$qtVersion" "$compilerVersion" "$headersVersion" "$scriptHash" | sha256sum | cut -c1-16)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/netlocus
upstream=${qtVersion%%+*}
upstream=${upstream#*:}
prefix="$cache/qt-$upstream-windows-$key"
stamp="$prefix/.netlocus-complete"
mkdir -p "$cache"

# One build at a time per cache; a second caller waits for the first and then reuses its prefix.
exec 9>"$cache/qt-windows.lock"
if ! flock -n 9; then
    say "another build of Qt for Windows is running; waiting for it"
    flock 9
fi
if [ -e "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

say "building Qt $upstream for Windows into $prefix (once per machine; about 20 minutes on 2 cores)"
work="$cache/qt-windows-work"
rm -rf "$work" "$prefix"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# Debian's source package, fetched through a private copy of the system's own sources with
# deb-src in place of deb, so the system's apt configuration and lists stay as they are.
stage "Qt for Windows: the qt6-base $qtVersion source package" >&2
apt="$work/apt"
mkdir -p "$apt/lists/partial" "$apt/archives/partial"
sources="$apt/sources.list"
: >"$sources"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$sources"
done
deb822="$apt/sources.list.d"
mkdir -p "$deb822"
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$deb822/$(basename "$file")"
done
aptPrivate=(-o Dir::Etc::SourceList="$sources" -o Dir::Etc::SourceParts="$deb822"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache::Archives="$apt/archives"
    -o APT::Sandbox::User=root -qq)
apt-get "${aptPrivate[@]}" update >&2 ||
    fail "cannot read the source lists of the system's Debian sources (is Debian's mirror reachable?)"
(cd "$work" && apt-get "${aptPrivate[@]}" source --download-only "qt6-base=$qtVersion" >&2) ||
    fail "cannot fetch the source package qt6-base $qtVersion from the system's Debian sources"
# Debian's patches (its security fixes among them) applied, as in the Linux packages.
dpkg-source --no-check -x "$work"/qt6-base_*.dsc "$work/src" >/dev/null ||
    fail "cannot unpack the source package qt6-base $qtVersion"

stage "Qt for Windows: configure" >&2
# What the window and its tests use, and nothing else. Debian's repacked tarball has no
# src/3rdparty/wintab (hence no tablet events); with Direct2D off, Qt 6.4 links its DirectWrite
# font database only with DirectWrite 3 off too.
features=(-no-opengl -no-dbus -no-icu -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-freetype
    -qt-harfbuzz -qt-doubleconversion)
for feature in sql network xml printsupport concurrent tabletevent vulkan direct2d directwrite3 \
    gif ico textodfwriter; do
    features+=("-no-feature-$feature")
done
build="$work/build"
mkdir -p "$build"
(cd "$build" && "$work/src/configure" -prefix "$prefix" -qt-host-path /usr -xplatform win32-g++ \
    -release -static -static-runtime -nomake examples -nomake tests "${features[@]}" -- \
    -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    fail "configuring Qt for Windows failed (the whole log was in $work/configure.log)"
}

stage "Qt for Windows: build" >&2
# Ninja's own progress, a line per 5 % of its steps.
set +e
cmake --build "$build" --parallel "$(nproc)" 2>&1 | tee "$work/build.log" |
    awk -v me="$me" 'match($0, /^\[[0-9]+\/[0-9]+\]/) {
        split(substr($0, 2, RLENGTH - 2), n, "/")
        step = int(n[1] * 20 / n[2])
        if (step > shown) { shown = step; printf "%s: %d of %d steps\n", me, n[1], n[2] > "/dev/stderr"; fflush() }
    }'
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
    grep -B2 -A20 -m1 'FAILED:' "$work/build.log" >&2 || tail -n 40 "$work/build.log" >&2
    fail "building Qt for Windows failed"
fi
cmake --install "$build" >/dev/null
touch "$stamp"
# Older prefixes of other keys are of no further use.
for old in "$cache"/qt-*-windows-*; do
    [ "$old" = "$prefix" ] || rm -rf "$old"
done
say "Qt for Windows is ready: $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
