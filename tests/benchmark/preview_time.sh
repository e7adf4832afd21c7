#!/bin/sh
# How long `make preview` takes each module: the built-in flight played to
# it as an animated GIF with its key frames, as the Makefile's preview target
# plays it. Each module runs three times; the fastest run counts, since
# other work on the machine only ever adds to a run.
# Usage: preview_time.sh GAUGEVIEW "OUTSIDE MODULES" MODULE.so...
set -eu
gaugeview=$1
outsideModules=$2
shift 2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
total=0
for module in "$@"; do
    name=$(basename "$module" .so)
    outside=""
    for m in $outsideModules; do [ "$m" = "$name" ] && outside=--outside; done
    best=""
    for run in 1 2 3; do
        start=$(date +%s%N)
        "$gaugeview" "$module" --scenario default --scale 2 $outside --no-progress -o "$folder/$name.gif" \
            >/dev/null 2>"$folder/errors" || { cat "$folder/errors" >&2; exit 1; }
        took=$((($(date +%s%N) - start) / 1000000))
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    done
    printf 'preview %-10s %6d ms (the GIF and %d key frames)\n' "$name" "$best" \
        "$(ls "$folder" | grep -c "^$name-.*\.png$" || true)"
    total=$((total + best))
done
printf 'preview %-10s %6d ms\n' all "$total"
