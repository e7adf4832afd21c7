#!/bin/sh
# A .gau exports exactly the data records Linkage and ImportTable, and
# imports from KERNEL32, USER32 and msvcrt only.
set -eu
objdump=$1
module=$2
fail() { echo "$module: $*" >&2; exit 1; }

dump=$("$objdump" -p "$module")
exports=$(echo "$dump" | grep -E '^	\[ *[0-9]+\] [A-Za-z_][A-Za-z0-9_]*$' | awk '{print $NF}' | sort | tr '\n' ' ')
[ "$exports" = "ImportTable Linkage " ] || fail "exports '$exports', expected 'ImportTable Linkage'"

# Both exports must lie in a data section, not in code.
image_base=$(echo "$dump" | awk '/^ImageBase/ {print $2}')
sections=$("$objdump" -h "$module" | awk '/^ *[0-9]+ / {name=$2; size=$3; vma=$4; getline; print name, size, vma, ($0 ~ /CODE/) ? "code" : "data"}')
for rva in $(echo "$dump" | awk '/Export RVA/ {print $(NF-2)}'); do
    address=$((0x$image_base + 0x$rva))
    kind=""
    while read -r name size vma flags; do
        if [ "$address" -ge $((0x$vma)) ] && [ "$address" -lt $((0x$vma + 0x$size)) ]; then kind="$name $flags"; fi
    done <<SECTIONS
$sections
SECTIONS
    case "$kind" in
    *code) fail "export at RVA $rva lies in code ($kind)" ;;
    "") fail "export at RVA $rva lies in no section" ;;
    esac
done

dlls=$(echo "$dump" | awk '/DLL Name:/ {print toupper($3)}' | sort | tr '\n' ' ')
for dll in $dlls; do
    case "$dll" in
    KERNEL32.DLL | USER32.DLL | MSVCRT.DLL) ;;
    *) fail "imports from $dll" ;;
    esac
done
echo "$module: exports ImportTable Linkage; imports $dlls"
