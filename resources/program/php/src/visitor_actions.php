<?php
// ---------------------------------------------------------------------------
// The visitor's actions: status, open, send, poll, email. Each returns its
// answer; the dispatcher sends it.

const RIVU_MAX_OPENS = 20;            // conversations one address may open ...
const RIVU_OPENS_SECONDS = 600;       // ... within this many seconds
const RIVU_PRESENCE_CACHE_SECONDS = 10;  // a presence answer asked by GET may be kept this long

// "status": whether an operator is online (and the office hours), and held
// messages e-mailed when they are due, in one look-up.
function rivu_status(RivuDb $db): array
{
    $row = $db->row('SELECT (' . RIVU_PRESENT . ') AS online, (' . RIVU_NOTICE_DUE . ') AS due',
        [time() - RIVU_PRESENCE_SECONDS]);
    rivu_send_notices_due($db, $row['due'] ?? null);
    rivu_presence_cacheable();
    return ['ok' => true] + rivu_presence(($row['online'] ?? null) !== null);
}

// The presence is the same for every visitor: asked by GET (as the light
// chat asks), the answer may be kept a few seconds by the browser and by a
// proxy or CDN in front of the script, one copy per page origin. The answer
// to a local page (the program's own browser, known by its mark) is kept by
// nobody.
function rivu_presence_cacheable(): void
{
    $method = $_SERVER['REQUEST_METHOD'] ?? 'GET';
    $origin = strtolower((string)($_SERVER['HTTP_ORIGIN'] ?? ''));
    if (($method !== 'GET' && $method !== 'HEAD') || $origin === 'null' || str_starts_with($origin, 'file:')) {
        return;
    }
    header('Cache-Control: public, max-age=' . RIVU_PRESENCE_CACHE_SECONDS);
    header('Vary: Origin');
}

// "open": a new conversation (or one of the address's own handed out
// again), its number and secret token, and the presence.
function rivu_visitor_open(RivuDb $db): array
{
    $name = trim(preg_replace('/[\x00-\x1F\x7F]/', '', rivu_param('name')));
    // At most 60 characters, cut between characters.
    $name = preg_match('/^.{0,60}/us', $name, $cut) ? $cut[0] : '';
    $token = bin2hex(random_bytes(16));
    $now = time();
    $addr = rivu_client_address();
    rivu_refuse_blocked($db, $addr);
    rivu_housekeeping($db);
    $id = $db->write(function (RivuDb $db) use ($token, $name, $now, $addr) {
        // The address's bucket row serialises its opens on the database servers.
        $db->lockRow('buckets', 'name', 'open:' . $addr, ['tokens' => 0, 'at' => $now]);
        $db->run('UPDATE buckets SET at = ? WHERE name = ?', [$now, 'open:' . $addr]);
        $opened = (int)$db->value('SELECT COUNT(*) FROM conversations WHERE addr = ? AND started >= ?',
            [$addr, $now - RIVU_OPENS_SECONDS]);
        if ($opened >= RIVU_MAX_OPENS) {
            return 0;
        }
        $burst = (float)rivu_setting('SEND_BURST');
        $reuse = rivu_chat_to_reuse($db, $addr);
        if ($reuse === 0) {
            return -1;
        }
        if ($reuse !== null) {
            // Handed out as a new chat; a message written in it meanwhile makes it no longer free.
            if ($db->run('UPDATE conversations SET token = ?, visitor = ?, state = \'waiting\', started = ?,
                last_activity = ?, tokens = ?, tokens_at = ?, offline = 0, waiting_since = 0
                WHERE id = ? AND msgs = 0', [$token, $name, $now, $now, $burst, (float)$now, $reuse]) !== 1) {
                throw new RivuRetry('written meanwhile');
            }
            return $reuse;
        }
        return $db->insert('INSERT INTO conversations (token, visitor, state, started, last_activity, addr,
            tokens, tokens_at) VALUES (?, ?, \'waiting\', ?, ?, ?, ?, ?)',
            [$token, $name, $now, $now, $addr, $burst, (float)$now]);
    });
    if ($id === 0) {
        rivu_fail('busy', 'Too many chats were started from here. Please try again in a few minutes.');
    }
    if ($id === -1) {
        rivu_fail('busy', 'Your chats from here are waiting for an answer. Please wait for the operator.');
    }
    rivu_note_visitor($db, $id);
    return ['ok' => true, 'conv' => $id, 'token' => $token] + rivu_presence(rivu_operator_present($db));
}

// Whether the chat $addr opens may be a new one: null when it may, else the
// one of its open chats in which nothing was written that was opened
// longest ago, to be handed out again (0: there is none).
function rivu_chat_to_reuse(RivuDb $db, string $addr): ?int
{
    $open = $db->rows("SELECT id, msgs FROM conversations WHERE addr = ? AND state <> 'closed'
        ORDER BY started, id", [$addr]);
    if (count($open) < max(1, (int)rivu_setting('MAX_CHATS_PER_ADDRESS'))) {
        return null;
    }
    foreach ($open as $c) {
        if ((int)$c['msgs'] === 0) {
            return (int)$c['id'];
        }
    }
    return 0;
}

// What the visitor's browser tells of the visitor with the chat's first
// message: the random id it keeps for this site (so a visitor's earlier chats
// are known), the page, where the visitor came from, the browser's languages
// and time zone. Fields that are malformed are left out.
function rivu_visitor_context(): array
{
    $vid = rivu_param('vid');
    $lang = rivu_param('lang');
    $zone = rivu_param('zone');
    $tz = rivu_param('tz');
    $tag = '[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*';
    return [
        'visitor_id' => preg_match('/^[A-Za-z0-9_-]{16,64}$/', $vid) ? $vid : '',
        'page_url' => rivu_web_address(rivu_param('url')),
        'page_title' => rivu_line(rivu_param('title'), 200),
        'referrer' => rivu_web_address(rivu_param('ref')),
        'language' => strlen($lang) <= 64 && preg_match("/^$tag(,$tag)*$/", $lang) ? $lang : '',
        'timezone' => preg_match('#^[A-Za-z][A-Za-z0-9_+/-]{0,63}$#', $zone) ? $zone : '',
        'tz_offset' => preg_match('/^-?[0-9]{1,4}$/', $tz) && abs((int)$tz) <= 900 ? (int)$tz : null,
    ];
}

// Keeps what the visitor's browser told with the chat $conv just opened.
function rivu_note_visitor(RivuDb $db, int $conv): void
{
    $context = rivu_visitor_context();
    $db->write(function (RivuDb $db) use ($conv, $context) {
        $db->run('UPDATE conversations SET ' . implode(' = ?, ', array_keys($context)) . ' = ? WHERE id = ?',
            array_merge(array_values($context), [$conv]));
    });
}

// "send": a message of the visitor's, kept within the limits; left for the
// owner's e-mail when nobody can answer.
function rivu_visitor_send(RivuDb $db): array
{
    $conv = rivu_visitor_conversation($db);
    rivu_refuse_blocked($db, rivu_client_address());
    $text = rivu_clean_text(rivu_param('text'));
    $sid = rivu_send_id();
    $result = rivu_store($db, (int)$conv['id'], 'visitor', $text, $sid,
        !rivu_presence(rivu_operator_present($db))['online']);
    rivu_send_notices_due($db, $db->value(RIVU_NOTICE_DUE));
    return rivu_stored_reply($result);
}

// "poll", the visitors' most frequent request: the conversation and the
// operator's presence in one look-up.
function rivu_visitor_poll(RivuDb $db): array
{
    $token = rivu_param('token');
    $since = rivu_int_param('since');
    $conv = $db->row('SELECT id, token, state, (' . RIVU_PRESENT . ') AS online, (' . RIVU_NOTICE_DUE . ') AS due
        FROM conversations WHERE id = ?', [time() - RIVU_PRESENCE_SECONDS, rivu_int_param('conv')]);
    if ($conv === null || !hash_equals($conv['token'], $token)) {
        rivu_fail('noconv', 'This conversation does not exist.');
    }
    rivu_send_notices_due($db, $conv['due']);
    return ['ok' => true, 'online' => rivu_presence($conv['online'] !== null)['online'],
        'state' => $conv['state'], 'messages' => rivu_messages($db, (int)$conv['id'], $since)]
        + rivu_visitor_poll_notes($db, (int)$conv['id']);
}

// What a visitor's poll brings along: "typing" (1 while the visitor types;
// the chat sends it every few seconds at most) and the page the visitor has
// moved to ("url", "title"). Gives what the visitor's chat shows from it:
// whether the operator is typing.
function rivu_visitor_poll_notes(RivuDb $db, int $conv): array
{
    $set = [];
    if (rivu_param('typing') === '1') {
        $set['visitor_typing'] = time();
    }
    if (rivu_param('url') !== '') {
        $set['page_url'] = rivu_web_address(rivu_param('url'));
        $set['page_title'] = rivu_line(rivu_param('title'), 200);
    }
    if ($set !== []) {
        $db->write(function (RivuDb $db) use ($conv, $set) {
            $db->run('UPDATE conversations SET ' . implode(' = ?, ', array_keys($set)) . " = ? WHERE id = ?
                AND state <> 'closed'", array_merge(array_values($set), [$conv]));
        });
    }
    return ['typing' => rivu_typing($db, $conv, 'operator')];
}

// "email": the visitor's answer to "where may we send the answer?" (empty:
// none); the messages held for it are e-mailed now.
function rivu_visitor_email(RivuDb $db): array
{
    $conv = rivu_visitor_conversation($db);
    $address = rivu_email_param();
    rivu_take_email($db, (int)$conv['id'], $address);
    return ['ok' => true, 'email' => $address];
}
