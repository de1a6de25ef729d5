#!/usr/bin/env bash
# Installs what is missing, builds, and starts Marrowind Rivu Vivo.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${RIVU_BUILD_DIR:-$root/build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting the program under Xvfb."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/program/rivuvivo"
fi
exec "$build/program/rivuvivo"
