#!/usr/bin/env bash
# Builds the Windows release: the zip netlocus-VERSION-windows-x86_64.zip with the window
# netlocus.exe, netlocus-scan.exe and netlocus-devsim.exe (statically linked: they need no DLL
# beside them), the tools' manuals as text with Windows line ends, README.txt and the copyright
# file; and beside it the installer netlocus-VERSION-windows-x86_64.msi (msitools' wixl), with the
# window, netlocus-scan.exe and its manual, README.txt and the copyright file. Then checks them:
# the archive is sound and holds just these files; the programs import system DLLs only and carry
# their version information, the window also its manifest and icon (tests/windows/exe_test.py);
# the unpacked tools start under Wine inside a private test network and answer --version and
# --help (the window is started by the end-to-end tests); the installer's tables are right, and
# under Wine in a test network it refuses Windows 7, installs, replaces itself and upgrades,
# refuses a downgrade and uninstalls (tests/windows/msi_test.py).
#
#   scripts/package-windows.sh [BUILD_DIR [PROGRAMS_BUILD]]   (default: build/package-windows)
#
# PROGRAMS_BUILD is a Windows build tree that scripts/build-windows.sh has built, of the build type
# the release ships (RelWithDebInfo, stripped into the zip): its programs are packaged as they
# were tested, and none are built here (scripts/test.sh gives its own). Needs root for the checks'
# test network. scripts/test.sh runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/package-windows"}
programs=${2:-}
# Absolute, as Wine and wixl (run in a folder of its own) need it.
mkdir -p "$build"
build=$(cd "$build" && pwd)
cd "$root"

me=package-windows.sh
. "$root/scripts/lib/common.sh"
fail() {
    echo "$me: $*" >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    echo "$me: needs root (its checks run the programs inside a private test network)" >&2
    exit 2
fi

stage "dependencies"
scripts/setup-deps.sh

if [ -n "$programs" ]; then
    programs=$(cd "$programs" && pwd)
else
    stage "Windows build for release"
    # The window needs the static Qt for Windows (built once per machine, and here if it is
    # missing); Qt's toolchain file hands on to the project's, as in scripts/build-windows.sh.
    qt=$(scripts/build-qt-windows.sh)
    # The build type that the Windows tests run (optimised, with debugging information that the
    # zip's copies are stripped of). Warnings do not stop a release build (the development builds
    # keep -Werror).
    cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/Toolchain-mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DNETLOCUS_WERROR=OFF
    cmake --build "$build" --parallel "$(nproc)" --target netlocus netlocus-scan netlocus-devsim
    programs=$build
fi

stage "zip"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$programs/CMakeCache.txt")
# The maker, as the copyright file and the program's version resource name it.
manufacturer=$(sed -n 's/^Copyright: [0-9, -]* //p' packaging/copyright | head -n 1)
[ -n "$manufacturer" ] || fail "packaging/copyright names no holder"
name="netlocus-$version-windows-x86_64"
zip="$build/$name.zip"
staging="$build/zip"
rm -rf "$staging" "$zip"
mkdir -p "$staging/$name"
# Windows text: CRLF line ends, which every Windows editor shows as lines.
crlf() { sed 's/\r*$/\r/'; }
for program in netlocus-scan netlocus-devsim; do
    x86_64-w64-mingw32-strip -o "$staging/$name/$program.exe" "$programs/tools/$program.exe"
    # The manual page as the terminal shows it, without the overstriking of bold and underline,
    # with spaces for tabs.
    LC_ALL=C.UTF-8 MANWIDTH=80 man -E ascii -l "$programs/packaging/$program.1" | col -bx | crlf \
        >"$staging/$name/$program.txt"
done
x86_64-w64-mingw32-strip -o "$staging/$name/netlocus.exe" "$programs/app/netlocus.exe"
crlf <packaging/copyright >"$staging/$name/copyright.txt"
sed "s/@VERSION@/$version/g" packaging/windows/README.txt.in | crlf >"$staging/$name/README.txt"
# -X: no Unix owners or times beyond the plain DOS ones.
(cd "$staging" && zip -q -X -r "$zip" "$name")
ls -l "$zip"

stage "zip checks"
zip -T "$zip"
expected=$(printf '%s\n' "$name/" "$name/README.txt" "$name/copyright.txt" \
    "$name/netlocus-devsim.exe" "$name/netlocus-devsim.txt" "$name/netlocus-scan.exe" \
    "$name/netlocus-scan.txt" "$name/netlocus.exe" | LC_ALL=C sort)
listed=$(zipinfo -1 "$zip" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "the zip holds"$'\n'"$listed"$'\n'"instead of"$'\n'"$expected"
unpacked="$build/unpacked"
rm -rf "$unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$zip")
for manual in "$unpacked/$name"/*.txt; do
    grep -q $'\r$' "$manual" || fail "$manual has no Windows line ends"
    grep -q "$version" "$manual" || [ "$(basename "$manual")" = copyright.txt ] ||
        fail "$manual does not name version $version"
done

# Imports of system DLLs only (a mingw runtime or Qt DLL among them would mean that the static
# link failed); every program's version information; the window's manifest and icon.
/usr/bin/python3 tests/windows/exe_test.py --tools --version "$version" --product Netlocus \
    "$unpacked/$name/netlocus-scan.exe" "$unpacked/$name/netlocus-devsim.exe"
/usr/bin/python3 tests/windows/exe_test.py --version "$version" --product Netlocus \
    "$unpacked/$name/netlocus.exe"

tests/wine/wine-prefix.sh "$build/wine-template"
NETLOCUS_WINE_TEMPLATE="$build/wine-template" tests/netns/netns-run.sh --topology=loopback \
    bash -c '
    set -euo pipefail
    dir=$1 version=$2
    # The first line that the program prints, without a CR before its LF, should there be one.
    firstLine() {
        local output
        output=$(tests/wine/wine-run.sh "$dir/$1.exe" "${@:2}")
        output=$(printf "%s\n" "$output" | head -n 1 | tr -d "\r")
        echo "$1 ${*:2}: $output" >&2
        echo "$output"
    }
    [ "$(firstLine netlocus-scan --version)" = "netlocus-scan (Netlocus) $version" ]
    [ "$(firstLine netlocus-scan --help)" = "usage: netlocus-scan [OPTION...]" ]
    [ "$(firstLine netlocus-devsim --help)" = "usage: netlocus-devsim [OPTION...]" ]
    ' _ "$unpacked/$name" "$version" ||
    fail "the unpacked programs do not start under Wine as they should"
rm -rf "$unpacked"
echo "$me: $zip passed"

stage "installer"
# The installed files are the zip's; the scan tool goes with the window, as a Windows user looks
# for it beside the program. The device simulator, a tool for tests and device makers, stays in
# the zip.
msi="$build/$name.msi"
msiStaging="$build/msi"
rm -rf "$msiStaging" "$msi"
mkdir -p "$msiStaging"
for file in netlocus.exe netlocus-scan.exe netlocus-scan.txt README.txt copyright.txt; do
    cp "$staging/$name/$file" "$msiStaging/"
done
cp "$programs/app/netlocus-resources/netlocus.ico" "$msiStaging/"
# wixl takes the files' paths relative to the folder it runs in.
(cd "$msiStaging" && wixl --arch x64 -D Version="$version" -D Manufacturer="$manufacturer" \
    -D SourceDir=. -o "$msi" "$root/packaging/windows/netlocus.wxs")
ls -l "$msi"

stage "installer checks"
# What a refused install says, Windows Installer shows in a message box: the checks read it with a
# program of their own, on a display of their own.
reader="$build/messageboxreader.exe"
x86_64-w64-mingw32-g++-posix -std=c++20 -municode -static -O2 -Wall -Wextra -Werror \
    -o "$reader" tests/windows/messageboxreader.cpp
NETLOCUS_WINE_RUN="$root/tests/wine/wine-run.sh" NETLOCUS_WINE_TEMPLATE="$build/wine-template" \
    PYTHONDONTWRITEBYTECODE=1 tests/netns/netns-run.sh --topology=loopback \
    tests/wine/wine-display.sh /usr/bin/python3 tests/windows/msi_test.py \
    --staging "$msiStaging" --wxs "$root/packaging/windows/netlocus.wxs" --version "$version" \
    --manufacturer "$manufacturer" --message-box-reader "$reader" "$msi" ||
    fail "the installer does not pass its checks"
echo "$me: $msi passed"
