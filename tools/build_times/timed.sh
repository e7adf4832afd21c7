#!/bin/bash
# timed.sh FILE COMMAND...: runs COMMAND, then adds a line to FILE with its
# wall-clock seconds and the user and system CPU seconds of every process it
# waited for. On a shared machine the CPU seconds are the steadier figure.
# Exits with COMMAND's status.
set -u
file=$1
shift
TIMEFORMAT='%R %U %S'
# bash's `time` writes to the group's standard error, so the command's own
# goes to a copy of it, on a descriptor that bash picks free: make hands its
# job slots down on inherited ones.
exec {stderr}>&2
{ time "$@" 2>&$stderr {stderr}>&-; } 2>>"$file"
