#!/bin/sh
# The module server runs a module and describes its frames; the tool draws.
# It links no drawing library of any kind, natively or in Windows:
#   check_module_server.sh OBJDUMP PROGRAM
set -eu
objdump=$1
program=$2
libraries=$("$objdump" -p "$program" | sed -n 's/^ *NEEDED *//p; s/^[[:space:]]*DLL Name: *//p')
[ -n "$libraries" ] || { echo "$program: no libraries listed, which cannot be" >&2; exit 1; }
drawing=$(printf '%s\n' "$libraries" | grep -i -E 'pixman|freetype|fontconfig|png|gif|deflate|libz|gdi32|harfbuzz|cairo' || true)
if [ -n "$drawing" ]; then
    echo "$program links drawing libraries:" >&2
    printf '  %s\n' $drawing >&2
    exit 1
fi
printf '%s: %s\n' "$program" "$(printf '%s ' $libraries)"
