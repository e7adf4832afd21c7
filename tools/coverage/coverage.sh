#!/bin/sh
# `make coverage`, once the coverage build is built: runs its tests afresh
# and writes what they reached of our own code (frame/, gauges/, host/,
# tools/gaugeview/), summed up per folder with lines and branches, and as
# HTML per file beside it; then the gate: every line and branch of the
# gauges' module code and of the frame ran, or it fails naming them.
#   coverage.sh SOURCE BUILD JOBS
set -eu

source=$1 build=$2 jobs=$3
here=$(dirname "$0")
find "$build" -name '*.gcda' -delete
(cd "$build" && ctest --output-on-failure -j "$jobs")
report="$build/coverage"
rm -rf "$report"
mkdir -p "$report/html"
# Branches that only an exception leaving a call could take, and those the
# compiler proved unreachable, are not the code's own. No -j: gcovr 5.2's
# threads run gcov one at a time in the build folder anyway, under a lock
# that a thread which fails to read gcov's output never gives back, so the
# others then wait for good; one thread reads the whole tree in seconds.
# The counters are looked for in the coverage tree alone: the source folder
# holds the other trees, the Windows one with Wine's drive Z: in its prefix,
# which is the whole file system.
gcovr --root "$source" --object-directory "$build" \
    --filter "$source/frame/" --filter "$source/gauges/" --filter "$source/host/" \
    --filter "$source/tools/gaugeview/" --exclude "$source/gauges/[^/]*/tests/" \
    --exclude "$source/gauges/[^/]*/pictures/" \
    --exclude-throw-branches --exclude-unreachable-branches \
    --json "$report/coverage.json" --json-summary "$report/summary.json" \
    --html-details "$report/html/index.html" "$build"
python3 "$here/folder_table.py" "$report/summary.json" | tee "$report/folders.txt"
echo "per file: $report/html/index.html"
python3 "$here/coverage_gate.py" "$report/coverage.json" "$source"
