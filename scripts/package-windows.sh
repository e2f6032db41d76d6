#!/usr/bin/env bash
# Builds the Windows release zip, netlocus-VERSION-windows-x86_64.zip: netlocus-scan.exe and
# netlocus-devsim.exe (statically linked: they need no DLL beside them), their manuals as text
# with Windows line ends, and the copyright file. Then checks it: the archive is sound and holds
# just these files, the programs import system DLLs only, and the unpacked programs start under
# Wine inside a private test network and answer --version and --help.
#
#   scripts/package-windows.sh [BUILD_DIR]      (default: build/package-windows)
#
# Needs root for the checks' test network. scripts/package-test.sh runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/package-windows"}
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

stage "Windows build for release"
# The build type that the Windows tests run (optimised, with debugging information that the zip's
# copies are stripped of). Warnings do not stop a release build (the development builds keep
# -Werror).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/Toolchain-mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DNETLOCUS_WERROR=OFF
cmake --build "$build" --parallel "$(nproc)" --target netlocus-scan netlocus-devsim

stage "zip"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="netlocus-$version-windows-x86_64"
zip="$build/$name.zip"
staging="$build/zip"
rm -rf "$staging" "$zip"
mkdir -p "$staging/$name"
# Windows text: CRLF line ends, which every Windows editor shows as lines.
crlf() { sed 's/\r*$/\r/'; }
for program in netlocus-scan netlocus-devsim; do
    x86_64-w64-mingw32-strip -o "$staging/$name/$program.exe" "$build/tools/$program.exe"
    # The manual page as the terminal shows it, without the overstriking of bold and underline,
    # with spaces for tabs.
    LC_ALL=C.UTF-8 MANWIDTH=80 man -E ascii -l "$build/packaging/$program.1" | col -bx | crlf \
        >"$staging/$name/$program.txt"
done
crlf <packaging/copyright >"$staging/$name/copyright.txt"
# -X: no Unix owners or times beyond the plain DOS ones.
(cd "$staging" && zip -q -X -r "$zip" "$name")
ls -l "$zip"

stage "zip checks"
zip -T "$zip"
expected=$(printf '%s\n' "$name/" "$name/copyright.txt" "$name/netlocus-devsim.exe" \
    "$name/netlocus-devsim.txt" "$name/netlocus-scan.exe" "$name/netlocus-scan.txt")
listed=$(zipinfo -1 "$zip" | sort)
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

# DLLs that every Windows has; a mingw runtime DLL (libstdc++, libgcc, winpthread) among the
# imports would mean that the static link failed.
system='^(kernel32|msvcrt|ws2_32|iphlpapi|advapi32|user32|ntdll|bcrypt|shell32|ole32)\.dll$'
for program in netlocus-scan netlocus-devsim; do
    imports=$(x86_64-w64-mingw32-objdump -p "$unpacked/$name/$program.exe" |
        sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
    echo "$program.exe imports:" $imports
    for dll in $imports; do
        [[ $dll =~ $system ]] || fail "$program.exe imports $dll, which Windows does not have"
    done
done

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
