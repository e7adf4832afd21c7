#!/bin/sh
# Runs a test program as on a system that refuses new user namespaces, and
# so module processes namespaces of their own: inside a user namespace whose
# own limit of them is 0. Exit status 77, which ctest counts as skipped,
# where this system refuses user namespaces already: then every test runs
# so.
if ! unshare -Ur true 2>/dev/null; then
    echo "skipped: this system refuses user namespaces, so every other test already runs without them"
    exit 77
fi
exec unshare -Ur sh -c '
    echo 0 > /proc/sys/user/max_user_namespaces || exit 1
    if unshare -U true 2>/dev/null; then echo "user namespaces still allowed" >&2; exit 1; fi
    exec "$@"' sh "$@"
