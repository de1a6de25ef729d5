<?php
// ---------------------------------------------------------------------------
// Canned replies every desk of the site shares: a short name (what the
// operator types after "/") and a text. Desk actions: each runs with the
// operator's key checked and returns its answer.

const RIVU_MAX_CANNED = 500;          // canned replies a site keeps

function rivu_canned_list(RivuDb $db): array
{
    return array_map(fn($r) => ['id' => (int)$r['id'], 'name' => $r['name'], 'text' => $r['body']],
        $db->rows('SELECT id, name, body FROM canned ORDER BY name_key, id'));
}

// "canned": every canned reply, by name.
function rivu_canned_replies(RivuDb $db): array
{
    return ['ok' => true, 'replies' => rivu_canned_list($db)];
}

// "cannedsave": adds a canned reply ("id" empty) or changes one.
function rivu_canned_save(RivuDb $db): array
{
    $id = rivu_int_param('id');
    $name = trim(rivu_param('name'));
    if (!preg_match('/^[\p{L}\p{N}_.-]{1,30}$/u', $name)) {
        rivu_fail('badname', 'The short name must be 1 to 30 letters, digits, "-", "_" or ".", without blanks.');
    }
    $text = rivu_clean_text(rivu_param('text'));
    $key = strtolower($name);
    try {
        $result = $db->write(function (RivuDb $db) use ($id, $name, $key, $text) {
            if ($db->value('SELECT id FROM canned WHERE name_key = ? AND id <> ?', [$key, $id]) !== null) {
                return 'duplicate';
            }
            if ($id === 0) {
                if ((int)$db->value('SELECT COUNT(*) FROM canned') >= RIVU_MAX_CANNED) {
                    return 'toomany';
                }
                return $db->insert('INSERT INTO canned (name, name_key, body, updated) VALUES (?, ?, ?, ?)',
                    [$name, $key, $text, time()]);
            }
            return $db->run('UPDATE canned SET name = ?, name_key = ?, body = ?, updated = ? WHERE id = ?',
                [$name, $key, $text, time(), $id]) === 1 ? $id : 'nocanned';
        });
    } catch (PDOException $e) {
        // Another desk saved the same name at the same moment.
        $result = str_starts_with((string)$e->getCode(), '23') ? 'duplicate' : throw $e;
    }
    if ($result === 'duplicate') {
        rivu_fail('duplicate', 'A canned reply named "' . $name . '" exists already.');
    }
    if ($result === 'toomany') {
        rivu_fail('toomany', 'The site keeps at most ' . RIVU_MAX_CANNED . ' canned replies.');
    }
    if ($result === 'nocanned') {
        rivu_fail('nocanned', 'This canned reply does not exist any more.');
    }
    return ['ok' => true, 'id' => $result, 'replies' => rivu_canned_list($db)];
}

// "canneddelete": deletes the canned reply "id".
function rivu_canned_delete(RivuDb $db): array
{
    $id = rivu_int_param('id');
    $db->write(function (RivuDb $db) use ($id) {
        $db->run('DELETE FROM canned WHERE id = ?', [$id]);
    });
    return ['ok' => true, 'replies' => rivu_canned_list($db)];
}
