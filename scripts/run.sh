#!/usr/bin/env bash
# Builds Netlocus (installing whatever Debian packages are missing first) and starts it on this
# machine's own network, where it searches for devices as soon as its window opens.
#   scripts/run.sh [--build-only]
# --build-only stops after the build. Needs a desktop session (an X display); to try the
# program without devices of your own or without a display, see scripts/demo.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
me=run.sh
. "$root/scripts/lib/common.sh"
build=${NETLOCUS_BUILD_DIR:-"$root/build/run"}

build_only=false
case "${1:-}" in
"") ;;
--build-only) build_only=true ;;
-h | --help) showHelp "$0"; exit 0 ;;
*) echo "run.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
esac

"$root/scripts/build.sh" "$build" -DBUILD_TESTING=OFF -DNETLOCUS_BUILD_BENCH=OFF
program="$build/app/netlocus"
$build_only && { echo "run.sh: built $program"; exit 0; }

if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: no X display (\$DISPLAY is unset); start it from a desktop session," >&2
    echo "run.sh: or see scripts/demo.sh, which needs no display" >&2
    exit 1
fi
exec "$program"
