#!/bin/sh
# Instructions a frame of each module's own code: valgrind counts every
# instruction of two runs of the built-in flight (module_frames), of 50 and of
# 250 frames; what the module's code executed in the difference, over the
# 200 frames between, leaves out loading and installing. A count, not a time:
# the same on a loaded machine.
set -eu
frames_program=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Instructions executed in the module's own code in a run of $2 frames.
module_instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$scratch/out" "$frames_program" "$1" "$2" \
        >/dev/null 2>"$scratch/log" || { cat "$scratch/log" >&2; exit 1; }
    # The profile holds, per object and function, the cost of each line; the
    # line after a "calls=" is the cost of a call, which counts for the callee.
    awk -v module="$(realpath "$1")" '
        # Objects are named once, as "(id) name", where first seen, as the
        # current object (ob=) or as the object of a callee (cob=), and by
        # "(id)" after.
        /^c?ob=/ {
            id = $1; sub(/^c?ob=/, "", id)
            if (NF > 1) { name = $0; sub(/^c?ob=\([0-9]+\) /, "", name); objects[id] = name }
            if ($0 ~ /^ob=/) current = objects[id]
            next
        }
        /^calls=/ { call = 1; next }
        /^[0-9+*-]/ {
            if (call) { call = 0; next }
            if (current == module) total += $NF
        }
        END { printf "%d\n", total }' "$scratch/out"
}

printf '%-10s %s\n' module "instructions/frame (own code)"
for module in "$@"; do
    few=$(module_instructions "$module" 50)
    many=$(module_instructions "$module" 250)
    printf '%-10s %d\n' "$(basename "$module" .so)" $(((many - few) / 200))
done
