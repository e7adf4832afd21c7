#!/bin/sh
# A module runs on the processors of the simulator's time, from the Pentium II
# on: none of its code, its own or what the C runtime's start-up and libgcc
# add, uses SSE of any kind or a later instruction. Every executable section
# is disassembled; an instruction found there fails the check, named with the
# function that holds it (for a .gau, whose symbols are stripped, from the
# link map given as the third argument).
set -eu
objdump=$1
module=$2
map=${3:-}

# Registers of MMX, SSE and AVX, and the instructions newer than the Pentium
# II (or of its SSE-less models) that take other operands.
later='%[xyz]?mm[0-9]|(^|[[:space:]])(ldmxcsr|stmxcsr|fisttp[lsq]?|fxsave|fxrstor|xsave[a-z]*|xrstor[a-z]*|lfence|mfence|sfence|clflush[a-z]*|prefetch[a-z0-9]*|movnti|maskmovq|pshufw|popcnt|lzcnt|tzcnt|movbe|crc32[bwl]?|rdrand|rdseed|endbr32|andn|bextr|blsi|blsmsk|blsr|bzhi|pdep|pext|sarx|shlx|shrx|rorx|mulx|adcx|adox)[[:space:]]'

disassembly=$(mktemp)
trap 'rm -f "$disassembly"' EXIT
"$objdump" -d -C --no-show-raw-insn "$module" >"$disassembly"
found=$(awk -v later="$later" -v map="$map" '
    # Addresses as 16 hexadecimal digits, which compare as text.
    function key(hex) {
        sub(/^0x/, "", hex); sub(/:$/, "", hex); hex = tolower(hex)
        while (length(hex) < 16) hex = "0" hex
        return hex
    }
    # A stripped module: the function names and addresses from the link map.
    BEGIN {
        count = 0
        if (map != "")
            while ((getline line < map) > 0)
                # "  0xADDRESS  name", where a name may hold spaces; not the
                # lines of sections ("0xADDRESS 0xSIZE object") or assignments.
                if (line ~ /^[[:space:]]+0x[0-9a-f]+[[:space:]]+[^0[:space:]]/ && line !~ / = /) {
                    sub(/^[[:space:]]+/, "", line)
                    split(line, field, " ")
                    address[count] = key(field[1])
                    sub(/^0x[0-9a-f]+[[:space:]]+/, "", line)
                    name[count] = line; ++count
                }
    }
    /^[0-9a-f]+ <.*>:$/ { function_name = substr($2, 2, length($2) - 3); next }
    $0 ~ later {
        where = function_name
        if (count > 0) {
            at = key($1); best = -1
            for (i = 0; i < count; ++i)
                if (address[i] <= at && (best < 0 || address[i] > address[best])) best = i
            if (best >= 0) where = name[best]
        }
        sub(/^[[:space:]]+/, "")
        print "  in " where ": " $0
    }
' "$disassembly")
if [ -n "$found" ]; then
    echo "$module: code the Pentium II does not have:" >&2
    printf '%s\n' "$found" | head -40 >&2
    echo "($(printf '%s\n' "$found" | wc -l) instructions in all)" >&2
    exit 1
fi
echo "$module: Pentium II code only"
