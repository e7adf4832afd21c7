#!/bin/sh
# `make fuzz`: every fuzz target of the fuzz build for its share of SECONDS,
# one after another, each going on from the inputs its earlier runs kept in
# WORK/NAME. Prints per target the inputs run and the findings; exits 1 when
# a target found a fault.
#   fuzz_all.sh TARGETS SECONDS WORK
# TARGETS is the fuzz build's fuzz_targets.txt: per line, tab-separated, the
# name, the program, libFuzzer's options, the corpus and the seed folders.
set -u

targets=$1 seconds=$2 work=$3
here=$(dirname "$0")
tab=$(printf '\t')
count=$(grep -c . "$targets")
[ "$count" -gt 0 ] || { echo "fuzz_all.sh: no fuzz targets in $targets" >&2; exit 2; }
share=$((seconds / count))
[ "$share" -ge 1 ] || share=1

summary=""
failed=0
while IFS="$tab" read -r name program options corpus seeds; do
    echo "== $name: $share s"
    old_ifs=$IFS
    IFS=$tab
    # shellcheck disable=SC2086
    set -- $seeds
    IFS=$old_ifs
    report=$(sh "$here/fuzz_run.sh" "$program" "$work/$name" "seconds=$share" "$options" "$corpus" "$@" </dev/null)
    status=$?
    echo "$report"
    totals=$(echo "$report" | tail -n 1)
    details=$(echo "$report" | grep -E '^[a-z ]+: [0-9]+ inputs' | head -n 1)
    summary="$summary$(printf '  %-16s %s   %s' "$name" "$totals" "$details")
"
    if [ "$status" -ne 0 ]; then
        failed=1
        summary="$summary$(printf '  %-16s keep it as a regression case: cp FILE %s/' "" "$corpus")
"
    fi
done <"$targets"

echo
echo "fuzz totals, $seconds s in all, $share s per target:"
printf '%s' "$summary"
exit $failed
