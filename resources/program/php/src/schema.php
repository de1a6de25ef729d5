<?php
// ---------------------------------------------------------------------------
// The tables and how a database of an earlier version is brought up to date
// (each driver's bringUpToDate() runs these).

const RIVU_SCHEMA_VERSION = 6;
const RIVU_MESSAGE_OVERHEAD = 100;    // bytes a stored message counts beyond its text

// The tables as they were at version 3, in the database's words. Everything
// else is the same SQL.
function rivu_schema(RivuDb $db): array
{
    $id = $db::ID_COLUMN;
    $real = $db::REAL;
    $int = $db::INT;
    $tail = $db::TABLE_OPTIONS;
    return [
        "CREATE TABLE conversations (
            id $id,
            token VARCHAR(64) NOT NULL,
            visitor VARCHAR(255) NOT NULL DEFAULT '',
            state VARCHAR(16) NOT NULL DEFAULT 'waiting',
            started $int NOT NULL,
            last_activity $int NOT NULL,
            addr VARCHAR(64) NOT NULL DEFAULT '',
            msgs $int NOT NULL DEFAULT 0,
            last_msg $int NOT NULL DEFAULT 0,
            offline $int NOT NULL DEFAULT 0,
            tokens $real NOT NULL DEFAULT 0,
            tokens_at $real NOT NULL DEFAULT 0)$tail",
        'CREATE INDEX conversations_state ON conversations (state, id)',
        'CREATE INDEX conversations_addr ON conversations (addr, started)',
        "CREATE TABLE messages (
            id $id,
            conv $int NOT NULL,
            sender VARCHAR(16) NOT NULL,
            body TEXT NOT NULL,
            sent $int NOT NULL,
            sid VARCHAR(64) NULL)$tail",
        'CREATE INDEX messages_conv ON messages (conv, id)',
        'CREATE UNIQUE INDEX messages_sid ON messages (conv, sid)',
        "CREATE TABLE sessions (skey VARCHAR(64) NOT NULL PRIMARY KEY, last_seen $int NOT NULL)$tail",
        'CREATE INDEX sessions_seen ON sessions (last_seen)',
        "CREATE TABLE failures (addr VARCHAR(64) NOT NULL PRIMARY KEY, count $int NOT NULL, last $int NOT NULL)$tail",
        "CREATE TABLE buckets (name VARCHAR(100) NOT NULL PRIMARY KEY, tokens $real NOT NULL, at $real NOT NULL)$tail",
        "CREATE TABLE meta (name VARCHAR(32) NOT NULL PRIMARY KEY, value $int NOT NULL)$tail",
        "INSERT INTO meta (name, value) VALUES ('version', 3), ('bytes', 0), ('housekeeping', 0)",
    ];
}

// An SQLite database of a version before 4, brought up to version 4 (only
// SQLite files are that old).
function rivu_upgrade_sqlite(RivuDb $db, int $version): void
{
    if ($version < 1) {
        foreach (rivu_schema($db) as $sql) {
            $db->pdo->exec($sql);
        }
        rivu_upgrade_to_4($db);
        return;
    }
    if ($version >= 3) {
        rivu_upgrade_to_4($db);
        return;
    }
    if ($version < 2) {
        $db->pdo->exec('ALTER TABLE conversations ADD COLUMN addr TEXT NOT NULL DEFAULT \'\'');
        $db->pdo->exec('CREATE INDEX conversations_addr ON conversations (addr, started)');
    }
    foreach (['msgs INTEGER NOT NULL DEFAULT 0', 'last_msg INTEGER NOT NULL DEFAULT 0',
        'offline INTEGER NOT NULL DEFAULT 0', 'tokens REAL NOT NULL DEFAULT 0', 'tokens_at REAL NOT NULL DEFAULT 0'] as $column) {
        $db->pdo->exec("ALTER TABLE conversations ADD COLUMN $column");
    }
    $db->pdo->exec('UPDATE conversations SET msgs = (SELECT COUNT(*) FROM messages m WHERE m.conv = conversations.id),
        last_msg = COALESCE((SELECT MAX(m.id) FROM messages m WHERE m.conv = conversations.id), 0)');
    $db->pdo->exec('ALTER TABLE messages ADD COLUMN sid TEXT NULL');
    $db->pdo->exec('CREATE UNIQUE INDEX messages_sid ON messages (conv, sid)');
    // Operator keys were kept as plain text before version 2: forget them.
    $db->pdo->exec('DROP TABLE sessions');
    foreach (array_slice(rivu_schema($db), 6, 6) as $sql) {
        if (!str_contains($sql, 'TABLE failures')) {
            $db->pdo->exec($sql);
        }
    }
    $db->pdo->exec("UPDATE meta SET value = (SELECT COALESCE(SUM(LENGTH(CAST(body AS BLOB))), 0) + COUNT(*) * "
        . RIVU_MESSAGE_OVERHEAD . " FROM messages) WHERE name = 'bytes'");
    rivu_upgrade_to_4($db);
}

// Version 4, beyond the chats of version 3 (the tables rivu_schema makes):
// - for the operator's desk: since when a visitor has waited for an answer,
//   whether a signed-in desk is away, and the addresses the operator has
//   blocked. A chat whose last message is the visitor's waits, also one
//   answered before;
// - for the storage quotas: what each chat and each address keeps (counted from
//   the messages kept so far), and how far back the history reaches once chats
//   were deleted to make room.
// The meta row "version" is what the database servers go by.
function rivu_upgrade_to_4(RivuDb $db): void
{
    $int = $db::INT;
    $tail = $db::TABLE_OPTIONS;
    $size = $db::BODY_BYTES;
    foreach ([
        "ALTER TABLE conversations ADD COLUMN waiting_since $int NOT NULL DEFAULT 0",
        'CREATE INDEX conversations_closed ON conversations (state, last_activity)',
        "ALTER TABLE sessions ADD COLUMN away $int NOT NULL DEFAULT 0",
        "CREATE TABLE blocked (addr VARCHAR(64) NOT NULL PRIMARY KEY, since $int NOT NULL,
            visitor VARCHAR(255) NOT NULL DEFAULT '')$tail",
        "UPDATE conversations SET state = 'waiting',
            waiting_since = COALESCE((SELECT m.sent FROM messages m WHERE m.id = conversations.last_msg), last_activity)
            WHERE state IN ('waiting', 'open') AND msgs > 0
            AND EXISTS (SELECT 1 FROM messages m WHERE m.id = conversations.last_msg AND m.sender = 'visitor')",
        "ALTER TABLE conversations ADD COLUMN bytes $int NOT NULL DEFAULT 0",
        "UPDATE conversations SET bytes = (SELECT COALESCE(SUM($size), 0) + COUNT(*) * " . RIVU_MESSAGE_OVERHEAD
            . ' FROM messages m WHERE m.conv = conversations.id)',
        "CREATE TABLE address_bytes (addr VARCHAR(64) NOT NULL PRIMARY KEY, bytes $int NOT NULL)$tail",
        'INSERT INTO address_bytes (addr, bytes) SELECT addr, SUM(bytes) FROM conversations GROUP BY addr',
        "INSERT INTO meta (name, value) VALUES ('historyfrom', 0)",
        "UPDATE meta SET value = 4 WHERE name = 'version'",
    ] as $sql) {
        $db->pdo->exec($sql);
    }
}

// Version 5, for the operator's desk beyond the messages: who the visitor is
// (the random id their browser keeps, the page they are on, where they came
// from, their browser's language and time zone), when each side last said it
// was typing, the canned replies every desk of the site shares, and the
// history's word index (made by the driver, where the database has one). A
// chat's words go in once it is closed (it takes no more messages then);
// "words_kept" marks those that are in. The meta row "textsearch" says
// whether there is an index.
function rivu_upgrade_to_5(RivuDb $db): void
{
    $int = $db::INT;
    $id = $db::ID_COLUMN;
    $tail = $db::TABLE_OPTIONS;
    $statements = [];
    foreach (['visitor_id VARCHAR(64)', 'page_url VARCHAR(1000)', 'page_title VARCHAR(200)', 'referrer VARCHAR(1000)',
        'language VARCHAR(64)', 'timezone VARCHAR(64)'] as $column) {
        $statements[] = "ALTER TABLE conversations ADD COLUMN $column NOT NULL DEFAULT ''";
    }
    foreach (['tz_offset' => 'NULL', 'visitor_typing' => 'NOT NULL DEFAULT 0', 'operator_typing' => 'NOT NULL DEFAULT 0',
        'words_kept' => 'NOT NULL DEFAULT 0'] as $column => $rest) {
        $statements[] = "ALTER TABLE conversations ADD COLUMN $column $int $rest";
    }
    $statements[] = 'CREATE INDEX conversations_visitor ON conversations (visitor_id, started)';
    $statements[] = 'CREATE INDEX conversations_words ON conversations (words_kept, state)';
    $statements[] = "CREATE TABLE canned (id $id, name VARCHAR(60) NOT NULL, name_key VARCHAR(60) NOT NULL,
        body TEXT NOT NULL, updated $int NOT NULL)$tail";
    $statements[] = 'CREATE UNIQUE INDEX canned_name ON canned (name_key)';
    foreach ($statements as $sql) {
        $db->pdo->exec($sql);
    }
    $search = $db->makeWordIndex();
    $db->pdo->exec("INSERT INTO meta (name, value) VALUES ('textsearch', " . ($search ? 1 : 0) . ')');
    if ($search) {
        rivu_keep_words($db, array_map('intval', $db->rows("SELECT id FROM conversations WHERE state = 'closed'
            AND msgs > 0")));
    }
    $db->pdo->exec("UPDATE meta SET value = 5 WHERE name = 'version'");
}

// Version 6, for the e-mail to the site's owner about messages left while
// nobody could answer: the address the visitor gave for the answer, whether
// the visitor has answered that question (given one or none), the last of
// the chat's messages dealt with and the last one left, and when the held
// ones are to be e-mailed. Adds only what is missing, so it may run again.
function rivu_upgrade_to_6(RivuDb $db): void
{
    try {
        $db->value('SELECT notify_at FROM conversations WHERE 1 = 0');
        $db->pdo->exec("UPDATE meta SET value = 6 WHERE name = 'version'");
        return;
    } catch (PDOException $e) {
        // not there yet
    }
    $int = $db::INT;
    foreach ([
        "ALTER TABLE conversations ADD COLUMN email VARCHAR(254) NOT NULL DEFAULT ''",
        "ALTER TABLE conversations ADD COLUMN email_set $int NOT NULL DEFAULT 0",
        "ALTER TABLE conversations ADD COLUMN notified $int NOT NULL DEFAULT 0",
        "ALTER TABLE conversations ADD COLUMN notify_upto $int NOT NULL DEFAULT 0",
        "ALTER TABLE conversations ADD COLUMN notify_at $int NOT NULL DEFAULT 0",
        'CREATE INDEX conversations_notify ON conversations (notify_at)',
        "UPDATE meta SET value = 6 WHERE name = 'version'",
    ] as $sql) {
        $db->pdo->exec($sql);
    }
}

// Puts the words of the closed chats $ids into the history's index, in the
// caller's transaction.
function rivu_keep_words(RivuDb $db, array $ids): void
{
    if ($ids === []) {
        return;
    }
    $in = implode(', ', array_map('intval', $ids));
    $db->run("UPDATE conversations SET words_kept = 1 WHERE id IN ($in)");
    $db->keepWords($in);
}
