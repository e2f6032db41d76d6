#!/usr/bin/env bash
# Cross-builds the Windows programs (the discovery core, netlocus-scan.exe, netlocus-devsim.exe
# and their tests) with mingw-w64 into a build directory (default: build/windows). The window is
# Linux-only. The tests run under Wine: ctest --test-dir BUILD_DIR (as root, for the test
# networks).
#   scripts/build-windows.sh [BUILD_DIR] [CMAKE_OPTION...]
# Give -DNETLOCUS_LINUX_BUILD=DIR for the tests that run the Windows programs against the Linux
# ones of a Linux build tree (scripts/test.sh gives its own).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/windows"}
[ $# -gt 0 ] && shift
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/Toolchain-mingw-w64.cmake" "$@"
cmake --build "$build" --parallel "$(nproc)"
