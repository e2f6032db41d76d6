# Helpers that the scripts share. Sourced; the caller sets `me` (its own name, for messages).

# The script's own header comment (the lines after "#!" up to the first line that is not a
# comment), as its --help text.
showHelp() {
    awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$1"
}

# A heading between the stages of a long run.
stage() { printf '\n==== %s ====\n' "$*"; }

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
