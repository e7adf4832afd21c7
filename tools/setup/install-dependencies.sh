#!/bin/sh
# Installs the Debian packages listed in debian-packages.txt that this
# machine lacks. Does nothing when every package is present.
set -eu

list="$(dirname "$0")/debian-packages.txt"
missing=""
needs_i386=no
for package in $(grep -v '^#' "$list"); do
    # A package installed for two architectures answers with one line each.
    if dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -qx 'install ok installed'; then
        continue
    fi
    missing="$missing $package"
    case "$package" in *:i386) needs_i386=yes ;; esac
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages:$missing" >&2
    echo "run 'make' as root once, or install them with apt-get" >&2
    exit 1
fi

echo "installing Debian packages:$missing"
if [ "$needs_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing
