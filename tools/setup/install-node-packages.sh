#!/bin/sh
# Installs the browser tests' npm packages from their lock file, once and
# again whenever the lock file changes. It downloads no browser: the tests
# drive Debian's Chromium.
set -eu

folder="$(cd "$(dirname "$0")/../../tests/browser" && pwd)"
stamp="$folder/node_modules/.installed-package-lock.json"
if [ -f "$stamp" ] && cmp -s "$folder/package-lock.json" "$stamp"; then
    exit 0
fi

if ! command -v npm >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "npm is missing: run 'make' as root once, or install Debian's npm" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi

echo "installing the browser tests' npm packages"
(cd "$folder" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
cp "$folder/package-lock.json" "$stamp"
