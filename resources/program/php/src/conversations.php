<?php
// ---------------------------------------------------------------------------
// What both sides share: a conversation, the text of a message, storing one
// within the limits, typing notes, blocked addresses.

const RIVU_MAX_TEXT_BYTES = 4000;     // longest message accepted
const RIVU_MAX_BATCH = 200;           // most messages handed out by one poll
const RIVU_TYPING_SECONDS = 6;        // a typing note counts this long (the chats send one every few seconds)
const RIVU_BLOCKED_MESSAGE = 'Sorry, this chat cannot take messages from your connection.';

// A message text as the visitor or operator typed it: valid UTF-8, line ends
// made LF, control characters dropped. It is kept and handed out as plain
// text; nothing in it is interpreted.
function rivu_clean_text(string $text): string
{
    if ($text === '' || !preg_match('//u', $text)) {
        rivu_fail('badtext', 'The message is empty or not valid text.');
    }
    if (strlen($text) > RIVU_MAX_TEXT_BYTES) {
        rivu_fail('toolong', 'The message is too long.');
    }
    $text = str_replace(["\r\n", "\r"], "\n", $text);
    $text = preg_replace('/[\x00-\x08\x0B\x0C\x0E-\x1F\x7F]/', '', $text);
    if (trim($text) === '') {
        rivu_fail('badtext', 'The message is empty or not valid text.');
    }
    return $text;
}

// The id the chat client gave a message, so a send it repeats after a lost
// answer is stored once.
function rivu_send_id(): ?string
{
    $sid = rivu_param('sid');
    if ($sid === '') {
        return null;
    }
    if (!preg_match('/^[A-Za-z0-9_-]{8,64}$/', $sid)) {
        rivu_fail('badfield', 'The field "sid" must be 8 to 64 letters, digits, "-" or "_".');
    }
    return $sid;
}

// The messages of a conversation after $since. A visitor's message carries
// the send id its chat gave it ("sid"), so a chat that lost the answer to a
// send knows the message as its own when a poll brings it.
function rivu_messages(RivuDb $db, int $conv, int $since): array
{
    $out = [];
    foreach ($db->rows('SELECT id, sender, body, sent, sid FROM messages WHERE conv = ? AND id > ? ORDER BY id LIMIT '
        . RIVU_MAX_BATCH, [$conv, $since]) as $row) {
        $m = ['id' => (int)$row['id'], 'from' => $row['sender'], 'text' => $row['body'], 'time' => (int)$row['sent']];
        if ($row['sender'] === 'visitor' && $row['sid'] !== null) {
            $m['sid'] = $row['sid'];
        }
        $out[] = $m;
    }
    return $out;
}

function rivu_conversation(RivuDb $db, int $conv): ?array
{
    return $db->row('SELECT id, token, visitor, state, offline FROM conversations WHERE id = ?', [$conv]);
}

// The visitor's own conversation: its number and the secret token handed out
// when it was opened must both match.
function rivu_visitor_conversation(RivuDb $db): array
{
    $token = rivu_param('token');
    $row = rivu_conversation($db, rivu_int_param('conv'));
    if ($row === null || !hash_equals($row['token'], $token)) {
        rivu_fail('noconv', 'This conversation does not exist.');
    }
    return $row;
}

// A conversation the operator names ("conv").
function rivu_operator_conversation(RivuDb $db): array
{
    $row = rivu_conversation($db, rivu_int_param('conv'));
    if ($row === null) {
        rivu_fail('noconv', 'This conversation does not exist.');
    }
    return $row;
}

// Stores a message of the visitor or the operator in one transaction: the
// conversation is locked first, a send id seen before gives back the message
// it stored, then the limits are taken. Answers
// ['ok', id, kept] or [error, wait].
function rivu_store(RivuDb $db, int $conv, string $sender, string $text, ?string $sid, bool $nobodyOnline): array
{
    $addr = rivu_client_address();
    return $db->write(function (RivuDb $db) use ($conv, $sender, $text, $sid, $nobodyOnline, $addr) {
        $now = microtime(true);
        $c = $db->row('SELECT id, state, msgs, offline, tokens, tokens_at, waiting_since, addr, bytes
            FROM conversations WHERE id = ?'
            . $db->forUpdate(), [$conv]);
        if ($c === null) {
            return ['noconv', 0];
        }
        if ($sid !== null) {
            $earlier = $db->value('SELECT id FROM messages WHERE conv = ? AND sid = ?', [$conv, $sid]);
            if ($earlier !== null) {
                return ['ok', (int)$earlier, (int)$c['offline'] === 1];
            }
        }
        if ($c['state'] === 'closed') {
            return ['closed', 0];
        }
        $visitor = $sender === 'visitor';
        $tokens = (float)$c['tokens'];
        $tokensAt = (float)$c['tokens_at'];
        if ($visitor) {
            if ((int)$c['msgs'] >= (int)rivu_setting('MAX_MESSAGES_PER_CHAT')) {
                return ['chatfull', 0];
            }
            [$ok, $tokens, $wait] = rivu_take_token($tokens, $tokensAt, (float)rivu_setting('SEND_RATE'),
                (float)rivu_setting('SEND_BURST'), $now);
            if (!$ok) {
                return ['slowdown', $wait];
            }
            $tokensAt = $now;
            $burst = (float)rivu_setting('ADDRESS_BURST');
            $b = $db->lockRow('buckets', 'name', 'send:' . $addr, ['tokens' => $burst, 'at' => $now]);
            [$ok, $left, $wait] = rivu_take_token((float)$b['tokens'], (float)$b['at'],
                (float)rivu_setting('ADDRESS_RATE'), $burst, $now);
            if (!$ok) {
                return ['slowdown', $wait];
            }
            $db->run('UPDATE buckets SET tokens = ?, at = ? WHERE name = ?', [$left, $now, 'send:' . $addr]);
        }
        // The room it takes: in its chat, among the chats of the address that
        // opened it, and in the whole store. The operator's answers are kept
        // in any case.
        $bytes = strlen($text) + RIVU_MESSAGE_OVERHEAD;
        if ($visitor && (int)$c['bytes'] + $bytes > (int)((float)rivu_setting('MAX_STORED_KB_PER_CHAT') * 1024)) {
            return ['chatfull', 0];
        }
        if (!rivu_address_room($db, (string)$c['addr'], $bytes) && $visitor) {
            return ['addressfull', 0];
        }
        $young = $visitor ? ['chat' => (int)$c['bytes'], 'network' => rivu_network_of((string)$c['addr'])] : null;
        if (!rivu_take_room($db, $bytes, !$visitor, $young)) {
            return ['storagefull', 0];
        }
        $second = (int)$now;
        $id = $db->insert('INSERT INTO messages (conv, sender, body, sent, sid) VALUES (?, ?, ?, ?, ?)',
            [$conv, $sender, $text, $second, $sid]);
        // A visitor who writes while nobody is online leaves a message; it
        // stays marked until the operator answers.
        $offline = $visitor ? ((int)$c['offline'] === 1 || $nobodyOnline ? 1 : 0) : 0;
        // The visitor waits from the first message the operator has not answered.
        $waited = $c['state'] === 'waiting' && (int)$c['msgs'] > 0;
        $since = $visitor ? ($waited ? (int)$c['waiting_since'] : $second) : 0;
        $db->run('UPDATE conversations SET msgs = msgs + 1, last_msg = ?, last_activity = ?, offline = ?,
            tokens = ?, tokens_at = ?, state = ?, waiting_since = ?, bytes = bytes + ? WHERE id = ?',
            [$id, $second, $offline, $tokens, $tokensAt, $visitor ? 'waiting' : 'open', $since, $bytes, $conv]);
        $db->run('UPDATE address_bytes SET bytes = bytes + ? WHERE addr = ?', [$bytes, (string)$c['addr']]);
        if ($visitor && $nobodyOnline) {
            rivu_hold_notice($db, $conv, $id, $second);
        }
        return ['ok', $id, $offline === 1];
    });
}

// What every request that would write is told while the database has no
// room left (a full disk).
const RIVU_CANNOT_STORE = 'The chat server cannot store messages just now. Please try again later.';

// What the sender is told when rivu_store did not keep the message.
const RIVU_NOT_STORED = [
    'noconv' => 'This conversation does not exist.',
    'closed' => 'This conversation has been closed.',
    'chatfull' => 'This chat holds as many messages as it can. Please start a new chat.',
    'addressfull' => 'The chat cannot keep more messages from your address just now. Please try again later.',
    'storagefull' => 'The chat cannot keep more messages just now. Please try again later.',
];

// The answer to a send or an answer: what rivu_store gave, or its refusal.
function rivu_stored_reply(array $result): array
{
    [$outcome, $value] = $result;
    if ($outcome === 'ok') {
        return ['ok' => true, 'id' => $value] + ($result[2] ? ['kept' => true] : []);
    }
    if ($outcome === 'slowdown') {
        $wait = max(1, $value);
        throw new RivuRefusal('slowdown', 'Messages are coming too fast. Please wait ' . $wait
            . ' seconds and send again.', ['retry' => $wait]);
    }
    $outcome = isset(RIVU_NOT_STORED[$outcome]) ? $outcome : 'storagefull';
    throw new RivuRefusal($outcome, RIVU_NOT_STORED[$outcome]);
}

// Whether $who ("visitor" or "operator") of chat $conv is typing: a note of
// theirs came in the last few seconds, after their last message.
function rivu_typing(RivuDb $db, int $conv, string $who): bool
{
    $column = $who === 'operator' ? 'operator_typing' : 'visitor_typing';
    $row = $db->row("SELECT c.$column AS noted, (SELECT MAX(m.sent) FROM messages m WHERE m.conv = c.id AND m.sender = ?)
        AS said FROM conversations c WHERE c.id = ? AND c.state <> 'closed' AND c.$column >= ?",
        [$who, $conv, time() - RIVU_TYPING_SECONDS]);
    return $row !== null && (int)$row['noted'] > (int)($row['said'] ?? 0);
}

function rivu_is_blocked(RivuDb $db, string $addr): bool
{
    return $db->value('SELECT 1 FROM blocked WHERE addr = ?', [$addr]) !== null;
}

function rivu_refuse_blocked(RivuDb $db, string $addr): void
{
    if (rivu_is_blocked($db, $addr)) {
        rivu_fail('blocked', RIVU_BLOCKED_MESSAGE);
    }
}

// A web page's address as the visitor's browser gave it; anything that is not
// an http or https address is left out. Its query and fragment (which may
// carry what the visitor searched for, or a token of theirs) are left out
// too, unless $RIVU_KEEP_PAGE_QUERY asks for them.
function rivu_web_address(string $url): string
{
    $url = rivu_line($url, 1000);
    if (!preg_match('#^https?://[^\s/?\#]+#i', $url)) {
        return '';
    }
    return (int)rivu_setting('KEEP_PAGE_QUERY') === 1 ? $url : preg_replace('/[?#].*$/s', '', $url);
}
