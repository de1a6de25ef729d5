<?php
// Marrowind Rivu Vivo chat server.
// The operator login; the designer puts the chat's own values in here on every save.
$THE_ADMIN_USER = 'Administrator';
$THE_ADMIN_PASS = '';

// ---------------------------------------------------------------------------
// Everything below is the server side of a published chat: the chat movie of
// the visitors and the operator console both talk to this script. Requests are
// plain form fields (POST or GET), the field "a" naming the action; every
// answer is a JSON object with "ok" true or false; the operator's actions are
// taken by POST only, so keys and passwords stay out of the server's logs.
// Messages are stored in an SQLite database that the script creates on first
// use in a folder of its own beside it, under a random name (the folder is also
// refused to web visitors by a .htaccess, where the server reads one).
//
// Visitor actions:  status | open [name] | send conv token text | poll conv token [since]
// Operator actions: login user pass | list key | read key conv [since]
//                   answer key conv text | close key conv | logout key
// ---------------------------------------------------------------------------

const RIVU_PRESENCE_SECONDS = 30;     // the operator counts as present this long after the console's last poll
const RIVU_SESSION_SECONDS = 3600;    // an operator key that has not been used this long is forgotten
const RIVU_MAX_FAILURES = 5;          // failed logins from one address before it is locked out
const RIVU_LOCKOUT_SECONDS = 300;     // how long a locked-out address waits
const RIVU_MAX_TEXT_BYTES = 4000;     // longest message accepted
const RIVU_MAX_BATCH = 200;           // most messages handed out by one poll
const RIVU_IDLE_SECONDS = 7200;       // a conversation with no message for this long is closed
const RIVU_MAX_OPENS = 20;            // conversations one address may open ...
const RIVU_OPENS_SECONDS = 600;       // ... within this many seconds
const RIVU_LIST_SIZE = 100;           // most conversations the console is shown, the newest

header('Content-Type: application/json; charset=utf-8');
header('Cache-Control: no-store, no-cache, must-revalidate');
header('X-Content-Type-Options: nosniff');
header('Access-Control-Allow-Origin: *');

function rivu_reply(array $data): void
{
    // The tag and quote escapes keep the answer inert should anything ever
    // show it as HTML; the decoded texts are unchanged.
    echo json_encode($data, JSON_HEX_TAG | JSON_HEX_AMP | JSON_HEX_APOS | JSON_HEX_QUOT | JSON_UNESCAPED_UNICODE);
    exit;
}

function rivu_fail(string $error, string $message, array $extra = []): void
{
    rivu_reply(array_merge(['ok' => false, 'error' => $error, 'message' => $message], $extra));
}

function rivu_param(string $name): string
{
    $v = $_POST[$name] ?? $_GET[$name] ?? '';
    return is_string($v) ? $v : '';
}

// The operator login exactly as the designer reads it out of this script:
// the raw text between the quotes, so a backslash means the same to both.
function rivu_login_value(string $variable, string $fallback): string
{
    $source = @file_get_contents(__FILE__);
    if ($source !== false && preg_match('/\$' . $variable . '[ \t\n\r\f]+=[ \t\n\r\f]+\'(.*?)\'/is', $source, $m)) {
        return $m[1];
    }
    return $fallback;
}

function rivu_int_param(string $name): int
{
    $v = rivu_param($name);
    return preg_match('/^[0-9]{1,18}$/', $v) ? (int)$v : 0;
}

// The database file in $dir for this script: "<script name>_<random>.sqlite",
// made up on first use so nobody can guess its address. A database of an
// earlier version without the random part is taken over.
function rivu_database_in(string $dir): string
{
    $prefix = basename(__FILE__, '.php') . '_';
    foreach (@scandir($dir) ?: [] as $entry) {
        if (strncmp($entry, $prefix, strlen($prefix)) === 0 && substr($entry, -7) === '.sqlite'
            && preg_match('/^[0-9a-f]{32}$/', substr($entry, strlen($prefix), -7))) {
            return $dir . DIRECTORY_SEPARATOR . $entry;
        }
    }
    $path = $dir . DIRECTORY_SEPARATOR . $prefix . bin2hex(random_bytes(16)) . '.sqlite';
    $old = $dir . DIRECTORY_SEPARATOR . basename(__FILE__, '.php') . '.sqlite';
    if (is_file($old)) {
        @rename($old, $path);
        foreach (['-wal', '-shm'] as $part) {
            if (is_file($old . $part)) {
                @rename($old . $part, $path . $part);
            }
        }
    }
    return $path;
}

// The folder that keeps the database: beside the script when the web server
// may write there, otherwise in the system's temporary folder.
function rivu_data_path(): string
{
    $dir = __DIR__ . DIRECTORY_SEPARATOR . 'rivuvivo_data';
    if (!is_dir($dir)) {
        @mkdir($dir, 0770);
    }
    if (is_dir($dir) && is_writable($dir)) {
        if (!file_exists($dir . '/.htaccess')) {
            @file_put_contents($dir . '/.htaccess',
                "Require all denied\n<IfModule !mod_authz_core.c>\nDeny from all\n</IfModule>\n");
        }
        if (!file_exists($dir . '/index.html')) {
            @file_put_contents($dir . '/index.html', '');
        }
        return rivu_database_in($dir);
    }
    $dir = sys_get_temp_dir() . DIRECTORY_SEPARATOR . 'rivuvivo_' . substr(sha1(__FILE__), 0, 16);
    if (!is_dir($dir)) {
        @mkdir($dir, 0700);
    }
    return rivu_database_in($dir);
}

function rivu_open_db(): PDO
{
    $db = new PDO('sqlite:' . rivu_data_path(), null, null, [
        PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
        PDO::ATTR_DEFAULT_FETCH_MODE => PDO::FETCH_ASSOC,
        PDO::ATTR_TIMEOUT => 15,  // wait this long for another request's write to finish
    ]);
    $db->exec('PRAGMA busy_timeout = 15000');
    if ((int)$db->query('PRAGMA user_version')->fetchColumn() < 1) {
        $db->exec('PRAGMA journal_mode = WAL');
        $db->exec('BEGIN IMMEDIATE');
        if ((int)$db->query('PRAGMA user_version')->fetchColumn() < 1) {
            $db->exec('CREATE TABLE conversations (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                token TEXT NOT NULL,
                visitor TEXT NOT NULL DEFAULT \'\',
                state TEXT NOT NULL DEFAULT \'waiting\',
                started INTEGER NOT NULL,
                last_activity INTEGER NOT NULL)');
            $db->exec('CREATE INDEX conversations_state ON conversations (state, id)');
            $db->exec('CREATE TABLE messages (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                conv INTEGER NOT NULL,
                sender TEXT NOT NULL,
                body TEXT NOT NULL,
                sent INTEGER NOT NULL)');
            $db->exec('CREATE INDEX messages_conv ON messages (conv, id)');
            $db->exec('CREATE TABLE sessions (key TEXT PRIMARY KEY, last_seen INTEGER NOT NULL)');
            $db->exec('CREATE INDEX sessions_seen ON sessions (last_seen)');
            $db->exec('CREATE TABLE failures (addr TEXT PRIMARY KEY, count INTEGER NOT NULL, last INTEGER NOT NULL)');
            $db->exec('PRAGMA user_version = 1');
        }
        $db->exec('COMMIT');
    }
    if ((int)$db->query('PRAGMA user_version')->fetchColumn() < 2) {
        $db->exec('BEGIN IMMEDIATE');
        if ((int)$db->query('PRAGMA user_version')->fetchColumn() < 2) {
            // Who opened a conversation (to limit how many one address opens)
            // and the operator keys kept only as their hashes.
            $db->exec('ALTER TABLE conversations ADD COLUMN addr TEXT NOT NULL DEFAULT \'\'');
            $db->exec('CREATE INDEX conversations_addr ON conversations (addr, started)');
            $db->exec('DELETE FROM sessions');
            $db->exec('PRAGMA user_version = 2');
        }
        $db->exec('COMMIT');
    }
    return $db;
}

// Runs $work inside one write transaction; SQLite serialises the writers, so
// concurrent posts each land whole.
function rivu_write(PDO $db, callable $work)
{
    $db->exec('BEGIN IMMEDIATE');
    try {
        $result = $work($db);
        $db->exec('COMMIT');
        return $result;
    } catch (Throwable $e) {
        $db->exec('ROLLBACK');
        throw $e;
    }
}

function rivu_operator_present(PDO $db): bool
{
    $q = $db->prepare('SELECT 1 FROM sessions WHERE last_seen >= ? LIMIT 1');
    $q->execute([time() - RIVU_PRESENCE_SECONDS]);
    return $q->fetchColumn() !== false;
}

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

function rivu_messages(PDO $db, int $conv, int $since): array
{
    $q = $db->prepare('SELECT id, sender, body, sent FROM messages WHERE conv = ? AND id > ? ORDER BY id LIMIT ' . RIVU_MAX_BATCH);
    $q->execute([$conv, $since]);
    $out = [];
    foreach ($q as $row) {
        $out[] = ['id' => (int)$row['id'], 'from' => $row['sender'], 'text' => $row['body'], 'time' => (int)$row['sent']];
    }
    return $out;
}

function rivu_conversation(PDO $db, int $conv): ?array
{
    $q = $db->prepare('SELECT id, token, visitor, state FROM conversations WHERE id = ?');
    $q->execute([$conv]);
    $row = $q->fetch();
    return $row === false ? null : $row;
}

// The visitor's own conversation: its number and the secret token handed out
// when it was opened must both match.
function rivu_visitor_conversation(PDO $db): array
{
    $row = rivu_conversation($db, rivu_int_param('conv'));
    if ($row === null || !hash_equals($row['token'], rivu_param('token'))) {
        rivu_fail('noconv', 'This conversation does not exist.');
    }
    return $row;
}

// The caller's address; IPv6 callers are counted by their /64 network, as one
// machine may use any address in it.
function rivu_client_address(): string
{
    $addr = (string)($_SERVER['REMOTE_ADDR'] ?? 'unknown');
    if (filter_var($addr, FILTER_VALIDATE_IP, FILTER_FLAG_IPV6)) {
        $bytes = inet_pton($addr);
        if ($bytes !== false && strlen($bytes) === 16 && substr($bytes, 0, 12) !== "\0\0\0\0\0\0\0\0\0\0\xff\xff") {
            return bin2hex(substr($bytes, 0, 8)) . '::/64';
        }
    }
    return $addr;
}

function rivu_key_hash(string $key): string
{
    return hash('sha256', $key);
}

function rivu_login(PDO $db, string $adminUser, string $adminPass): void
{
    $addr = rivu_client_address();
    $now = time();
    // The attempt is counted before the password is looked at, in the same
    // write as the check, so logins sent all at once cannot slip past the limit.
    $wait = rivu_write($db, function (PDO $db) use ($addr, $now) {
        $db->prepare('DELETE FROM failures WHERE last <= ?')->execute([$now - RIVU_LOCKOUT_SECONDS]);
        $q = $db->prepare('SELECT count, last FROM failures WHERE addr = ?');
        $q->execute([$addr]);
        $f = $q->fetch();
        if ($f !== false && (int)$f['count'] >= RIVU_MAX_FAILURES) {
            return RIVU_LOCKOUT_SECONDS - ($now - (int)$f['last']);
        }
        $db->prepare('INSERT INTO failures (addr, count, last) VALUES (?, 1, ?)
            ON CONFLICT (addr) DO UPDATE SET count = count + 1, last = excluded.last')->execute([$addr, $now]);
        return 0;
    });
    if ($wait > 0) {
        rivu_fail('throttled', 'Too many failed logins. Try again in ' . $wait . ' seconds.', ['retry' => $wait]);
    }
    // Both values are compared through their hashes, so the time taken tells
    // nothing about their length or how much of them matched.
    $userOk = hash_equals(hash('sha256', $adminUser), hash('sha256', rivu_param('user')));
    $passOk = hash_equals(hash('sha256', $adminPass), hash('sha256', rivu_param('pass')));
    if (!$userOk || !$passOk || $adminPass === '') {
        rivu_fail('badlogin', 'Wrong user name or password.');
    }
    $key = bin2hex(random_bytes(20));
    rivu_write($db, function (PDO $db) use ($addr, $now, $key) {
        $db->prepare('DELETE FROM failures WHERE addr = ?')->execute([$addr]);
        $db->prepare('DELETE FROM sessions WHERE last_seen < ?')->execute([$now - RIVU_SESSION_SECONDS]);
        $db->prepare('INSERT INTO sessions (key, last_seen) VALUES (?, ?)')->execute([rivu_key_hash($key), $now]);
    });
    rivu_reply(['ok' => true, 'key' => $key, 'user' => $adminUser]);
}

// Checks the operator's key and marks the operator present.
function rivu_operator(PDO $db): string
{
    $key = rivu_key_hash(rivu_param('key'));
    $now = time();
    $q = $db->prepare('SELECT last_seen FROM sessions WHERE key = ?');
    $q->execute([$key]);
    $seen = $q->fetchColumn();
    if (rivu_param('key') === '' || $seen === false || $now - (int)$seen > RIVU_SESSION_SECONDS) {
        rivu_fail('nologin', 'Please log in again.');
    }
    if ((int)$seen !== $now) {
        rivu_write($db, function (PDO $db) use ($key, $now) {
            $db->prepare('UPDATE sessions SET last_seen = ? WHERE key = ?')->execute([$now, $key]);
        });
    }
    return $key;
}

function rivu_operator_conversation(PDO $db): array
{
    $row = rivu_conversation($db, rivu_int_param('conv'));
    if ($row === null) {
        rivu_fail('noconv', 'This conversation does not exist.');
    }
    return $row;
}

try {
    $action = rivu_param('a');
    if (in_array($action, ['login', 'list', 'read', 'answer', 'close', 'logout'], true)
        && ($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
        rivu_fail('post', 'This action is taken by POST only.');
    }
    $db = rivu_open_db();
    switch ($action) {
        case '':
        case 'status':
            rivu_reply(['ok' => true, 'online' => rivu_operator_present($db)]);

        case 'open':
            $name = trim(preg_replace('/[\x00-\x1F\x7F]/', '', rivu_param('name')));
            // At most 60 characters, cut between characters.
            $name = preg_match('/^.{0,60}/us', $name, $cut) ? $cut[0] : '';
            $token = bin2hex(random_bytes(16));
            $now = time();
            $addr = rivu_client_address();
            $id = rivu_write($db, function (PDO $db) use ($token, $name, $now, $addr) {
                $q = $db->prepare('SELECT COUNT(*) FROM conversations WHERE addr = ? AND started >= ?');
                $q->execute([$addr, $now - RIVU_OPENS_SECONDS]);
                if ((int)$q->fetchColumn() >= RIVU_MAX_OPENS) {
                    return 0;
                }
                $db->prepare('INSERT INTO conversations (token, visitor, state, started, last_activity, addr) VALUES (?, ?, \'waiting\', ?, ?, ?)')
                    ->execute([$token, $name, $now, $now, $addr]);
                return (int)$db->lastInsertId();
            });
            if ($id === 0) {
                rivu_fail('busy', 'Too many chats were started from here. Please try again in a few minutes.');
            }
            rivu_reply(['ok' => true, 'conv' => $id, 'token' => $token, 'online' => rivu_operator_present($db)]);

        case 'send':
            $conv = rivu_visitor_conversation($db);
            if ($conv['state'] === 'closed') {
                rivu_fail('closed', 'This conversation has been closed.');
            }
            $text = rivu_clean_text(rivu_param('text'));
            $id = rivu_write($db, function (PDO $db) use ($conv, $text) {
                $now = time();
                $db->prepare('INSERT INTO messages (conv, sender, body, sent) VALUES (?, \'visitor\', ?, ?)')
                    ->execute([$conv['id'], $text, $now]);
                $id = (int)$db->lastInsertId();
                $db->prepare('UPDATE conversations SET last_activity = ? WHERE id = ?')->execute([$now, $conv['id']]);
                return $id;
            });
            rivu_reply(['ok' => true, 'id' => $id]);

        case 'poll':
            $conv = rivu_visitor_conversation($db);
            rivu_reply(['ok' => true, 'online' => rivu_operator_present($db), 'state' => $conv['state'],
                'messages' => rivu_messages($db, (int)$conv['id'], rivu_int_param('since'))]);

        case 'login':
            rivu_login($db, rivu_login_value('THE_ADMIN_USER', $THE_ADMIN_USER),
                rivu_login_value('THE_ADMIN_PASS', $THE_ADMIN_PASS));

        case 'list':
            rivu_operator($db);
            // Visitors who left long ago drop off the list.
            rivu_write($db, function (PDO $db) {
                $db->prepare('UPDATE conversations SET state = \'closed\'
                    WHERE state IN (\'waiting\', \'open\') AND last_activity < ?')
                    ->execute([time() - RIVU_IDLE_SECONDS]);
            });
            // The newest conversations, oldest of them first: a new visitor is never left out.
            $q = $db->query('SELECT * FROM (SELECT c.id, c.visitor, c.state, c.started, c.last_activity,
                    (SELECT m.body FROM messages m WHERE m.conv = c.id ORDER BY m.id DESC LIMIT 1) AS last_text,
                    (SELECT m.id FROM messages m WHERE m.conv = c.id ORDER BY m.id DESC LIMIT 1) AS last_id
                FROM conversations c WHERE c.state IN (\'waiting\', \'open\') ORDER BY c.id DESC LIMIT '
                . RIVU_LIST_SIZE . ') ORDER BY id');
            $list = [];
            foreach ($q as $row) {
                $list[] = ['conv' => (int)$row['id'], 'visitor' => $row['visitor'], 'state' => $row['state'],
                    'started' => (int)$row['started'], 'last' => (int)$row['last_activity'],
                    'lastId' => (int)$row['last_id'], 'lastText' => (string)$row['last_text']];
            }
            rivu_reply(['ok' => true, 'conversations' => $list]);

        case 'read':
            rivu_operator($db);
            $conv = rivu_operator_conversation($db);
            rivu_reply(['ok' => true, 'state' => $conv['state'], 'visitor' => $conv['visitor'],
                'messages' => rivu_messages($db, (int)$conv['id'], rivu_int_param('since'))]);

        case 'answer':
            rivu_operator($db);
            $conv = rivu_operator_conversation($db);
            if ($conv['state'] === 'closed') {
                rivu_fail('closed', 'This conversation has been closed.');
            }
            $text = rivu_clean_text(rivu_param('text'));
            $id = rivu_write($db, function (PDO $db) use ($conv, $text) {
                $now = time();
                $db->prepare('INSERT INTO messages (conv, sender, body, sent) VALUES (?, \'operator\', ?, ?)')
                    ->execute([$conv['id'], $text, $now]);
                $id = (int)$db->lastInsertId();
                $db->prepare('UPDATE conversations SET state = \'open\', last_activity = ? WHERE id = ?')
                    ->execute([$now, $conv['id']]);
                return $id;
            });
            rivu_reply(['ok' => true, 'id' => $id]);

        case 'close':
            rivu_operator($db);
            $conv = rivu_operator_conversation($db);
            rivu_write($db, function (PDO $db) use ($conv) {
                $db->prepare('UPDATE conversations SET state = \'closed\', last_activity = ? WHERE id = ?')
                    ->execute([time(), $conv['id']]);
            });
            rivu_reply(['ok' => true]);

        case 'logout':
            $key = rivu_operator($db);
            rivu_write($db, function (PDO $db) use ($key) {
                $db->prepare('DELETE FROM sessions WHERE key = ?')->execute([$key]);
            });
            rivu_reply(['ok' => true]);

        default:
            rivu_fail('badaction', 'Unknown action.');
    }
} catch (Throwable $e) {
    error_log('Rivu Vivo chat server: ' . $e->getMessage());
    rivu_fail('server', 'The chat server could not handle the request.');
}
