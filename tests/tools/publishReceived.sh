#!/usr/bin/env bash
# The chatfile tool publishes a received chat the way the program does: the
# pictures and the sound it names outside its folder are left out with a
# notice naming each, and the script it came with is not published.
#   publishReceived.sh CHATFILE_TOOL TEST_DATA_FOLDER
set -euo pipefail
tool="$1"
data="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
home="$work/home"
chat="$home/site/chat"
mkdir -p "$chat" "$home/.ssh"
for f in .ssh/id_rsa notes.txt .bash_history; do printf 'private: %s\n' "$f" > "$home/$f"; done
cp "$data/hostile/received.xml" "$data/hostile/received.php" "$data/picture64x48.png" "$chat/"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

status=0
QT_QPA_PLATFORM=offscreen "$tool" publish "$chat/received.xml" "$work/out" 2> "$work/told" || status=$?
[ "$status" -eq 0 ] || fail "the tool ended with $status: $(cat "$work/told")"
for name in '../../.ssh/id_rsa' 'C:\Users\me\Documents\notes.txt' '../../.bash_history' '../../notes.txt'; do
    grep -qF "\"$name\" was left out" "$work/told" || fail "no notice names $name"
done
for name in id_rsa notes.txt .bash_history; do
    [ ! -e "$work/out/$name" ] || fail "$name was published"
done
if grep -rqF 'private: ' "$work/out"; then fail "a private file's text was published"; fi
if grep -qF '$_GET["x"]' "$work/out/received.php"; then fail "the planted code was published"; fi
grep -qF "\$THE_ADMIN_USER = 'boss';" "$work/out/received.php" || fail "the login did not come along"
cmp -s "$chat/picture64x48.png" "$work/out/picture64x48.png" || fail "the plainly named picture was not published"
echo "$failures failed"
[ "$failures" -eq 0 ]
