# Sourced by run and test: how they tell what the build did.

# A progress line of a build with nothing to do ("[ 14%] Built target x", "Automatic MOC for
# target x"): numbered, and neither compiling, linking nor generating.
idle_build_line() {
    [[ $1 =~ ^\[\ *[0-9]+%\]\  && ! $1 =~ ^\[\ *[0-9]+%\]\ (Building|Linking|Generating)\  ]]
}

# What a build's log says in a few words: nothing to build, or how many files it compiled.
build_summary() {
    local line compiled=0 work=0
    while IFS= read -r line; do
        [[ $line == grant-capabilities:* ]] && continue
        if [[ $line =~ ^\[\ *[0-9]+%\]\ Building\  ]]; then
            compiled=$((compiled + 1))
        elif ! idle_build_line "$line"; then
            work=1
        fi
    done <"$1"
    if ((compiled == 1)); then
        echo "1 file compiled"
    elif ((compiled)); then
        echo "$compiled files compiled"
    elif ((work)); then
        echo "built"
    else
        echo "nothing to build"
    fi
}

# The notes of grant-capabilities, each shown once however many stages give it.
declare -A shown_notes=()
show_notes() {
    local line
    while IFS= read -r line; do
        if [[ $line == grant-capabilities:* && -z ${shown_notes[$line]:-} ]]; then
            shown_notes[$line]=1
            printf '%s\n' "$line"
        fi
    done <"$1"
}

duration() {
    local s=$1
    if ((s >= 60)); then
        printf '%dm %02ds' $((s / 60)) $((s % 60))
    else
        printf '%ds' "$s"
    fi
}

# stage NAME LOG COMMAND...: runs COMMAND with its output in LOG and says in one line how it went.
# A failing stage shows its whole log and returns the command's status. VERBOSE=1 shows the
# output live as well (not passed on: make would print every command line).
stage() {
    local name=$1 log=$2 status=0 start=$SECONDS
    shift 2
    if [[ ${VERBOSE:-0} != 0 ]]; then
        echo "== $name"
        env -u VERBOSE "$@" 2>&1 | tee "$log" || status=$?
    else
        printf '%s ... ' "$name"
        env -u VERBOSE "$@" >"$log" 2>&1 || status=$?
    fi
    local took
    took=$(duration $((SECONDS - start)))
    if ((status)); then
        if [[ ${VERBOSE:-0} != 0 ]]; then
            echo "== $name failed (exit $status) after $took; log: $log"
        else
            echo "failed (exit $status) after $took; its output ($log):"
            cat "$log"
        fi
        return "$status"
    fi
    local what="done"
    if [[ $name == *build* ]]; then
        what=$(build_summary "$log")
    fi
    if [[ ${VERBOSE:-0} != 0 ]]; then
        echo "== $name: $what, $took"
    else
        echo "$what, $took"
        show_notes "$log"
    fi
}
