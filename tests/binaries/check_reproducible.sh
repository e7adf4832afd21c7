#!/bin/sh
# Builds a module again in a clean tree and compares it byte for byte with
# the one this build made: no time stamp or path may leak into the file.
set -eu
source_dir=$1
pictures=$2
target=$3
built=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake -S "$source_dir" -B "$scratch" -DCMAKE_BUILD_TYPE=Release -DGAUGE_BUILD=windows \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-mingw-i686.cmake" -DGAUGE_PICTURES_DIR="$pictures" >/dev/null
# The make that runs the tests hands its job pool to no test: the rebuild
# takes a few jobs of its own rather than falling back to one.
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build "$scratch" --target "$target" --parallel 4 >/dev/null
again=$(find "$scratch/modules" -name "$(basename "$built")" | head -n 1)
[ -n "$again" ] || { echo "the clean build made no $(basename "$built")" >&2; exit 1; }
cmp "$built" "$again"
echo "$(basename "$built"): identical in a clean build"
