#!/bin/sh
# time_table.sh FOLDER STEP...: the table of what each step cost, from the
# lines timed.sh wrote to FOLDER/STEP.build and FOLDER/STEP.test (wall-clock
# seconds, and CPU seconds: user and system), and the wall-clock time since
# FOLDER/start. Trees build side by side, so their build times overlap.
set -eu
folder=$1
shift

# The sums of one file's lines: wall-clock and CPU seconds, or dashes.
sums() {
    if [ -f "$1" ]; then
        awk '{ wall += $1; cpu += $2 + $3 } END { printf "%8.0f %8.0f", wall, cpu }' "$1"
    else
        printf "%8s %8s" - -
    fi
}

printf "%-12s %8s %8s %8s %8s\n" step build "CPU" test "CPU"
for step in "$@"; do
    printf "%-12s %s %s\n" "$step" "$(sums "$folder/$step.build")" "$(sums "$folder/$step.test")"
done
if [ -f "$folder/start" ]; then
    echo "wall-clock in all: $(($(date +%s) - $(cat "$folder/start"))) s (CPU: user and system seconds)"
fi
