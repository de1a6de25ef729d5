#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Every file in
# scripts/deps/*.txt lists packages, one per line ('#' starts a comment).
# Only missing packages are installed, so a second run is quick.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(cat "$here"/deps/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Per-subsystem set-up steps beyond Debian packages (scripts/deps/*.sh).
for s in "$here"/deps/*.sh; do
    [ -e "$s" ] || continue
    bash "$s"
done
