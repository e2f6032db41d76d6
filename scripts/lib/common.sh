# Helpers that the scripts share. Sourced; the caller sets `me` (its own name, for messages).

# The script's own header comment (the lines after "#!" up to the first line that is not a
# comment), as its --help text.
showHelp() {
    awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$1"
}

# A heading between the stages of a long run, with the time since the run began (the scripts that
# a run calls count from its start too).
export NETLOCUS_RUN_START=${NETLOCUS_RUN_START:-$(date +%s)}
stage() {
    local seconds=$(($(date +%s) - NETLOCUS_RUN_START))
    printf '\n==== %s ==== [%d:%02d]\n' "$*" $((seconds / 60)) $((seconds % 60))
}

# Ends the script unless every program named is on PATH.
requireTools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || {
            echo "$me: $tool is missing; run scripts/setup-deps.sh" >&2
            exit 1
        }
    done
}
