#!/usr/bin/env bash
# Builds Netlocus and runs every test: the unit, network and window tests under ctest, first in a
# plain build, then the bounded fuzzing run and the whole suite again under the sanitizers, then
# the Windows build's tests under Wine and the Debian and Windows packages' tests. Needs root (it
# installs missing Debian packages, builds private network namespaces for the tests that send
# datagrams, and installs the package for a while).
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
# In a session of its own, so that a failed run ends the whole build with it.
setsid nice -n 19 scripts/build-qt-windows.sh >/dev/null 2>"$qtLog" &
qtBuild=$!
trap 'kill -- -"$qtBuild" 2>/dev/null || true' EXIT

stage "build and test"
scripts/build.sh "$root/build/test"
ctest --test-dir "$root/build/test" --output-on-failure --parallel "$jobs"

stage "fuzzing the reply path (bounded)"
scripts/fuzz.sh 60

stage "sanitizers: ASan+UBSan, then TSan"
scripts/sanitize.sh address thread

stage "Qt for Windows"
tail -n +1 --pid="$qtBuild" -f "$qtLog" >&2 &
wait "$qtBuild" || { echo "$me: building Qt for Windows failed (see above)" >&2; exit 1; }
trap - EXIT

stage "Windows build and its tests under Wine"
scripts/build-windows.sh "$root/build/windows" -DNETLOCUS_LINUX_BUILD="$root/build/test"
ctest --test-dir "$root/build/windows" --output-on-failure --parallel "$jobs"

stage "packages: Debian (build, lintian, install, start, remove), the Windows zip and installer"
scripts/package-test.sh "$root/build/package"

stage "all stages passed"
