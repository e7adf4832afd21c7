#!/bin/sh
# One run of a fuzz target:
#   fuzz_run.sh PROGRAM WORK LIMIT "OPTIONS" CORPUS [SEEDS...]
# LIMIT is runs=N, a short run of N inputs from seed 1 on a fresh work
# corpus, or seconds=N, which goes on from the work corpus of earlier runs
# from a seed that it prints. It starts from the saved regression inputs in
# CORPUS and the SEEDS folders, keeps new inputs in WORK/corpus and an input
# that found a fault in WORK/findings, and ends with a line
#   inputs: N  findings: N
# Exits 1 when the run found a fault.
set -u

program=$1 work=$2 limit=$3 options=$4 corpus=$5
shift 5

case "$limit" in
runs=*) rm -rf "$work/corpus"; budget="-seed=1 -runs=${limit#runs=}" ;;
seconds=*) budget="-max_total_time=${limit#seconds=}" ;;
*) echo "fuzz_run.sh: LIMIT must be runs=N or seconds=N, not $limit" >&2; exit 2 ;;
esac
mkdir -p "$work/corpus" "$work/findings"

folders="$work/corpus"
for folder in "$corpus" "$@"; do
    [ -d "$folder" ] && folders="$folders $folder"
done

log="$work/last-run.log"
# Reports name functions and lines when the symbolizer is at hand.
for folder in /usr/lib/llvm-14/bin; do
    [ -x "$folder/llvm-symbolizer" ] && PATH="$PATH:$folder" && export PATH
done
# shellcheck disable=SC2086
"$program" $budget $options -timeout=30 -print_final_stats=1 -artifact_prefix="$work/findings/" \
    $folders >"$log" 2>&1
status=$?

inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
grep -E '^(INFO: Seed:|gauge modules:|scenarios:|module files:|readers:|descriptions:)' "$log"
if [ "$status" -ne 0 ]; then
    # The sanitizer's or the target's own report, and the input that caused it.
    grep -E -A 12 '(^==[0-9]+==ERROR|runtime error|, (frame [0-9]+|a click at .*|the kill routine):$|^scenario reader:|^description readers:|ALARM)' "$log" |
        head -n 40
    finding=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
    echo "inputs: ${inputs:-0}  findings: 1 ($finding; the whole log: $log)"
    exit 1
fi
echo "inputs: ${inputs:-0}  findings: 0"
