#!/usr/bin/env bash
# Configures and builds Netlocus into a build directory (default: build/).
#   scripts/build.sh [BUILD_DIR] [CMAKE_OPTION...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
[ $# -gt 0 ] && shift
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$build" -G Ninja "$@"
cmake --build "$build" --parallel "$(nproc)"
