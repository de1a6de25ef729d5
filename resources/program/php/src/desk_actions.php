<?php
// ---------------------------------------------------------------------------
// The operator's desk: the login, the list in pages with what visitors wrote
// since the desk last looked, reading and answering a chat, closing chats,
// blocked addresses and the desk's own status. Every action but the login
// runs with the operator's key checked by the dispatcher; each returns its
// answer.

const RIVU_LIST_SIZE = 100;           // conversations on one page of the console's list
const RIVU_NEWS_SIZE = 50;            // visitors' messages handed to the desk by one list
const RIVU_EARLIER_CHATS = 20;        // a visitor's earlier chats shown beside a chat
const RIVU_EMPTY_GRACE_SECONDS = 120; // "Close all empty chats" leaves chats opened this recently

// A visitor whose last message has not been answered yet waits, however
// long ago it was written; a chat nobody has written in never waits.
const RIVU_WAITING = "c.state = 'waiting' AND c.msgs > 0";
// Conversations the console lists: open or waiting and not gone idle; a chat
// waiting for an answer stays until the operator has seen to it.
const RIVU_LISTED = "c.state IN ('waiting', 'open') AND (c.last_activity >= ? OR c.offline = 1 OR ("
    . RIVU_WAITING . '))';

// How many chats the list holds: in all, waiting, left while nobody was
// online, and opened with nothing written yet.
function rivu_list_counts(RivuDb $db): array
{
    $row = $db->row('SELECT COUNT(*) AS total, SUM(CASE WHEN ' . RIVU_WAITING . ' THEN 1 ELSE 0 END) AS waiting,
        SUM(CASE WHEN c.offline = 1 THEN 1 ELSE 0 END) AS offline,
        SUM(CASE WHEN c.msgs = 0 THEN 1 ELSE 0 END) AS empty FROM conversations c WHERE ' . RIVU_LISTED,
        [time() - RIVU_IDLE_SECONDS]);
    return ['total' => (int)($row['total'] ?? 0), 'waiting' => (int)($row['waiting'] ?? 0),
        'offline' => (int)($row['offline'] ?? 0), 'empty' => (int)($row['empty'] ?? 0)];
}

// A listed conversation as the desk shows it. "state" is "waiting" (the
// visitor's last message is unanswered), "open" (answered) or "empty" (opened,
// nothing written yet).
function rivu_list_entry(array $row): array
{
    $msgs = (int)$row['msgs'];
    $waiting = $row['state'] === 'waiting' && $msgs > 0;
    return ['conv' => (int)$row['id'], 'visitor' => $row['visitor'],
        'state' => $msgs === 0 ? 'empty' : ($waiting ? 'waiting' : $row['state']),
        'started' => (int)$row['started'], 'last' => (int)$row['last_activity'],
        'waitingSince' => $waiting ? (int)$row['waiting_since'] : 0, 'msgs' => $msgs,
        'lastId' => (int)$row['last_msg'], 'lastText' => (string)$row['last_text'],
        'offline' => (int)$row['offline'] === 1];
}

const RIVU_ENTRY_COLUMNS = 'c.id, c.visitor, c.state, c.started, c.last_activity, c.offline, c.last_msg, c.msgs,
    c.waiting_since, m.body AS last_text';

// "login": an operator's name and password (rivu_login says what else).
function rivu_desk_login(RivuDb $db): array
{
    return rivu_login($db);
}

// "list": one page of the list: waiting visitors first, the longest waiting
// at the top; then the conversations going on; then chats opened with
// nothing written yet. With "since" (the last message id the desk has seen)
// the visitors' messages written after it come along, whatever page they are
// on. The desk's polls also do the hourly housekeeping.
function rivu_desk_list(RivuDb $db): array
{
    rivu_housekeeping($db);
    $page = rivu_int_param('page');
    $counts = rivu_list_counts($db);
    $rows = $db->rows('SELECT ' . RIVU_ENTRY_COLUMNS . '
        FROM conversations c LEFT JOIN messages m ON m.id = c.last_msg
        WHERE ' . RIVU_LISTED . '
        ORDER BY CASE WHEN ' . RIVU_WAITING . ' THEN 0 WHEN c.msgs > 0 THEN 1 ELSE 2 END,
            CASE WHEN ' . RIVU_WAITING . ' THEN c.waiting_since ELSE 0 END, c.id
        LIMIT ' . RIVU_LIST_SIZE . ' OFFSET ' . ($page * RIVU_LIST_SIZE),
        [time() - RIVU_IDLE_SECONDS]);
    $reply = ['ok' => true, 'conversations' => rivu_with_visitor_notes($db, array_map('rivu_list_entry', $rows)),
        'total' => $counts['total'],
        'waiting' => $counts['waiting'], 'offline' => $counts['offline'], 'empty' => $counts['empty'],
        'page' => $page, 'pages' => max(1, (int)ceil($counts['total'] / RIVU_LIST_SIZE)), 'now' => time(),
        'historyFrom' => rivu_history_from($db), 'store' => rivu_store_fullness($db)];
    // The news reach as far as the mark the desk is given, and no further: a
    // message stored between the two reads comes with the next list, once.
    // (Messages show in the order of their ids: each store takes the store's
    // room counter in rivu_take_room before it makes its message.)
    $reply['latest'] = (int)$db->value('SELECT COALESCE(MAX(id), 0) FROM messages');
    if (rivu_param('since') !== '') {
        $news = [];
        foreach ($db->rows("SELECT m.id, m.conv, m.body, m.sent, c.visitor,
                CASE WHEN EXISTS (SELECT 1 FROM messages p WHERE p.conv = m.conv AND p.id < m.id) THEN 0 ELSE 1 END AS first
                FROM messages m JOIN conversations c ON c.id = m.conv
                WHERE m.id > ? AND m.id <= ? AND m.sender = 'visitor' ORDER BY m.id LIMIT " . RIVU_NEWS_SIZE,
            [rivu_int_param('since'), $reply['latest']]) as $m) {
            $news[] = ['id' => (int)$m['id'], 'conv' => (int)$m['conv'], 'visitor' => $m['visitor'],
                'text' => $m['body'], 'time' => (int)$m['sent'], 'first' => (int)$m['first'] === 1];
        }
        $reply['news'] = $news;
        // More than one list hands out: the desk asks again from the last one.
        if (count($news) === RIVU_NEWS_SIZE) {
            $reply['latest'] = end($news)['id'];
        }
    }
    return $reply;
}

// The list's chats with what the desk shows of each beyond the messages:
// whether the visitor is typing, the title and address of their page.
function rivu_with_visitor_notes(RivuDb $db, array $entries): array
{
    if ($entries === []) {
        return $entries;
    }
    $in = implode(', ', array_map(fn($e) => (int)$e['conv'], $entries));
    $notes = [];
    foreach ($db->rows("SELECT c.id, c.page_url, c.page_title, CASE WHEN c.visitor_typing < ? THEN 0
            WHEN c.visitor_typing > COALESCE((SELECT MAX(m.sent) FROM messages m WHERE m.conv = c.id
                AND m.sender = 'visitor'), 0) THEN 1 ELSE 0 END AS typing
            FROM conversations c WHERE c.id IN ($in)", [time() - RIVU_TYPING_SECONDS]) as $row) {
        $notes[(int)$row['id']] = ['typing' => (int)$row['typing'] === 1, 'page' => $row['page_url'],
            'title' => $row['page_title']];
    }
    return array_map(fn($e) => $e + ($notes[$e['conv']] ?? ['typing' => false, 'page' => '', 'title' => '']), $entries);
}

// What the desk shows beside the chat it reads: whether the visitor is typing
// and who the visitor is. With "typing" 1 the operator's own note (sent with
// the desk's reads, every few seconds at most) is kept first, for the
// visitor's chat to show.
function rivu_read_notes(RivuDb $db, int $conv): array
{
    if (rivu_param('typing') === '1') {
        $db->write(function (RivuDb $db) use ($conv) {
            $db->run("UPDATE conversations SET operator_typing = ? WHERE id = ? AND state <> 'closed'", [time(), $conv]);
        });
    }
    $c = $db->row('SELECT visitor_id, vid_proven, page_url, page_title, referrer, language, timezone, tz_offset,
        started, addr FROM conversations WHERE id = ?', [$conv]);
    $earlier = [];
    $total = 0;
    $known = $c !== null && (int)$c['vid_proven'] === 1 && $c['visitor_id'] !== '';
    if ($known) {
        $where = 'c.visitor_id = ? AND c.vid_proven = 1 AND c.id <> ? AND c.msgs > 0';
        $total = (int)$db->value("SELECT COUNT(*) FROM conversations c WHERE $where", [$c['visitor_id'], $conv]);
        $earlier = array_map('rivu_list_entry', $db->rows('SELECT ' . RIVU_ENTRY_COLUMNS . '
            FROM conversations c LEFT JOIN messages m ON m.id = c.last_msg WHERE ' . $where . '
            ORDER BY c.started DESC, c.id DESC LIMIT ' . RIVU_EARLIER_CHATS, [$c['visitor_id'], $conv]));
    }
    return ['typing' => rivu_typing($db, $conv, 'visitor'), 'about' => $c === null ? null : [
        'page' => $c['page_url'], 'title' => $c['page_title'], 'referrer' => $c['referrer'],
        'language' => $c['language'], 'timezone' => $c['timezone'],
        'tzOffset' => $c['tz_offset'] === null ? null : (int)$c['tz_offset'], 'started' => (int)$c['started'],
        'addr' => $c['addr'], 'network' => rivu_network_of((string)$c['addr']), 'known' => $known,
        'earlier' => $earlier, 'earlierTotal' => $total]];
}

// "read": a conversation's messages since "since", with who the visitor is.
function rivu_desk_read(RivuDb $db): array
{
    $conv = rivu_operator_conversation($db);
    $more = $db->row('SELECT addr, email FROM conversations WHERE id = ?', [(int)$conv['id']]);
    $addr = (string)($more['addr'] ?? '');
    return ['ok' => true, 'state' => $conv['state'], 'visitor' => $conv['visitor'],
        'email' => (string)($more['email'] ?? ''),
        'offline' => (int)$conv['offline'] === 1, 'blocked' => $addr !== '' && rivu_is_blocked($db, $addr),
        'messages' => rivu_messages($db, (int)$conv['id'], rivu_int_param('since'))]
        + rivu_read_notes($db, (int)$conv['id']);
}

// "answer": the operator's message, always kept.
function rivu_desk_answer(RivuDb $db): array
{
    $conv = rivu_operator_conversation($db);
    $text = rivu_clean_text(rivu_param('text'));
    $sid = rivu_send_id();
    return rivu_stored_reply(rivu_store($db, (int)$conv['id'], 'operator', $text, $sid, false));
}

// "close": the conversation ends; it stays in the history until it is purged.
function rivu_desk_close(RivuDb $db): array
{
    $conv = rivu_operator_conversation($db);
    $db->write(function (RivuDb $db) use ($conv) {
        $db->run('UPDATE conversations SET state = \'closed\', offline = 0, last_activity = ? WHERE id = ?',
            [time(), $conv['id']]);
    });
    return ['ok' => true];
}

// "closeempty": every chat opened with nothing written in it is closed,
// but for those opened a moment ago: their visitor's first message may be
// on its way.
function rivu_desk_close_empty(RivuDb $db): array
{
    $now = time();
    $closed = $db->write(function (RivuDb $db) use ($now) {
        return $db->run("UPDATE conversations SET state = 'closed', last_activity = ?
            WHERE state IN ('waiting', 'open') AND msgs = 0 AND started < ?", [$now, $now - RIVU_EMPTY_GRACE_SECONDS]);
    });
    return ['ok' => true, 'closed' => $closed];
}

// "closewaiting": clears a flood. Closes the chats waiting for an answer
// (or opened with nothing written) that came from "addr" (an address, or a
// network such as 203.0.113.0/24 or 2001:db8::/48) and/or were opened
// before "before" (a unix time); at least one of the two. Closed, a flood's
// chats are the first deleted when the store needs room.
function rivu_desk_close_waiting(RivuDb $db): array
{
    $net = trim(rivu_param('addr'));
    $before = rivu_int_param('before');
    if ($net === '' && $before <= 0) {
        rivu_fail('badfield', 'Say which chats to close: an address or network ("addr"), a time ("before"), or both.');
    }
    if ($net !== '' && !rivu_network_valid($net)) {
        rivu_fail('badfield', 'The field "addr" must be an address or a network such as 203.0.113.0/24.');
    }
    $now = time();
    $closed = $db->write(function (RivuDb $db) use ($net, $before, $now) {
        $where = "state = 'waiting'" . ($before > 0 ? ' AND started < ?' : '');
        $ids = [];
        foreach ($db->rows("SELECT id, addr FROM conversations WHERE $where", $before > 0 ? [$before] : []) as $c) {
            if ($net === '' || rivu_key_in_network((string)$c['addr'], $net)) {
                $ids[] = (int)$c['id'];
            }
        }
        foreach (array_chunk($ids, 500) as $chunk) {
            $db->run("UPDATE conversations SET state = 'closed', offline = 0, last_activity = ? WHERE id IN ("
                . implode(', ', $chunk) . ')', [$now]);
        }
        return count($ids);
    });
    return ['ok' => true, 'closed' => $closed, 'store' => rivu_store_fullness($db)];
}

// "block": blocks the address a conversation came from. Its chats in which
// nothing was written are closed; the others stay for the operator to read
// and close.
function rivu_desk_block(RivuDb $db): array
{
    $conv = rivu_operator_conversation($db);
    $row = $db->row('SELECT addr, visitor FROM conversations WHERE id = ?', [(int)$conv['id']]);
    $addr = (string)($row['addr'] ?? '');
    if ($addr === '') {
        rivu_fail('noaddr', 'The address of this conversation is not known.');
    }
    $now = time();
    $db->write(function (RivuDb $db) use ($addr, $row, $now) {
        $db->lockRow('blocked', 'addr', $addr, ['since' => $now, 'visitor' => (string)$row['visitor']]);
        $db->run("UPDATE conversations SET state = 'closed', last_activity = ? WHERE addr = ? AND msgs = 0
            AND state <> 'closed'", [$now, $addr]);
    });
    return ['ok' => true, 'addr' => $addr];
}

// "blocked": the addresses blocked, the last blocked first.
function rivu_desk_blocked(RivuDb $db): array
{
    $list = [];
    foreach ($db->rows('SELECT addr, since, visitor FROM blocked ORDER BY since DESC, addr LIMIT 1000') as $row) {
        $list[] = ['addr' => $row['addr'], 'since' => (int)$row['since'], 'visitor' => $row['visitor']];
    }
    return ['ok' => true, 'blocked' => $list, 'now' => time()];
}

// "unblock": the address "addr" may chat again.
function rivu_desk_unblock(RivuDb $db): array
{
    $addr = rivu_param('addr');
    $db->write(function (RivuDb $db) use ($addr) {
        $db->run('DELETE FROM blocked WHERE addr = ?', [$addr]);
    });
    return ['ok' => true];
}

// "presence": the desk is "online" or "away" (visitors then see nobody
// online).
function rivu_desk_presence(RivuDb $db, array $operator): array
{
    $key = $operator['session'];
    $status = rivu_param('status');
    if ($status !== 'online' && $status !== 'away') {
        rivu_fail('badfield', 'The field "status" must be "online" or "away".');
    }
    $db->write(function (RivuDb $db) use ($key, $status) {
        $db->run('UPDATE sessions SET away = ? WHERE skey = ?', [$status === 'away' ? 1 : 0, $key]);
    });
    return ['ok' => true, 'status' => $status];
}

// "logout": the desk's key is forgotten; with "forget" 1 also the device it
// signed in from (its token then signs in like no device, and its other
// sessions end).
function rivu_desk_logout(RivuDb $db, array $operator): array
{
    $forget = rivu_param('forget') === '1';
    $db->write(function (RivuDb $db) use ($operator, $forget) {
        $db->run('DELETE FROM sessions WHERE skey = ?', [$operator['session']]);
        if ($forget) {
            rivu_forget_device($db, $operator['id'], $operator['device']);
        }
    });
    return ['ok' => true];
}

// Forgets the device $device of the account $operator and ends its sessions,
// in the caller's transaction; whether there was one.
function rivu_forget_device(RivuDb $db, int $operator, int $device): bool
{
    if ($db->run('DELETE FROM devices WHERE id = ? AND operator = ?', [$device, $operator]) !== 1) {
        return false;
    }
    $db->run('DELETE FROM sessions WHERE device = ? AND operator = ?', [$device, $operator]);
    return true;
}

// The devices the operator signed in from, the last used first.
function rivu_device_list(RivuDb $db, array $operator): array
{
    return array_map(fn($d) => ['id' => (int)$d['id'], 'label' => $d['label'], 'created' => (int)$d['created'],
        'lastUsed' => (int)$d['last_used'], 'lastAddr' => $d['last_addr'], 'current' => (int)$d['id'] === $operator['device']],
        $db->rows('SELECT id, label, created, last_used, last_addr FROM devices WHERE operator = ?
            ORDER BY last_used DESC, id DESC', [$operator['id']]));
}

// "devices": the devices the operator signed in from ("current": this desk's).
function rivu_desk_devices(RivuDb $db, array $operator): array
{
    return ['ok' => true, 'devices' => rivu_device_list($db, $operator), 'now' => time()];
}

// "deviceforget": the operator's device "id" is forgotten: its token no
// longer lets it past other people's failed logins, and its sessions end
// (this desk's too, when it is this desk's device).
function rivu_desk_device_forget(RivuDb $db, array $operator): array
{
    $device = rivu_int_param('id');
    $forgotten = $db->write(fn(RivuDb $db) => rivu_forget_device($db, $operator['id'], $device));
    if (!$forgotten) {
        rivu_fail('nodevice', 'This device is not one of yours, or it was forgotten already.');
    }
    return ['ok' => true, 'devices' => rivu_device_list($db, $operator), 'now' => time()];
}
