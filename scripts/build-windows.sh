#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 into a build directory (default:
# build/windows): the window netlocus.exe, the discovery core, netlocus-scan.exe,
# netlocus-devsim.exe and their tests, which run under Wine: ctest --test-dir BUILD_DIR (as root,
# for the test networks). The window is built with the static Qt for Windows that
# scripts/build-qt-windows.sh makes once per machine (and here, if it is missing).
#   scripts/build-windows.sh [BUILD_DIR] [CMAKE_OPTION...]
# Give -DNETLOCUS_LINUX_BUILD=DIR for the tests that run the Windows programs against the Linux
# ones of a Linux build tree (scripts/test.sh gives its own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/windows"}
[ $# -gt 0 ] && shift
"$root/scripts/setup-deps.sh"
qt=$("$root/scripts/build-qt-windows.sh")
# Qt's own toolchain file finds the Qt for Windows and its host tools, and hands on to the
# project's.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/Toolchain-mingw-w64.cmake" "$@"
cmake --build "$build" --parallel "$(nproc)"
