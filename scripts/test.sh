#!/usr/bin/env bash
# Builds Netlocus and runs every test: the unit, network and window tests under ctest, first in a
# plain build, then the Windows build's tests under Wine, the bounded fuzzing run, the Debian and
# Windows packages' tests, and the whole suite again under the sanitizers. Needs root (it installs
# missing Debian packages, builds private network namespaces for the tests that send datagrams,
# and installs the package for a while).
#   scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

me=test.sh
. "$root/scripts/lib/common.sh"

stage "dependencies"
scripts/setup-deps.sh

stage "build and test"
scripts/build.sh "$root/build/test"
ctest --test-dir "$root/build/test" --output-on-failure --parallel "$jobs"

stage "Windows build and its tests under Wine"
scripts/build-windows.sh "$root/build/windows" -DNETLOCUS_LINUX_BUILD="$root/build/test"
ctest --test-dir "$root/build/windows" --output-on-failure --parallel "$jobs"

stage "fuzzing the reply path (bounded)"
scripts/fuzz.sh 60

stage "packages: Debian (build, lintian, install, start, remove) and the Windows zip"
scripts/package-test.sh "$root/build/package"

stage "sanitizers: ASan+UBSan, then TSan"
scripts/sanitize.sh address thread

stage "all stages passed"
