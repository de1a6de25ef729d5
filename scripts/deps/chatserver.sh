#!/usr/bin/env bash
# npm installs Ruffle and the browser driver during the build. A Node.js from
# another source may bring its own npm; Debian's nodejs package needs the npm
# package beside it.
set -euo pipefail
if ! command -v npm >/dev/null 2>&1; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends npm
fi
