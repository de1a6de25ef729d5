<?php
// ---------------------------------------------------------------------------
// The history: closed chats in pages, the search by words, name, address and
// time, and a visitor's chats exported whole or erased for good. Desk
// actions: each runs with the operator's key checked and returns its answer.

const RIVU_SEARCH_PAGE = 50;          // chats on one page of the history's search
const RIVU_SEARCH_WORDS = 8;          // words of a search looked at

// "closed": closed chats in which a visitor wrote, the last closed first, in
// pages; the operator reads them until they are purged.
function rivu_desk_closed(RivuDb $db): array
{
    $page = rivu_int_param('page');
    $total = (int)$db->value("SELECT COUNT(*) FROM conversations WHERE state = 'closed' AND msgs > 0");
    $rows = $db->rows('SELECT ' . RIVU_ENTRY_COLUMNS . "
        FROM conversations c LEFT JOIN messages m ON m.id = c.last_msg
        WHERE c.state = 'closed' AND c.msgs > 0
        ORDER BY c.last_activity DESC, c.id DESC
        LIMIT " . RIVU_LIST_SIZE . ' OFFSET ' . ($page * RIVU_LIST_SIZE));
    return ['ok' => true, 'conversations' => array_map('rivu_list_entry', $rows), 'total' => $total,
        'page' => $page, 'pages' => max(1, (int)ceil($total / RIVU_LIST_SIZE)), 'now' => time(),
        'historyFrom' => rivu_history_from($db), 'purgeDays' => (int)rivu_setting('PURGE_DAYS')];
}

// A pattern for LIKE that finds $text anywhere ("!" escapes the wildcards).
function rivu_like_anywhere(string $text): string
{
    return '%' . str_replace(['!', '%', '_'], ['!!', '!%', '!_'], $text) . '%';
}

// Puts the words of chats closed since the last search into the index, a
// batch at a time (the rest are searched in their texts meanwhile).
function rivu_keep_new_words(RivuDb $db): void
{
    $pending = "SELECT id FROM conversations WHERE words_kept = 0 AND state = 'closed' AND msgs > 0 ORDER BY id LIMIT 1000";
    if ($db->value($pending) === null) {
        return;
    }
    $db->write(function (RivuDb $db) use ($pending) {
        rivu_keep_words($db, array_map(fn($r) => (int)$r['id'], $db->rows($pending . $db->forUpdate())));
    });
}

// SQL giving the chats whose words in the index hold every one of $words at
// the start of a word; its arguments are added to $args. A word the index
// leaves out is looked for in the documents' text.
function rivu_indexed_chats(RivuDb $db, array $words, array &$args): string
{
    $terms = [];
    $where = [];
    $more = [];
    foreach ($words as $word) {
        $term = $db->wordTerm($word);
        if ($term === null) {
            $where[] = $db->textHolds('words');
            $more[] = rivu_like_anywhere($word);
        } else {
            $terms[] = $term;
        }
    }
    if ($terms !== []) {
        array_unshift($where, $db->wordsMatch());
        array_unshift($more, implode($db::WORDS_JOIN, $terms));
    }
    array_push($args, ...$more);
    return 'SELECT ' . $db::WORDS_KEY . ' FROM chat_words WHERE ' . implode(' AND ', $where);
}

// The chats among $chats (all, when null) whose messages hold every one of
// $words somewhere in their text, in one pass over their messages.
function rivu_chats_in_texts(RivuDb $db, array $words, ?array $chats): array
{
    if ($chats === []) {
        return [];
    }
    $holds = $db->textHolds('body');
    $each = array_fill(0, count($words), $db->someRow($holds));
    $patterns = array_map('rivu_like_anywhere', $words);
    $sql = 'SELECT conv FROM messages WHERE ' . ($chats === null ? '' : 'conv IN (' . implode(', ', $chats) . ') AND ')
        . '(' . implode(' OR ', array_fill(0, count($words), $holds)) . ') GROUP BY conv HAVING ' . implode(' AND ', $each);
    return array_map('intval', array_column($db->rows($sql, array_merge($patterns, $patterns)), 'conv'));
}

// SQL that is true for the chats whose messages hold every one of $words:
// closed ones by the index, the others (and closed ones not in it yet) by
// their texts. Its arguments are added to $args.
function rivu_chats_with_words(RivuDb $db, array $words, array &$args): string
{
    if ((int)$db->value("SELECT value FROM meta WHERE name = 'textsearch'") !== 1) {
        $chats = rivu_chats_in_texts($db, $words, null);
        return $chats === [] ? '1 = 0' : 'c.id IN (' . implode(', ', $chats) . ')';
    }
    rivu_keep_new_words($db);
    $rows = $db->rows("SELECT id FROM conversations WHERE state IN ('waiting', 'open') AND msgs > 0");
    $rows = array_merge($rows, $db->rows("SELECT id FROM conversations WHERE words_kept = 0 AND state = 'closed'
        AND msgs > 0"));
    $others = rivu_chats_in_texts($db, $words, array_map(fn($r) => (int)$r['id'], $rows));
    return '(c.id IN (' . rivu_indexed_chats($db, $words, $args) . ')'
        . ($others === [] ? '' : ' OR c.id IN (' . implode(', ', $others) . ')') . ')';
}

// "search": the chats kept (closed ones until they are purged, and those going
// on) in which a visitor wrote: by words ("q": every word somewhere in the
// chat), the visitor's name ("visitor"), an address ("addr": the visitor's
// address from its start, or part of the page's address) and a time ("from",
// "to": unix times, the chat's activity overlapping them). The last active
// first, in pages; each hit with the first message that holds the first word.
function rivu_desk_search(RivuDb $db): array
{
    $page = rivu_int_param('page');
    preg_match_all('/[\p{L}\p{N}]+/u', rivu_param('q'), $found);
    $words = array_slice(array_map(fn($w) => preg_match('/^.{1,40}/us', $w, $m) ? $m[0] : $w,
        array_unique($found[0] ?? [])), 0, RIVU_SEARCH_WORDS);
    $where = ['c.msgs > 0'];
    $args = [];
    if ($words !== []) {
        $where[] = rivu_chats_with_words($db, $words, $args);
    }
    $visitor = rivu_line(rivu_param('visitor'), 60);
    if ($visitor !== '') {
        $where[] = "LOWER(c.visitor) LIKE LOWER(?) ESCAPE '!'";
        $args[] = rivu_like_anywhere($visitor);
    }
    $addr = rivu_line(rivu_param('addr'), 200);
    if ($addr !== '') {
        $where[] = "(c.addr LIKE ? ESCAPE '!' OR LOWER(c.page_url) LIKE LOWER(?) ESCAPE '!')";
        $args[] = substr(rivu_like_anywhere(strtolower(rivu_address_key($addr))), 1);
        $args[] = rivu_like_anywhere($addr);
    }
    if (rivu_int_param('from') > 0) {
        $where[] = 'c.last_activity >= ?';
        $args[] = rivu_int_param('from');
    }
    if (rivu_int_param('to') > 0) {
        $where[] = 'c.started < ?';
        $args[] = rivu_int_param('to');
    }
    // Every chat found, in order, in one look (its words asked of the index
    // once); then the chats of the page asked for.
    $found = array_map('intval', array_column($db->rows('SELECT c.id FROM conversations c WHERE '
        . implode(' AND ', $where) . ' ORDER BY c.last_activity DESC, c.id DESC', $args), 'id'));
    $total = count($found);
    $shown = array_slice($found, $page * RIVU_SEARCH_PAGE, RIVU_SEARCH_PAGE);
    $hits = [];
    if ($shown !== []) {
        $order = array_flip($shown);
        $hits = $db->rows('SELECT ' . RIVU_ENTRY_COLUMNS . ' FROM conversations c LEFT JOIN messages m
            ON m.id = c.last_msg WHERE c.id IN (' . implode(', ', $shown) . ')');
        usort($hits, fn($a, $b) => $order[(int)$a['id']] <=> $order[(int)$b['id']]);
        $hits = array_map('rivu_list_entry', $hits);
    }
    return ['ok' => true, 'conversations' => rivu_search_hits($db, $hits, $words[0] ?? ''), 'total' => $total,
        'page' => $page, 'pages' => max(1, (int)ceil($total / RIVU_SEARCH_PAGE)), 'now' => time(),
        'historyFrom' => rivu_history_from($db), 'purgeDays' => (int)rivu_setting('PURGE_DAYS')];
}

// The hits of a search with their page and, for a search by words, the first
// message that holds the first word.
function rivu_search_hits(RivuDb $db, array $hits, string $word): array
{
    $texts = [];
    if ($hits !== [] && $word !== '') {
        $in = implode(', ', array_map(fn($h) => (int)$h['conv'], $hits));
        foreach ($db->rows("SELECT m.conv, m.body FROM messages m WHERE m.id IN (SELECT MIN(f.id) FROM messages f
                WHERE f.conv IN ($in) AND " . $db->textHolds('f.body') . ' GROUP BY f.conv)',
            [rivu_like_anywhere($word)]) as $row) {
            $texts[(int)$row['conv']] = $row['body'];
        }
    }
    return array_map(fn($h) => $h + ['hit' => $texts[$h['conv']] ?? ''], rivu_with_visitor_notes($db, $hits));
}

// Every chat of the visitor of chat "conv", the first first: those their
// browser's visitor id ties together, or that chat alone when it has none.
function rivu_visitor_chats(RivuDb $db): array
{
    $conv = rivu_operator_conversation($db);
    $vid = (string)$db->value('SELECT visitor_id FROM conversations WHERE id = ?', [(int)$conv['id']]);
    $columns = 'id, visitor, state, started, last_activity, addr, bytes, visitor_id, page_url, page_title, referrer,
        language, timezone';
    return $vid === ''
        ? $db->rows("SELECT $columns FROM conversations WHERE id = ?", [(int)$conv['id']])
        : $db->rows("SELECT $columns FROM conversations WHERE visitor_id = ? ORDER BY started, id", [$vid]);
}

// "export": all that is kept of a visitor: their chats with every message.
function rivu_desk_export(RivuDb $db): array
{
    $chats = [];
    foreach (rivu_visitor_chats($db) as $c) {
        $messages = [];
        foreach ($db->rows('SELECT id, sender, body, sent FROM messages WHERE conv = ? ORDER BY id', [(int)$c['id']]) as $m) {
            $messages[] = ['id' => (int)$m['id'], 'from' => $m['sender'], 'text' => $m['body'], 'time' => (int)$m['sent']];
        }
        $chats[] = ['conv' => (int)$c['id'], 'visitor' => $c['visitor'], 'state' => $c['state'],
            'started' => (int)$c['started'], 'last' => (int)$c['last_activity'], 'addr' => $c['addr'],
            'visitorId' => $c['visitor_id'], 'page' => $c['page_url'], 'title' => $c['page_title'],
            'referrer' => $c['referrer'], 'language' => $c['language'], 'timezone' => $c['timezone'],
            'messages' => $messages];
    }
    return ['ok' => true, 'chats' => $chats, 'now' => time()];
}

// "erase": a visitor's chats deleted for good with their messages and their
// words in the index, their name taken off the blocked addresses.
function rivu_desk_erase(RivuDb $db): array
{
    $chats = rivu_visitor_chats($db);
    $messages = $db->eraseForGood(function (RivuDb $db) use ($chats) {
        $in = implode(', ', array_map(fn($c) => (int)$c['id'], $chats));
        $count = (int)$db->value("SELECT COUNT(*) FROM messages WHERE conv IN ($in)");
        rivu_delete_chats($db, $chats);
        foreach ($chats as $c) {
            $db->run("UPDATE blocked SET visitor = '' WHERE addr = ? AND visitor = ?", [$c['addr'], $c['visitor']]);
        }
        return $count;
    });
    return ['ok' => true, 'erased' => count($chats), 'messages' => $messages];
}
