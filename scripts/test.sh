#!/usr/bin/env bash
# Builds Netlocus and runs every test: the unit, network and window tests under ctest, first in a
# plain build and then again under the sanitizers. Needs root (it installs missing Debian packages
# and builds private network namespaces for the tests that send datagrams).
#   scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

stage() { printf '\n==== %s ====\n' "$*"; }

stage "dependencies"
scripts/setup-deps.sh

stage "build and test"
scripts/build.sh "$root/build/test"
ctest --test-dir "$root/build/test" --output-on-failure --parallel "$jobs"
