#!/usr/bin/env bash
# Builds Netlocus and runs every test: the unit, network and window tests under ctest, first in a
# plain build, then the Windows tools' Release build, the bounded fuzzing run, the whole suite
# again under the sanitizers and the Debian packages' tests, then the Windows build's tests under
# Wine and the Windows packages' tests. Every build of the project's own treats warnings as
# errors; the package builds do not. Needs root (it installs missing Debian packages, builds private network namespaces for
# the tests that send datagrams, and installs the package for a while).
#   scripts/test.sh
# Qt for Windows, when this machine has not built it yet, builds beside the Linux stages at the
# lowest priority (about 20 minutes of both cores; its progress is in build/qt-windows.log).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

me=test.sh
. "$root/scripts/lib/common.sh"

stage "dependencies"
scripts/setup-deps.sh

qtLog="$root/build/qt-windows.log"
mkdir -p "$root/build"
# In a session of its own, so that a failed run ends the whole build with it. Where the kernel
# groups the scheduling of each session, a process's nice value counts only within its session:
# the session's own is set too, so that the Linux stages come first.
setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 "$0"' \
    scripts/build-qt-windows.sh >/dev/null 2>"$qtLog" &
qtBuild=$!
trap 'kill -- -"$qtBuild" 2>/dev/null || true' EXIT

# The test builds keep only the line tables of debugging information, enough for a failure's stack
# trace: full debugging information takes about a third of their compile time, and the code is the
# same (the Windows packages strip it from the programs tested here).
lineTablesOnly=-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

stage "build and test"
scripts/build.sh "$root/build/test" -DNETLOCUS_WERROR=ON "$lineTablesOnly"
ctest --test-dir "$root/build/test" --output-on-failure --parallel "$jobs"

stage "Windows tools: the Release build that users make"
# The tools as a user cross-builds them (docs/windows.md), without Qt, the window or the tests, with
# warnings as errors: some of the optimiser's warnings show only here. About 80 s of one
# core's time (35 s on three).
release="$root/build/windows-tools-release"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/Toolchain-mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DNETLOCUS_BUILD_UI=OFF -DBUILD_TESTING=OFF \
    -DNETLOCUS_BUILD_BENCH=OFF -DNETLOCUS_WERROR=ON >/dev/null
cmake --build "$release" --parallel "$jobs" --target netlocus-scan netlocus-devsim

stage "fuzzing the reply path (bounded)"
scripts/fuzz.sh 60

stage "sanitizers: ASan+UBSan, then TSan"
scripts/sanitize.sh address thread

stage "Debian packages: build, lintian, install, start, remove"
scripts/package-test.sh "$root/build/package"

stage "Qt for Windows"
tail -n +1 --pid="$qtBuild" -f "$qtLog" >&2 &
wait "$qtBuild" || { echo "$me: building Qt for Windows failed (see above)" >&2; exit 1; }
trap - EXIT

stage "Windows build and its tests under Wine"
scripts/build-windows.sh "$root/build/windows" -DNETLOCUS_LINUX_BUILD="$root/build/test" \
    -DNETLOCUS_WERROR=ON "$lineTablesOnly"
# Twice as many at once as there are cores: most of these wait on Wine and on their devices.
ctest --test-dir "$root/build/windows" --output-on-failure --parallel $((jobs * 2))

stage "Windows packages: the zip and the installer, from the programs just tested"
scripts/package-windows.sh "$root/build/package-windows" "$root/build/windows"

stage "all stages passed"
