#!/bin/sh
# A native module exports exactly the data records Linkage and ImportTable
# and needs no C++ runtime beside it.
set -eu
module=$1
fail() { echo "$module: $*" >&2; exit 1; }

exports=$(nm -D --defined-only "$module" | awk '{print $2 " " $3}' | sort | tr '\n' ' ')
[ "$exports" = "D ImportTable D Linkage " ] || fail "exports '$exports', expected data ImportTable and Linkage"
needed=$(readelf -d "$module" | awk '/NEEDED/ {print $5}' | tr -d '[]' | tr '\n' ' ')
for library in $needed; do
    case "$library" in
    libc.so.* | libm.so.*) ;;
    *) fail "needs $library" ;;
    esac
done
readelf -S "$module" | grep -q ' .gauge_resources ' || fail "carries no bitmaps"
echo "$module: exports ImportTable Linkage; needs $needed"
