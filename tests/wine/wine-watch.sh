#!/usr/bin/env bash
# Started by wine-run.sh in a session of its own: waits until the wine-run.sh process PID has gone
# and, if it could not clean up after itself (it was killed), ends the Wine processes and the
# server of its prefix copy PREFIX and removes the copy.
#   wine-watch.sh PID PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
tail --pid="$1" -f /dev/null
[ -d "$2" ] && endPrefix "$2"
exit 0
