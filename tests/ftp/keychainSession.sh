#!/usr/bin/env bash
# Runs a test program against a desktop keychain of its own: a private D-Bus
# session with gnome-keyring's Secret Service in it, unlocked, its keyrings in
# a temporary folder. The user's own session and keychain are never reached.
#   keychainSession.sh PROGRAM [ARGS...]
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data" "$work/config"
mkdir -m 700 "$work/runtime"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
status=0
dbus-run-session -- bash -c '
    set -u
    # The keyring daemon of this session, its login keyring unlocked.
    printf "session" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$HOME/keyring.log" 2>&1 &
    daemon=$!
    up=""
    for _ in $(seq 1 100); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
            up=1
            break
        fi
        sleep 0.1
    done
    if [ -z "$up" ]; then
        echo "the keyring daemon did not come up:" >&2
        cat "$HOME/keyring.log" >&2
        kill "$daemon" 2>/dev/null
        exit 1
    fi
    status=0
    "$@" || status=$?
    kill "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null
    exit "$status"
' keychainSession "$@" || status=$?
exit "$status"
