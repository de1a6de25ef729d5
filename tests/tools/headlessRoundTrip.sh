#!/usr/bin/env bash
# Reading and writing a chat file needs no display: the chatfile tool runs
# with no display platform at all, writes what it reads, and a label keeps the
# size the file gave it (nothing there measures texts).
#   headlessRoundTrip.sh CHATFILE_TOOL DESIGN.xml
set -euo pipefail
tool="$1"
design="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$design" "$work/chat.xml"
run() { env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$tool" roundtrip "$work/chat.xml"; }
run > "$work/first.xml"
cp "$work/first.xml" "$work/chat.xml"
run > "$work/second.xml"
cmp "$work/first.xml" "$work/second.xml"
# The labels' sizes are the file's own.
grep -q 'lblw="150"' "$work/first.xml"
grep -q 'lblh="26"' "$work/first.xml"
echo "read and written twice without a display; the same both times"
