<?php
// ---------------------------------------------------------------------------
// What the store keeps: room for messages (in all, per chat, per address),
// chats deleted to make room or once old enough, and the hourly housekeeping.

const RIVU_IDLE_SECONDS = 7200;       // a conversation with no message for this long is closed
const RIVU_HOUSEKEEPING_SECONDS = 3600;  // idle chats are closed and old ones purged this often

function rivu_stored_cap(): int
{
    return (int)((float)rivu_setting('MAX_STORED_MB') * 1048576);
}

// Room for $bytes more in the store, taken in the caller's transaction. When
// the store is full the oldest closed chats are deleted until it is at nine
// tenths; only when none is left is a visitor's message refused. The
// operator's answers ($always) are kept in any case.
function rivu_take_room(RivuDb $db, int $bytes, bool $always): bool
{
    $cap = rivu_stored_cap();
    $take = fn() => $db->run("UPDATE meta SET value = value + ? WHERE name = 'bytes' AND value + ? <= ?",
        [$bytes, $bytes, $cap]) === 1;
    if ($take()) {
        return true;
    }
    $stored = (int)$db->value("SELECT value FROM meta WHERE name = 'bytes'");
    rivu_purge_for_space($db, $stored + $bytes - intdiv($cap * 9, 10));
    if ($take()) {
        return true;
    }
    if ($always) {
        $db->run("UPDATE meta SET value = value + ? WHERE name = 'bytes'", [$bytes]);
    }
    return $always;
}

// Whether the chats opened from one address may keep $bytes more; their row
// stays locked for the caller's transaction, which adds them once stored.
function rivu_address_room(RivuDb $db, string $addr, int $bytes): bool
{
    $row = $db->lockRow('address_bytes', 'addr', $addr, ['bytes' => 0]);
    return (int)$row['bytes'] + $bytes <= (int)((float)rivu_setting('MAX_STORED_MB_PER_ADDRESS') * 1048576);
}

// Deletes closed chats ($chats: rows with id, addr and bytes) and their
// messages, and gives back the room they took.
function rivu_delete_chats(RivuDb $db, array $chats): void
{
    if ($chats === []) {
        return;
    }
    $in = implode(', ', array_map(fn($c) => (int)$c['id'], $chats));
    $bytes = 0;
    $byAddress = [];
    foreach ($chats as $c) {
        $bytes += (int)$c['bytes'];
        $byAddress[$c['addr']] = ($byAddress[$c['addr']] ?? 0) + (int)$c['bytes'];
    }
    $db->forgetWords($in);
    $db->run("DELETE FROM messages WHERE conv IN ($in)");
    $db->run("DELETE FROM conversations WHERE id IN ($in)");
    ksort($byAddress, SORT_STRING);  // rows locked in one order by everybody
    foreach ($byAddress as $addr => $freed) {
        $db->run('UPDATE address_bytes SET bytes = CASE WHEN bytes > ? THEN bytes - ? ELSE 0 END WHERE addr = ?',
            [$freed, $freed, (string)$addr]);
        $db->run('DELETE FROM address_bytes WHERE addr = ? AND bytes <= 0', [(string)$addr]);
    }
    $db->run("UPDATE meta SET value = CASE WHEN value > ? THEN value - ? ELSE 0 END WHERE name = 'bytes'",
        [$bytes, $bytes]);
}

// Deletes the oldest closed chats until $bytes are free or no closed chat is
// left, and notes how far back the history kept now reaches: the last
// activity of the newest chat deleted. Gives the bytes freed.
function rivu_purge_for_space(RivuDb $db, int $bytes): int
{
    $freed = 0;
    while ($freed < $bytes) {
        $rows = $db->rows("SELECT id, addr, bytes, last_activity FROM conversations WHERE state = 'closed'
            ORDER BY last_activity, id LIMIT 200" . $db->forUpdate());
        $chats = [];
        foreach ($rows as $row) {
            $chats[] = $row;
            $freed += (int)$row['bytes'];
            if ($freed >= $bytes) {
                break;
            }
        }
        if ($chats === []) {
            break;
        }
        rivu_delete_chats($db, $chats);
        $reach = (int)end($chats)['last_activity'];
        $db->run("UPDATE meta SET value = ? WHERE name = 'historyfrom' AND value < ?", [$reach, $reach]);
    }
    return $freed;
}

// How far back the chats kept reach (a unix time) once chats were deleted to
// make room; null while none was.
function rivu_history_from(RivuDb $db): ?int
{
    $from = (int)$db->value("SELECT value FROM meta WHERE name = 'historyfrom'");
    return $from > 0 ? $from : null;
}

// Closes idle conversations and deletes closed ones once they are old enough;
// done by the first request after each hour.
function rivu_housekeeping(RivuDb $db): void
{
    $now = time();
    $last = (int)$db->value("SELECT value FROM meta WHERE name = 'housekeeping'");
    if ($last > $now - RIVU_HOUSEKEEPING_SECONDS) {
        return;
    }
    $db->write(function (RivuDb $db) use ($now) {
        if ($db->run("UPDATE meta SET value = ? WHERE name = 'housekeeping' AND value <= ?",
            [$now, $now - RIVU_HOUSEKEEPING_SECONDS]) !== 1) {
            return;  // another request is doing it
        }
        // A chat waiting for an answer is never idle: it waits for the operator.
        $db->run("UPDATE conversations SET state = 'closed' WHERE state IN ('waiting', 'open')
            AND last_activity < ? AND offline = 0 AND NOT (state = 'waiting' AND msgs > 0)", [$now - RIVU_IDLE_SECONDS]);
        $db->run('DELETE FROM sessions WHERE last_seen < ?', [$now - RIVU_SESSION_SECONDS]);
        $db->run('DELETE FROM failures WHERE last <= ?', [$now - RIVU_LOCKOUT_SECONDS]);
        $db->run('DELETE FROM buckets WHERE at < ?', [$now - RIVU_HOUSEKEEPING_SECONDS]);
    });
    $days = (int)rivu_setting('PURGE_DAYS');
    // In slices, so no one transaction holds the database for long.
    if ($days > 0) {
        do {
            $done = $db->write(function (RivuDb $db) use ($now, $days) {
                $chats = $db->rows("SELECT id, addr, bytes FROM conversations WHERE state = 'closed'
                    AND last_activity < ? ORDER BY id LIMIT 500", [$now - $days * 86400]);
                rivu_delete_chats($db, $chats);
                return count($chats);
            });
        } while ($done === 500);
    }
    // A store nearly full (past nine tenths) makes room before the next
    // messages need it: the oldest closed chats go until it is at eight tenths.
    $cap = rivu_stored_cap();
    if ((int)$db->value("SELECT value FROM meta WHERE name = 'bytes'") <= intdiv($cap * 9, 10)) {
        return;
    }
    do {
        $more = $db->write(function (RivuDb $db) use ($cap) {
            $over = (int)$db->value("SELECT value FROM meta WHERE name = 'bytes'") - intdiv($cap * 8, 10);
            return $over > 0 && rivu_purge_for_space($db, min($over, 20 * 1048576)) > 0;
        });
    } while ($more);
}
