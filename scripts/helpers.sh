# What several of the project's scripts do alike, sourced by each of them
# from beside itself (scripts/root, scripts/package, scripts/install-deps,
# .ci/run), in a fresh root as on the machine: removing a folder it made,
# finding which packages are missing, and timing steps.

# Empties FOLDER, which the calling script marked as its own by the file
# MARKER inside it, keeping only the marker: never a folder it did not make,
# never while anything is mounted under it, never through a mount point.
empty_marked_folder() {  # empty_marked_folder FOLDER MARKER-NAME
    local dir=$1 marker=$2 mounted
    [[ -f $dir/$marker ]] || { echo "${0##*/}: not emptying $dir: it is not marked as made by this script" >&2; return 1; }
    mounted=$(findmnt -rn -o TARGET | awk -v d="$dir" 'index($0, d "/") == 1 || $0 == d')
    [[ -z $mounted ]] || { echo "${0##*/}: not emptying $dir: mounted under it: $mounted" >&2; return 1; }
    find "$dir" -mindepth 1 -maxdepth 1 ! -name "$marker" -exec rm -rf --one-file-system {} +
}

# Prints, one a line and each once, the packages named that dpkg does not
# have installed.
missing_packages() {  # missing_packages PACKAGE…
    local package
    local -A seen=()
    for package; do
        [[ -z ${seen[$package]:-} ]] || continue
        seen[$package]=1
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || echo "$package"
    done
}

# The packages a field of debian/control names (Build-Depends, or a binary
# package's Depends and Recommends), one a line: the first of alternatives,
# without versions, architectures or substitutions. With --no-check, those
# only the tests need (<!nocheck>) are left out, as a nocheck build does.
control_packages() {  # control_packages CONTROL FIELD [--no-check]
    awk -v field="$2" -v nocheck="${3:-}" '
        tolower($0) ~ "^" tolower(field) ":" { on = 1; sub(/^[^:]*:/, ""); value = value "," $0; next }
        on && /^[ \t]/ { value = value "," $0; next }
        { on = 0 }
        END {
            n = split(value, items, ",")
            for (i = 1; i <= n; i++) {
                item = items[i]
                if (nocheck != "" && item ~ /<!nocheck>/) continue
                sub(/\|.*/, "", item); gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>/, "", item); gsub(/[ \t]/, "", item)
                if (item != "" && item !~ /^\$\{/) print item
            }
        }' "$1"
}

# Steps timed the same way everywhere: step_begin names one and starts its
# clock; step_end prints how it ended and after how long, and leaves that
# time in step_took.
step_begin() {  # step_begin TITLE
    step_title=$1 step_began=$SECONDS
    echo "=== $step_title"
}
step_end() {  # step_end STATUS
    local took=$((SECONDS - step_began))
    step_took=$(printf '%dm%02ds' $((took / 60)) $((took % 60)))
    echo "=== $step_title: ended with status $1 after $step_took"
}
