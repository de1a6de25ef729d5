<?php
// Marrowind Rivu Vivo chat server.
// The operator login; the designer puts the chat's own values in here on every save.
$THE_ADMIN_USER = 'Administrator';
$THE_ADMIN_PASS = '';

// ---------------------------------------------------------------------------
// Settings of this site. Every one may stay as it is.
// ---------------------------------------------------------------------------

// Where the chats are kept. Empty: an SQLite file made on first use, nothing
// to set up. A site served by several web servers names one shared database
// here as a PDO data source, with its user and password, for example
//   'mysql:host=db.example.com;dbname=chat;charset=utf8mb4'   (MariaDB, MySQL)
//   'pgsql:host=db.example.com;dbname=chat'                    (PostgreSQL)
// The script makes its tables in that database itself.
$RIVU_DATABASE = '';
$RIVU_DATABASE_USER = '';
$RIVU_DATABASE_PASSWORD = '';

// The folder of the SQLite file. Empty: a folder "rivuvivo_data" beside this
// script, which a .htaccess refuses to Apache's visitors; on nginx add the
// rule from the README, or better name a folder outside the web root here,
// for example '/var/lib/rivuvivo'. The web server's user must be able to write to it.
$RIVU_DATA_FOLDER = '';

// Closed chats and their messages are deleted this many days after their last
// message (0: kept forever).
$RIVU_PURGE_DAYS = 30;

// Behind a reverse proxy or CDN every request comes from the proxy. List the
// proxies' addresses or networks here (for example '127.0.0.1, 10.0.0.0/8')
// and the visitor's address they forward (X-Forwarded-For) is believed.
$RIVU_TRUSTED_PROXIES = '';

// Pages of other sites that may talk to this script, as origins separated by
// commas (for example 'https://www.example.com'). Empty: only pages of the
// script's own site, and the designer's operator view.
$RIVU_ALLOWED_ORIGINS = '';

// Limits that keep one visitor from filling the disk. A conversation may send
// SEND_BURST messages at once and then one every 1/SEND_RATE seconds; all the
// conversations of one address together ADDRESS_BURST, then ADDRESS_RATE a second.
$RIVU_SEND_RATE = 0.5;
$RIVU_SEND_BURST = 8;
$RIVU_ADDRESS_RATE = 5;
$RIVU_ADDRESS_BURST = 40;
$RIVU_MAX_MESSAGES_PER_CHAT = 1000;
$RIVU_MAX_STORED_MB = 500;          // all stored messages together
// What one chat, and all the chats opened from one address together, may keep.
// The operator's answers are always kept; when the store is nearly full the
// oldest closed chats are deleted to make room.
$RIVU_MAX_STORED_KB_PER_CHAT = 1024;
$RIVU_MAX_STORED_MB_PER_ADDRESS = 5;

// Failed logins from all addresses together within five minutes, after which
// logins wait for the five minutes to pass. An operator already signed in
// keeps working.
$RIVU_MAX_LOGIN_FAILURES = 50;

// Chats one address may have open at once. A chat opened beyond these hands
// out again the oldest one nobody has written in yet; when every one of them
// has messages, the visitor is asked to wait for an answer there.
$RIVU_MAX_CHATS_PER_ADDRESS = 3;

// When visitors are answered: 'always', or days and hours such as
// 'Mon-Fri 09:00-17:00, Sat 10:00-13:00' ('never': messages only). Outside
// them visitors are told so and may leave a message, as when nobody is online.
// The hours are those of the time zone below (empty: the web server's own),
// for example 'Europe/Berlin'.
$RIVU_OFFICE_HOURS = 'always';
$RIVU_TIME_ZONE = '';

// Each message a visitor leaves while nobody can answer is e-mailed here
// (PHP's mail()), with the visitor's address for the answer when given; for
// example 'chat@example.com', several separated by commas. Empty: no e-mail.
$RIVU_NOTIFY_EMAIL = '';

// ---------------------------------------------------------------------------
// Everything below is the server side of a published chat: the chat movie of
// the visitors and the operator console both talk to this script. Requests are
// form fields sent by POST, the field "a" naming the action (the visitor's
// status and poll may also be asked by GET); every answer is a JSON object
// with "ok" true or false, and a refusal carries "error" and a "message" to show.
//
// Visitor actions:  status | open [name] [vid url title ref lang tz zone] | send conv token text [sid]
//                   poll conv token [since] [typing] [url title]
//                   email conv token email (the address for the answer; empty: none)
// Operator actions: login user pass [key] | list key [page] [since] | read key conv [since] [typing]
//                   answer key conv text [sid] | close key conv | closeempty key
//                   closed key [page] | block key conv | blocked key | unblock key addr
//                   canned key | cannedsave key [id] name text | canneddelete key id
//                   search key [q] [visitor] [addr] [from] [to] [page] | export key conv | erase key conv
//                   presence key status (online or away) | logout key
// The operator's desk itself, a page for any browser, is served at <script>.php?desk.
// ---------------------------------------------------------------------------

const RIVU_PRESENCE_SECONDS = 30;     // the operator counts as present this long after the console's last poll
const RIVU_SESSION_SECONDS = 3600;    // an operator key that has not been used this long is forgotten
const RIVU_MAX_FAILURES = 5;          // failed logins from one address before it is locked out
const RIVU_LOCKOUT_SECONDS = 300;     // how long a locked-out address waits
const RIVU_ALL_ADDRESSES = '*';       // the failures of all addresses together
const RIVU_MAX_TEXT_BYTES = 4000;     // longest message accepted
const RIVU_MAX_BATCH = 200;           // most messages handed out by one poll
const RIVU_IDLE_SECONDS = 7200;       // a conversation with no message for this long is closed
const RIVU_MAX_OPENS = 20;            // conversations one address may open ...
const RIVU_OPENS_SECONDS = 600;       // ... within this many seconds
const RIVU_LIST_SIZE = 100;           // conversations on one page of the console's list
const RIVU_HOUSEKEEPING_SECONDS = 3600;  // idle chats are closed and old ones purged this often
const RIVU_MESSAGE_OVERHEAD = 100;    // bytes a stored message counts beyond its text
const RIVU_SCHEMA_VERSION = 6;
const RIVU_FIELDS = ['a', 'name', 'conv', 'token', 'text', 'sid', 'since', 'user', 'pass', 'key', 'page', 'status',
    'addr', 'email'];
const RIVU_NEWS_SIZE = 50;            // visitors' messages handed to the desk by one list
const RIVU_BLOCKED_MESSAGE = 'Sorry, this chat cannot take messages from your connection.';

if (($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'GET' && array_keys($_GET) === ['desk']) {
    rivu_desk_page();
}

header('Content-Type: application/json; charset=utf-8');
header('Cache-Control: no-store, no-cache, must-revalidate');
header('X-Content-Type-Options: nosniff');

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

function rivu_setting(string $name)
{
    return $GLOBALS['RIVU_' . $name] ?? null;
}

// The fields of the request: the body of a POST, the query of a GET.
function rivu_fields(): array
{
    return ($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'POST' ? $_POST : $_GET;
}

// A text field; a field sent as a list or under a name with brackets is refused.
function rivu_param(string $name): string
{
    $v = rivu_fields()[$name] ?? '';
    if (!is_string($v)) {
        rivu_fail('badfield', 'The field "' . $name . '" must be plain text.');
    }
    return $v;
}

function rivu_int_param(string $name): int
{
    $v = rivu_param($name);
    if ($v !== '' && !preg_match('/^[0-9]{1,18}$/', $v)) {
        rivu_fail('badfield', 'The field "' . $name . '" must be a whole number.');
    }
    return (int)$v;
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

// ---------------------------------------------------------------------------
// Checks made before anything is looked up.

// A request PHP could not take whole reaches the script with fewer fields or
// none: a body larger than post_max_size, more fields than max_input_vars.
function rivu_check_request(): void
{
    $method = $_SERVER['REQUEST_METHOD'] ?? 'GET';
    $last = error_get_last();
    $startup = $last !== null ? (string)$last['message'] : '';
    $length = (int)($_SERVER['CONTENT_LENGTH'] ?? 0);
    if (str_contains($startup, 'Input variables exceeded')
        || str_contains($startup, 'POST Content-Length')
        || ($method === 'POST' && $length > 0 && $_POST === [])) {
        rivu_fail('badrequest', 'The request was too large or had too many fields, and was not read.');
    }
    if ($method === 'POST' && array_intersect_key($_GET, array_flip(RIVU_FIELDS)) !== []) {
        // A field in the address ends up in the server's access log.
        rivu_fail('post', 'Send the fields in the body of the request, not in its address.');
    }
    if ($method !== 'POST' && $method !== 'GET' && $method !== 'HEAD' && $method !== 'OPTIONS') {
        rivu_fail('post', 'This script takes POST and GET requests only.');
    }
}

// Browsers send the page's origin with every request a page makes. A page of
// this site and an origin set above may talk to the script; a page of any
// other site is refused, so it can neither read the answers nor act in its
// visitors' names. A local page ("null" or "file://" as browsers name it) is
// the designer's own browser only when it carries the designer's mark: any
// site can make a page of its own send "null" (a sandboxed frame, a data:
// page). A browser asks first whether the mark may be sent (a preflight);
// that question is answered, the request that follows is checked.
function rivu_check_origin(): void
{
    $origin = (string)($_SERVER['HTTP_ORIGIN'] ?? '');
    $preflight = ($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'OPTIONS';
    if ($origin === '') {
        if ($preflight) {
            rivu_fail('post', 'This script takes POST and GET requests only.');
        }
        return;
    }
    $local = $origin === 'null' || str_starts_with(strtolower($origin), 'file:');
    if ($local ? !$preflight && !rivu_program_marked() : !rivu_site_origin($origin)) {
        rivu_fail('origin', 'This chat does not take requests from pages of ' . $origin . '.');
    }
    header('Access-Control-Allow-Origin: ' . $origin);
    header('Vary: Origin');
    if ($preflight) {
        header('Access-Control-Allow-Methods: POST, GET');
        header('Access-Control-Allow-Headers: X-Rivu-Program');
        header('Access-Control-Max-Age: 600');
        rivu_reply(['ok' => true]);
    }
}

// A page of this script's own host, or one of the origins set above.
function rivu_site_origin(string $origin): bool
{
    $allowed = array_filter(array_map('trim', explode(',', (string)rivu_setting('ALLOWED_ORIGINS'))));
    $host = strtolower((string)($_SERVER['HTTP_HOST'] ?? ''));
    $parts = parse_url($origin);
    $authority = strtolower(($parts['host'] ?? '') . (isset($parts['port']) ? ':' . $parts['port'] : ''));
    $same = $host !== '' && ($authority === $host
        || (!isset($parts['port']) && preg_replace('/:(80|443)$/', '', $host) === $authority));
    return $same || in_array(rtrim($origin, '/'), array_map(fn($o) => rtrim($o, '/'), $allowed), true);
}

// The designer's mark on the requests of its own browser: the operator
// password's HMAC of a fixed text, which only who knows the password can make.
// A script without a password has no mark.
function rivu_program_marked(): bool
{
    $given = (string)($_SERVER['HTTP_X_RIVU_PROGRAM'] ?? '');
    $pass = rivu_login_value('THE_ADMIN_PASS', (string)($GLOBALS['THE_ADMIN_PASS'] ?? ''));
    if ($pass === '' || $given === '') {
        return false;
    }
    // The program may not know which of its recent passwords the script on
    // the site has (a new one saved, not yet uploaded): it sends the marks of
    // a few, separated by commas.
    $mark = hash_hmac('sha256', 'rivuvivo-program', $pass);
    foreach (array_slice(explode(',', $given), 0, 4) as $one) {
        if (hash_equals($mark, strtolower(trim($one)))) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// The caller's address.

function rivu_in_network(string $addr, string $net): bool
{
    $bits = null;
    if (str_contains($net, '/')) {
        [$net, $bits] = explode('/', $net, 2);
        $bits = (int)$bits;
    }
    $a = @inet_pton($addr);
    $n = @inet_pton($net);
    if ($a === false || $n === false || strlen($a) !== strlen($n)) {
        return false;
    }
    $bits = $bits ?? strlen($a) * 8;
    $whole = intdiv($bits, 8);
    if (substr($a, 0, $whole) !== substr($n, 0, $whole)) {
        return false;
    }
    $rest = $bits % 8;
    if ($rest === 0) {
        return true;
    }
    $mask = (0xFF << (8 - $rest)) & 0xFF;
    return (ord($a[$whole]) & $mask) === (ord($n[$whole]) & $mask);
}

function rivu_trusted(string $addr): bool
{
    foreach (explode(',', (string)rivu_setting('TRUSTED_PROXIES')) as $net) {
        $net = trim($net);
        if ($net !== '' && rivu_in_network($addr, $net)) {
            return true;
        }
    }
    return false;
}

// The caller's address: the connection's, or, when that is a trusted proxy,
// the nearest address the proxies forwarded that is not one of them. IPv6
// callers are counted by their /64 network, as one machine may use any
// address in it.
function rivu_client_address(): string
{
    $addr = (string)($_SERVER['REMOTE_ADDR'] ?? 'unknown');
    if (rivu_trusted($addr)) {
        $hops = array_reverse(array_map('trim', explode(',', (string)($_SERVER['HTTP_X_FORWARDED_FOR'] ?? ''))));
        foreach ($hops as $hop) {
            if (!filter_var($hop, FILTER_VALIDATE_IP)) {
                break;
            }
            $addr = $hop;
            if (!rivu_trusted($hop)) {
                break;
            }
        }
    }
    if (filter_var($addr, FILTER_VALIDATE_IP, FILTER_FLAG_IPV6)) {
        $bytes = inet_pton($addr);
        if ($bytes !== false && strlen($bytes) === 16 && substr($bytes, 0, 12) !== "\0\0\0\0\0\0\0\0\0\0\xff\xff") {
            return bin2hex(substr($bytes, 0, 8)) . '::/64';
        }
    }
    return substr($addr, 0, 64);
}

// ---------------------------------------------------------------------------
// The database: SQLite, MariaDB/MySQL or PostgreSQL through one small layer.
// Every read is fetched whole and its statement closed before anything else
// runs: an SQLite read left open holds a snapshot that turns the next write
// into a failed upgrade which no waiting can mend.

final class RivuRetry extends Exception
{
}

final class RivuDb
{
    public PDO $pdo;
    public string $kind;  // sqlite, mysql or pgsql
    private bool $writing = false;

    public function __construct(PDO $pdo)
    {
        $this->pdo = $pdo;
        $this->kind = $pdo->getAttribute(PDO::ATTR_DRIVER_NAME);
        // The connection outlives the request (it is kept open for the next
        // one): a request that ends in the middle of a write, however it
        // ends, must not leave the write open.
        register_shutdown_function(function () {
            if ($this->writing) {
                try {
                    $this->rollback();
                } catch (Throwable $e) {
                }
            }
        });
    }

    private function begin(): void
    {
        if ($this->kind === 'sqlite') {
            $this->pdo->exec('BEGIN IMMEDIATE');
        } else {
            $this->pdo->beginTransaction();
        }
        $this->writing = true;
    }

    private function commit(): void
    {
        $this->kind === 'sqlite' ? $this->pdo->exec('COMMIT') : $this->pdo->commit();
        $this->writing = false;
    }

    private function rollback(): void
    {
        $this->writing = false;
        if ($this->kind === 'sqlite') {
            $this->pdo->exec('ROLLBACK');
        } elseif ($this->pdo->inTransaction()) {
            $this->pdo->rollBack();
        }
    }

    // Binds whole numbers as numbers: SQLite would otherwise compare a
    // computed number with the text of one, and a number is always less.
    private function statement(string $sql, array $args): PDOStatement
    {
        $q = $this->pdo->prepare($sql);
        foreach (array_values($args) as $i => $v) {
            $q->bindValue($i + 1, $v, is_int($v) ? PDO::PARAM_INT : ($v === null ? PDO::PARAM_NULL : PDO::PARAM_STR));
        }
        $q->execute();
        return $q;
    }

    public function rows(string $sql, array $args = []): array
    {
        $q = $this->statement($sql, $args);
        $rows = $q->fetchAll(PDO::FETCH_ASSOC);
        $q->closeCursor();
        return $rows;
    }

    public function row(string $sql, array $args = []): ?array
    {
        return $this->rows($sql, $args)[0] ?? null;
    }

    public function value(string $sql, array $args = [])
    {
        $row = $this->row($sql, $args);
        return $row === null ? null : reset($row);
    }

    // Runs a statement that returns no rows; the number of rows it changed.
    public function run(string $sql, array $args = []): int
    {
        $q = $this->statement($sql, $args);
        $n = $q->rowCount();
        $q->closeCursor();
        return $n;
    }

    // Inserts one row into a table with an "id" column; the new id.
    public function insert(string $sql, array $args): int
    {
        if ($this->kind === 'pgsql') {
            return (int)$this->value($sql . ' RETURNING id', $args);
        }
        $this->run($sql, $args);
        return (int)$this->pdo->lastInsertId();
    }

    // Locks the rows a read returns until the transaction ends (SQLite's
    // transactions are taken whole, so there nothing more is needed).
    public function forUpdate(): string
    {
        return $this->kind === 'sqlite' ? '' : ' FOR UPDATE';
    }

    // The row of $table whose $keyColumn is $key, locked for this
    // transaction; made with $defaults when there is none yet.
    public function lockRow(string $table, string $keyColumn, string $key, array $defaults): array
    {
        $row = $this->row("SELECT * FROM $table WHERE $keyColumn = ?" . $this->forUpdate(), [$key]);
        if ($row !== null) {
            return $row;
        }
        $row = [$keyColumn => $key] + $defaults;
        try {
            $this->run("INSERT INTO $table (" . implode(', ', array_keys($row)) . ') VALUES ('
                . implode(', ', array_fill(0, count($row), '?')) . ')', array_values($row));
        } catch (PDOException $e) {
            throw new RivuRetry('made meanwhile', 0, $e);  // another request made it first: start again
        }
        return $row;
    }

    // Runs $work inside one write transaction. SQLite takes its write lock at
    // the start, so writers queue; on the database servers a transaction that
    // met a deadlock or a row made meanwhile is run again.
    public function write(callable $work)
    {
        for ($attempt = 1; ; $attempt++) {
            $this->begin();
            try {
                $result = $work($this);
                $this->commit();
                return $result;
            } catch (Throwable $e) {
                $this->rollback();
                $state = $e instanceof PDOException ? (string)$e->getCode() : '';
                $again = $e instanceof RivuRetry || $state === '40001' || $state === '40P01';
                if (!$again || $attempt >= 8) {
                    throw $e;
                }
                usleep(random_int(1000, 20000) * $attempt);
            }
        }
    }
}

// The database file in $dir for this script: "<script name>_<random>.sqlite",
// made up on first use so nobody can guess its address. A database of an
// earlier version without the random part is taken over. With $ownOnly a
// database (or journal) this script's user did not make is never taken: that
// folder is one others could have written to before.
function rivu_database_in(string $dir, bool $ownOnly = false, bool $locked = false): string
{
    $prefix = basename(__FILE__, '.php') . '_';
    $ours = function (string $path) use ($ownOnly): bool {
        foreach (['', '-wal', '-shm', '-journal'] as $part) {
            if ($ownOnly && (is_link($path . $part) || (file_exists($path . $part) && !rivu_owned($path . $part)))) {
                return false;
            }
        }
        return true;
    };
    foreach (@scandir($dir) ?: [] as $entry) {
        if (strncmp($entry, $prefix, strlen($prefix)) === 0 && substr($entry, -7) === '.sqlite'
            && preg_match('/^[0-9a-f]{32}$/', substr($entry, strlen($prefix), -7))) {
            if (!$ours($dir . DIRECTORY_SEPARATOR . $entry)) {
                rivu_no_data_folder("it holds a database $dir/$entry that the web server's user did not make");
            }
            return $dir . DIRECTORY_SEPARATOR . $entry;
        }
    }
    if (!$locked) {
        // Requests that find no database at the same moment make one between
        // them: the first to hold the folder's lock makes it, the others find it.
        $lock = @fopen($dir . DIRECTORY_SEPARATOR . $prefix . 'lock', 'c');
        if ($lock !== false && flock($lock, LOCK_EX)) {
            try {
                return rivu_database_in($dir, $ownOnly, true);
            } finally {
                flock($lock, LOCK_UN);
                fclose($lock);
            }
        }
    }
    $path = $dir . DIRECTORY_SEPARATOR . $prefix . bin2hex(random_bytes(16)) . '.sqlite';
    $old = $dir . DIRECTORY_SEPARATOR . basename(__FILE__, '.php') . '.sqlite';
    if (is_file($old)) {
        if (!$ours($old)) {
            rivu_no_data_folder("it holds a database $old that the web server's user did not make");
        }
        @rename($old, $path);
        foreach (['-wal', '-shm'] as $part) {
            if (is_file($old . $part)) {
                @rename($old . $part, $path . $part);
            }
        }
    } elseif ($locked && ($made = @fopen($path, 'x')) !== false) {
        fclose($made);
    }
    return $path;
}

// The user PHP runs as: the owner of what it makes.
function rivu_own_user(): ?int
{
    if (function_exists('posix_geteuid')) {
        return posix_geteuid();
    }
    $probe = @tempnam(sys_get_temp_dir(), 'rivu');
    if ($probe === false) {
        return null;
    }
    $owner = @fileowner($probe);
    @unlink($probe);
    return $owner === false ? null : $owner;
}

function rivu_owned(string $path): bool
{
    $owner = @fileowner($path);
    return $owner !== false && $owner === rivu_own_user();
}

// Neither beside the script nor in the temporary folder can the chats be
// kept safely: the server's log says why, the caller what to do.
function rivu_no_data_folder(string $why): void
{
    error_log('Rivu Vivo chat server: the temporary folder cannot keep the chats safely (' . $why . '); '
        . 'set $RIVU_DATA_FOLDER at the top of ' . __FILE__ . ' to a folder the web server may write to.');
    rivu_fail('datafolder', 'The chat server cannot keep its messages: the folder of its script cannot be '
        . 'written to. Set $RIVU_DATA_FOLDER at the top of the script to a folder the web server may write to.');
}

// The folder that keeps the database: the one set above; else beside the
// script when the web server may write there; otherwise a folder of its own
// in the system's temporary folder. Its name can be worked out by anybody on
// the machine, so it is used only when it belongs to the web server's user
// and nobody else may enter it.
function rivu_data_path(): string
{
    $set = (string)rivu_setting('DATA_FOLDER');
    if ($set !== '') {
        if (!is_dir($set)) {
            @mkdir($set, 0770, true);
        }
        if (!is_dir($set) || !is_writable($set)) {
            throw new RuntimeException("the data folder $set cannot be written to");
        }
        return rivu_database_in(rtrim($set, '/\\'));
    }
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
    if (!file_exists($dir) && !is_link($dir) && @mkdir($dir, 0700)) {
        @chmod($dir, 0700);  // whatever the umask
    }
    clearstatcache();
    if (is_link($dir) || !is_dir($dir)) {
        rivu_no_data_folder("$dir is not a folder");
    }
    if (!rivu_owned($dir)) {
        rivu_no_data_folder("$dir belongs to another user");
    }
    if ((fileperms($dir) & 0777) !== 0700) {
        rivu_no_data_folder(sprintf('others may enter %s (mode %o)', $dir, fileperms($dir) & 0777));
    }
    return rivu_database_in($dir, true);
}

// The tables, in each database's words. Everything else is the same SQL.
function rivu_schema(string $kind): array
{
    $id = ['sqlite' => 'INTEGER PRIMARY KEY AUTOINCREMENT', 'mysql' => 'BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY',
        'pgsql' => 'BIGSERIAL PRIMARY KEY'][$kind];
    $real = ['sqlite' => 'REAL', 'mysql' => 'DOUBLE', 'pgsql' => 'DOUBLE PRECISION'][$kind];
    $int = $kind === 'sqlite' ? 'INTEGER' : 'BIGINT';
    $tail = $kind === 'mysql' ? ' ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin' : '';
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
    $int = $db->kind === 'sqlite' ? 'INTEGER' : 'BIGINT';
    $tail = $db->kind === 'mysql' ? ' ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin' : '';
    $size = $db->kind === 'sqlite' ? 'LENGTH(CAST(body AS BLOB))' : 'OCTET_LENGTH(body)';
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
// history's word index: the words of each closed chat as one document, in
// each database's own text search (SQLite's FTS5 where PHP's SQLite has it,
// MariaDB's FULLTEXT, PostgreSQL's tsvector), so a search touches each chat
// once however many of its messages hold a word. A chat's words go in once it
// is closed (it takes no more messages then); "words_kept" marks those that
// are in. The meta row "textsearch" says whether there is an index.
function rivu_upgrade_to_5(RivuDb $db): void
{
    $int = $db->kind === 'sqlite' ? 'INTEGER' : 'BIGINT';
    $id = ['sqlite' => 'INTEGER PRIMARY KEY AUTOINCREMENT', 'mysql' => 'BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY',
        'pgsql' => 'BIGSERIAL PRIMARY KEY'][$db->kind];
    $tail = $db->kind === 'mysql' ? ' ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin' : '';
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
    if ($db->kind === 'mysql') {
        // Words are found whatever their case: the documents compare case-blind.
        $statements[] = 'CREATE TABLE chat_words (conv BIGINT NOT NULL PRIMARY KEY,
            words MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci NOT NULL,
            FULLTEXT KEY chat_words_text (words)) ENGINE=InnoDB';
    } elseif ($db->kind === 'pgsql') {
        $statements[] = 'CREATE TABLE chat_words (conv BIGINT NOT NULL PRIMARY KEY, words tsvector NOT NULL)';
        $statements[] = 'CREATE INDEX chat_words_text ON chat_words USING GIN (words)';
    }
    foreach ($statements as $sql) {
        $db->pdo->exec($sql);
    }
    $search = $db->kind !== 'sqlite' || rivu_sqlite_word_index($db);
    $db->pdo->exec("INSERT INTO meta (name, value) VALUES ('textsearch', " . ($search ? 1 : 0) . ')');
    if ($search) {
        rivu_keep_words($db, array_map('intval', $db->rows("SELECT id FROM conversations WHERE state = 'closed'
            AND msgs > 0")));
    }
    $db->pdo->exec("UPDATE meta SET value = 5 WHERE name = 'version'");
}

// The history's word index in SQLite: an FTS5 table whose documents are the
// chats (their messages joined, read from a view when FTS5 needs them), with
// no positions kept, as only words are looked for. False when this PHP's
// SQLite lacks FTS5: the history then searches the texts themselves.
function rivu_sqlite_word_index(RivuDb $db): bool
{
    $db->pdo->exec("CREATE VIEW chat_text AS SELECT conv AS id, group_concat(body, ' ') AS words FROM messages
        GROUP BY conv");
    try {
        $db->pdo->exec("CREATE VIRTUAL TABLE chat_words USING fts5(words, content='chat_text', content_rowid='id',
            detail=none)");
    } catch (PDOException $e) {
        $db->pdo->exec('DROP VIEW chat_text');
        return false;
    }
    return true;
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
    if ($db->kind === 'mysql') {
        $db->pdo->exec('SET SESSION group_concat_max_len = 16777216');
        $db->run("INSERT IGNORE INTO chat_words (conv, words) SELECT conv, GROUP_CONCAT(body ORDER BY id SEPARATOR ' ')
            FROM messages WHERE conv IN ($in) GROUP BY conv");
    } elseif ($db->kind === 'pgsql') {
        $db->run("INSERT INTO chat_words (conv, words) SELECT conv, strip(to_tsvector('simple', string_agg(body, ' ')))
            FROM messages WHERE conv IN ($in) GROUP BY conv ON CONFLICT (conv) DO NOTHING");
    } else {
        $db->run("INSERT INTO chat_words (rowid, words) SELECT conv, group_concat(body, ' ') FROM messages
            WHERE conv IN ($in) GROUP BY conv");
    }
}

// Takes the words of chats about to be deleted out of the history's index
// (SQLite's reads them from the messages, which must still be there).
function rivu_forget_words(RivuDb $db, string $in): void
{
    if ($db->kind !== 'sqlite') {
        $db->run("DELETE FROM chat_words WHERE conv IN ($in)");
    } elseif ((int)$db->value("SELECT value FROM meta WHERE name = 'textsearch'") === 1) {
        $db->run("DELETE FROM chat_words WHERE rowid IN (SELECT id FROM conversations WHERE id IN ($in)
            AND words_kept = 1)");
    }
}

// An SQLite database of an earlier version of this script, brought up to date.
function rivu_upgrade_sqlite(RivuDb $db, int $version): void
{
    if ($version < 1) {
        foreach (rivu_schema('sqlite') as $sql) {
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
    foreach (array_slice(rivu_schema('sqlite'), 6, 6) as $sql) {
        if (!str_contains($sql, 'TABLE failures')) {
            $db->pdo->exec($sql);
        }
    }
    $db->pdo->exec("UPDATE meta SET value = (SELECT COALESCE(SUM(LENGTH(CAST(body AS BLOB))), 0) + COUNT(*) * "
        . RIVU_MESSAGE_OVERHEAD . " FROM messages) WHERE name = 'bytes'");
    rivu_upgrade_to_4($db);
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
    $int = $db->kind === 'sqlite' ? 'INTEGER' : 'BIGINT';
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

function rivu_open_db(): RivuDb
{
    $dsn = (string)rivu_setting('DATABASE');
    $options = [
        PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
        PDO::ATTR_DEFAULT_FETCH_MODE => PDO::FETCH_ASSOC,
        PDO::ATTR_TIMEOUT => 15,  // wait this long for another request's write to finish
        // Kept open for the next request the same PHP process serves: opening
        // costs more than a visitor's poll itself.
        PDO::ATTR_PERSISTENT => true,
    ];
    if ($dsn === '') {
        $db = new RivuDb(new PDO('sqlite:' . rivu_data_path(), null, null, $options));
        // With the write-ahead log a commit need not wait for the disk: a
        // crash of PHP or of the web server loses nothing, only a power cut
        // may lose the last moment's messages.
        $db->pdo->exec('PRAGMA synchronous = NORMAL');
        if ((int)$db->value('PRAGMA user_version') < RIVU_SCHEMA_VERSION) {
            $db->pdo->exec('PRAGMA journal_mode = WAL');
            $db->write(function (RivuDb $db) {
                $version = (int)$db->value('PRAGMA user_version');
                if ($version < RIVU_SCHEMA_VERSION) {
                    if ($version < 4) {
                        rivu_upgrade_sqlite($db, $version);
                    }
                    if ($version < 5) {
                        rivu_upgrade_to_5($db);
                    }
                    rivu_upgrade_to_6($db);
                    $db->pdo->exec('PRAGMA user_version = ' . RIVU_SCHEMA_VERSION);
                }
            });
        }
        return $db;
    }
    if (str_starts_with($dsn, 'mysql:')) {
        $options[PDO::MYSQL_ATTR_INIT_COMMAND] = 'SET NAMES utf8mb4';
    }
    $db = new RivuDb(new PDO($dsn, (string)rivu_setting('DATABASE_USER') ?: null,
        (string)rivu_setting('DATABASE_PASSWORD') ?: null, $options));
    if ($db->kind === 'mysql') {
        // Locks only on the rows read for update, none on the gaps between them.
        $db->pdo->exec('SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED');
    }
    if (!in_array($db->kind, ['mysql', 'pgsql'], true)) {
        throw new RuntimeException('the database ' . $db->kind . ' is not supported');
    }
    try {
        $version = (int)$db->value("SELECT value FROM meta WHERE name = 'version'");
    } catch (PDOException $e) {
        $version = 0;  // no tables yet
    }
    if ($version < RIVU_SCHEMA_VERSION) {
        // The first request makes the tables; the others wait for it.
        $db->value($db->kind === 'pgsql' ? 'SELECT pg_advisory_lock(74837201)' : "SELECT GET_LOCK('rivuvivo_schema', 60)");
        try {
            try {
                $version = (int)$db->value("SELECT value FROM meta WHERE name = 'version'");
            } catch (PDOException $e) {
                $version = 0;
            }
            if ($version === 0) {
                foreach (rivu_schema($db->kind) as $sql) {
                    $db->pdo->exec($sql);
                }
                $version = 3;  // the tables as they were before the desk's additions
            }
            if ($version < 4) {
                rivu_upgrade_to_4($db);
            }
            if ($version < 5) {
                rivu_upgrade_to_5($db);
            }
            if ($version < 6) {
                rivu_upgrade_to_6($db);
            }
        } finally {
            $db->value($db->kind === 'pgsql' ? 'SELECT pg_advisory_unlock(74837201)' : "SELECT RELEASE_LOCK('rivuvivo_schema')");
        }
    }
    return $db;
}

// ---------------------------------------------------------------------------

// An operator is present while a desk that is not set to away polls.
const RIVU_PRESENT = 'SELECT 1 FROM sessions WHERE last_seen >= ? AND away = 0 LIMIT 1';

function rivu_operator_present(RivuDb $db): bool
{
    return $db->value(RIVU_PRESENT, [time() - RIVU_PRESENCE_SECONDS]) !== null;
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

function rivu_messages(RivuDb $db, int $conv, int $since): array
{
    $out = [];
    foreach ($db->rows('SELECT id, sender, body, sent FROM messages WHERE conv = ? AND id > ? ORDER BY id LIMIT '
        . RIVU_MAX_BATCH, [$conv, $since]) as $row) {
        $out[] = ['id' => (int)$row['id'], 'from' => $row['sender'], 'text' => $row['body'], 'time' => (int)$row['sent']];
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

// A steady rate with a burst: $tokens were left at $at; one is taken now.
// Gives [allowed, tokens left, seconds until the next one].
function rivu_take_token(float $tokens, float $at, float $rate, float $burst, float $now): array
{
    $tokens = min($burst, $tokens + max(0.0, $now - $at) * $rate);
    if ($tokens < 1.0) {
        return [false, $tokens, (int)ceil((1.0 - $tokens) / max($rate, 1e-6))];
    }
    return [true, $tokens - 1.0, 0];
}

function rivu_slow_down(int $wait): void
{
    rivu_fail('slowdown', 'Messages are coming too fast. Please wait ' . $wait . ' seconds and send again.',
        ['retry' => $wait]);
}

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
    rivu_forget_words($db, $in);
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

function rivu_key_hash(string $key): string
{
    return hash('sha256', $key);
}

function rivu_login(RivuDb $db, string $adminUser, string $adminPass): void
{
    $addr = rivu_client_address();
    $now = time();
    $user = rivu_param('user');
    $pass = rivu_param('pass');
    // An operator signed in already (a console signing in again, a second
    // window) brings its key and is not held by the failures of others.
    $given = rivu_param('key');
    $signedIn = $given !== '' && $db->value('SELECT 1 FROM sessions WHERE skey = ? AND last_seen >= ?',
        [rivu_key_hash($given), $now - RIVU_SESSION_SECONDS]) !== null;
    // The attempt is counted before the password is looked at, in the same
    // write as the check, so logins sent all at once cannot slip past the
    // limits: one address's failures, and those of all addresses together.
    $wait = $db->write(function (RivuDb $db) use ($addr, $now, $signedIn) {
        $f = $db->lockRow('failures', 'addr', $addr, ['count' => 0, 'last' => 0]);
        $count = (int)$f['last'] <= $now - RIVU_LOCKOUT_SECONDS ? 0 : (int)$f['count'];
        if ($count >= RIVU_MAX_FAILURES) {
            return RIVU_LOCKOUT_SECONDS - ($now - (int)$f['last']);
        }
        if (!$signedIn) {
            // One row for everybody ("*" is no address): its count runs
            // from the first failure of the window, kept in "last".
            $all = $db->lockRow('failures', 'addr', RIVU_ALL_ADDRESSES, ['count' => 0, 'last' => $now]);
            $expired = (int)$all['last'] <= $now - RIVU_LOCKOUT_SECONDS;
            $window = $expired ? $now : (int)$all['last'];
            $total = $expired ? 0 : (int)$all['count'];
            if ($total >= (int)rivu_setting('MAX_LOGIN_FAILURES')) {
                return max(1, RIVU_LOCKOUT_SECONDS - ($now - $window));
            }
            $db->run('UPDATE failures SET count = ?, last = ? WHERE addr = ?', [$total + 1, $window, RIVU_ALL_ADDRESSES]);
        }
        $db->run('UPDATE failures SET count = ?, last = ? WHERE addr = ?', [$count + 1, $now, $addr]);
        return 0;
    });
    if ($wait > 0) {
        rivu_fail('throttled', 'Too many failed logins. Try again in ' . $wait . ' seconds.', ['retry' => $wait]);
    }
    // Both values are compared through their hashes, so the time taken tells
    // nothing about their length or how much of them matched.
    $userOk = hash_equals(hash('sha256', $adminUser), hash('sha256', $user));
    $passOk = hash_equals(hash('sha256', $adminPass), hash('sha256', $pass));
    if (!$userOk || !$passOk || $adminPass === '') {
        rivu_fail('badlogin', 'Wrong user name or password.');
    }
    $key = bin2hex(random_bytes(20));
    $db->write(function (RivuDb $db) use ($addr, $now, $key, $signedIn) {
        $db->run('DELETE FROM failures WHERE addr = ?', [$addr]);
        if (!$signedIn) {
            // The operator's own login is no failure of the window.
            $db->run('UPDATE failures SET count = count - 1 WHERE addr = ? AND count > 0', [RIVU_ALL_ADDRESSES]);
        }
        $db->run('DELETE FROM sessions WHERE last_seen < ?', [$now - RIVU_SESSION_SECONDS]);
        $db->run('INSERT INTO sessions (skey, last_seen) VALUES (?, ?)', [rivu_key_hash($key), $now]);
    });
    // What happened while nobody was signed in.
    $counts = rivu_list_counts($db);
    rivu_reply(['ok' => true, 'key' => $key, 'user' => $adminUser, 'waiting' => $counts['waiting'],
        'offline' => $counts['offline']]);
}

// Checks the operator's key and marks the operator present.
function rivu_operator(RivuDb $db): string
{
    $given = rivu_param('key');
    $key = rivu_key_hash($given);
    $now = time();
    $seen = $db->value('SELECT last_seen FROM sessions WHERE skey = ?', [$key]);
    if ($given === '' || $seen === null || $now - (int)$seen > RIVU_SESSION_SECONDS) {
        rivu_fail('nologin', 'Please log in again.');
    }
    if ((int)$seen !== $now) {
        $db->write(function (RivuDb $db) use ($key, $now) {
            $db->run('UPDATE sessions SET last_seen = ? WHERE skey = ?', [$now, $key]);
        });
    }
    return $key;
}

function rivu_operator_conversation(RivuDb $db): array
{
    $row = rivu_conversation($db, rivu_int_param('conv'));
    if ($row === null) {
        rivu_fail('noconv', 'This conversation does not exist.');
    }
    return $row;
}

// A visitor whose last message has not been answered yet waits, however
// long ago it was written; a chat nobody has written in never waits.
const RIVU_WAITING = "c.state = 'waiting' AND c.msgs > 0";
// Conversations the console lists: open or waiting and not gone idle; a chat
// waiting for an answer stays until the operator has seen to it.
const RIVU_LISTED = "c.state IN ('waiting', 'open') AND (c.last_activity >= ? OR c.offline = 1 OR ("
    . RIVU_WAITING . '))';

function rivu_list_counts(RivuDb $db): array
{
    $row = $db->row('SELECT COUNT(*) AS total, SUM(CASE WHEN ' . RIVU_WAITING . ' THEN 1 ELSE 0 END) AS waiting,
        SUM(CASE WHEN c.offline = 1 THEN 1 ELSE 0 END) AS offline,
        SUM(CASE WHEN c.msgs = 0 THEN 1 ELSE 0 END) AS empty FROM conversations c WHERE ' . RIVU_LISTED,
        [time() - RIVU_IDLE_SECONDS]);
    return ['total' => (int)($row['total'] ?? 0), 'waiting' => (int)($row['waiting'] ?? 0),
        'offline' => (int)($row['offline'] ?? 0), 'empty' => (int)($row['empty'] ?? 0)];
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
        if (!rivu_take_room($db, $bytes, !$visitor)) {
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

function rivu_stored_reply(array $result): void
{
    switch ($result[0]) {
        case 'ok':
            rivu_reply(['ok' => true, 'id' => $result[1]] + ($result[2] ? ['kept' => true] : []));
        case 'noconv':
            rivu_fail('noconv', 'This conversation does not exist.');
        case 'closed':
            rivu_fail('closed', 'This conversation has been closed.');
        case 'chatfull':
            rivu_fail('chatfull', 'This chat holds as many messages as it can. Please start a new chat.');
        case 'addressfull':
            rivu_fail('addressfull', 'The chat cannot keep more messages from your address just now. Please try again later.');
        case 'slowdown':
            rivu_slow_down(max(1, $result[1]));
        default:
            rivu_fail('storagefull', 'The chat cannot keep more messages just now. Please try again later.');
    }
}

// ---------------------------------------------------------------------------
// The visitor's side: office hours, the presence answer any proxy may keep,
// and the e-mail to the site's owner for each message left while nobody
// could answer.

const RIVU_DAYS = ['mon' => 1, 'tue' => 2, 'wed' => 3, 'thu' => 4, 'fri' => 5, 'sat' => 6, 'sun' => 7];
const RIVU_PRESENCE_CACHE_SECONDS = 10;  // a presence answer asked by GET may be kept this long
const RIVU_NOTIFY_HOLD_SECONDS = 120;    // a message left waits this long for the visitor's address
const RIVU_NOTIFY_BATCH = 20;            // chats whose messages one request e-mails at most

// The time zone of the office hours: the one set above, else the web server's.
function rivu_time_zone(): DateTimeZone
{
    $name = trim((string)rivu_setting('TIME_ZONE'));
    if ($name !== '') {
        try {
            return new DateTimeZone($name);
        } catch (Exception $e) {
            error_log('Rivu Vivo chat server: $RIVU_TIME_ZONE = \'' . $name . '\' is no time zone; the server\'s is used.');
        }
    }
    return new DateTimeZone(date_default_timezone_get());
}

// The office hours as spans [first day, last day, from, to] (days 1 Monday to
// 7 Sunday, minutes since midnight; "to" not after "from" runs past
// midnight); null for always. A setting that cannot be read is told to the
// server's log and taken as always: a typing error never shuts the chat.
function rivu_office_spans(): ?array
{
    static $spans = false;
    if ($spans !== false) {
        return $spans;
    }
    $text = strtolower(trim((string)rivu_setting('OFFICE_HOURS')));
    if ($text === '' || $text === 'always') {
        return $spans = null;
    }
    if ($text === 'never') {
        return $spans = [];
    }
    $spans = [];
    foreach (explode(',', $text) as $part) {
        $day = '(mon|tue|wed|thu|fri|sat|sun)[a-z]*';
        if (!preg_match("/^\\s*(?:$day(?:\\s*-\\s*$day)?\\s+)?([0-9]{1,2}):([0-9]{2})\\s*-\\s*([0-9]{1,2}):([0-9]{2})\\s*$/",
            $part, $m) || (int)$m[4] > 59 || (int)$m[6] > 59 || (int)$m[3] * 60 + (int)$m[4] > 1440
            || (int)$m[5] * 60 + (int)$m[6] > 1440) {
            error_log('Rivu Vivo chat server: $RIVU_OFFICE_HOURS cannot be read at "' . trim($part)
                . '"; visitors are answered at any time.');
            return $spans = null;
        }
        $first = $m[1] === '' ? 1 : RIVU_DAYS[$m[1]];
        $last = $m[1] === '' ? 7 : ($m[2] === '' ? $first : RIVU_DAYS[$m[2]]);
        $spans[] = [$first, $last, (int)$m[3] * 60 + (int)$m[4], (int)$m[5] * 60 + (int)$m[6]];
    }
    return $spans;
}

// Whether $day (1 to 7) is in the days from $first to $last (Fri-Mon wraps).
function rivu_day_in(int $day, int $first, int $last): bool
{
    return $first <= $last ? $day >= $first && $day <= $last : $day >= $first || $day <= $last;
}

// Whether the unix time $now is within the office hours.
function rivu_office_open(int $now): bool
{
    $spans = rivu_office_spans();
    if ($spans === null) {
        return true;
    }
    $t = (new DateTimeImmutable('@' . $now))->setTimezone(rivu_time_zone());
    $day = (int)$t->format('N');
    $yesterday = $day === 1 ? 7 : $day - 1;
    $minute = (int)$t->format('G') * 60 + (int)$t->format('i');
    foreach ($spans as [$first, $last, $from, $to]) {
        $overnight = $to <= $from;
        if (rivu_day_in($day, $first, $last) && $minute >= $from && ($overnight || $minute < $to)) {
            return true;
        }
        if ($overnight && rivu_day_in($yesterday, $first, $last) && $minute < $to) {
            return true;
        }
    }
    return false;
}

// What the visitors' chat is told of the operator: online only when an
// operator is present within the office hours. With office hours set, also
// whether they are closed now and what they are, to show.
function rivu_presence(bool $present): array
{
    $open = rivu_office_open(time());
    $answer = ['online' => $present && $open];
    $spans = rivu_office_spans();
    if ($spans !== null) {
        $answer['closed'] = !$open;
        $answer['hours'] = $spans === [] ? '' : trim((string)rivu_setting('OFFICE_HOURS')) . ' ('
            . rivu_time_zone()->getName() . ')';
    }
    return $answer;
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

// The status answer: presence, and whether held messages are due to be
// e-mailed, in one look-up.
function rivu_status(RivuDb $db): void
{
    $row = $db->row('SELECT (' . RIVU_PRESENT . ') AS online, (' . RIVU_NOTICE_DUE . ') AS due',
        [time() - RIVU_PRESENCE_SECONDS]);
    rivu_send_notices_due($db, $row['due'] ?? null);
    rivu_presence_cacheable();
    rivu_reply(['ok' => true] + rivu_presence(($row['online'] ?? null) !== null));
}

// The addresses messages left are e-mailed to; empty for none.
function rivu_notify_addresses(): array
{
    $to = [];
    foreach (explode(',', (string)rivu_setting('NOTIFY_EMAIL')) as $one) {
        $one = trim($one);
        if ($one === '') {
            continue;
        }
        if (rivu_plausible_email($one)) {
            $to[] = $one;
        } else {
            error_log('Rivu Vivo chat server: $RIVU_NOTIFY_EMAIL holds "' . $one . '", which is no e-mail address.');
        }
    }
    return $to;
}

// An address of the form name@host.domain, nothing before or after it.
function rivu_plausible_email(string $address): bool
{
    return strlen($address) <= 254 && !preg_match('/[\x00-\x20\x7F<>,;"]/', $address)
        && filter_var($address, FILTER_VALIDATE_EMAIL) !== false;
}

// The address the visitor gives for the answer; empty: none.
function rivu_email_param(): string
{
    $address = trim(rivu_param('email'));
    if ($address !== '' && !rivu_plausible_email($address)) {
        rivu_fail('bademail', 'This does not look like an e-mail address. Please check it.');
    }
    return $address;
}

// A message of the visitor's written while nobody could answer ($id, in the
// caller's transaction): it is held for the e-mail to the owner until the
// visitor has said where the answer should go, at most a little while. With
// nothing held before, every earlier message of the chat is dealt with.
// (MySQL sets the columns one after the other: "notified" looks at the
// "notify_at" before, so it comes first.)
function rivu_hold_notice(RivuDb $db, int $conv, int $id, int $now): void
{
    if (trim((string)rivu_setting('NOTIFY_EMAIL')) === '') {
        return;
    }
    $db->run('UPDATE conversations SET notified = CASE WHEN notify_at = 0 THEN ? ELSE notified END,
        notify_at = CASE WHEN email_set = 1 THEN ? WHEN notify_at > 0 THEN notify_at ELSE ? END,
        notify_upto = ? WHERE id = ?', [$id - 1, $now, $now + RIVU_NOTIFY_HOLD_SECONDS, $id, $conv]);
}

// The visitor's answer to "where may we send the answer?": kept with the
// chat (the desk shows it), and the messages held for it are e-mailed now.
function rivu_take_email(RivuDb $db, int $conv, string $address): void
{
    $now = time();
    $db->write(function (RivuDb $db) use ($conv, $address, $now) {
        $db->run('UPDATE conversations SET email = ?, email_set = 1,
            notify_at = CASE WHEN notify_at > 0 THEN ? ELSE 0 END WHERE id = ?', [$address, $now, $conv]);
    });
    rivu_send_notices_due($db, $now);
    rivu_reply(['ok' => true, 'email' => $address]);
}

// When the first held messages are due (a unix time), null when none is held.
const RIVU_NOTICE_DUE = 'SELECT notify_at FROM conversations WHERE notify_at > 0 ORDER BY notify_at LIMIT 1';

// E-mails the messages left whose time has come ($due: what RIVU_NOTICE_DUE
// gave), one e-mail for each message. The messages of a chat are taken by one
// request only; an e-mail that cannot be sent is told to the server's log.
function rivu_send_notices_due(RivuDb $db, $due): void
{
    $now = time();
    if ($due === null || (int)$due > $now) {
        return;
    }
    $to = rivu_notify_addresses();
    foreach ($db->rows('SELECT id FROM conversations WHERE notify_at > 0 AND notify_at <= ? ORDER BY notify_at LIMIT '
        . RIVU_NOTIFY_BATCH, [$now]) as $row) {
        $chat = $db->write(function (RivuDb $db) use ($row, $now) {
            $c = $db->row('SELECT id, visitor, email, notified, notify_upto, notify_at FROM conversations WHERE id = ?'
                . $db->forUpdate(), [(int)$row['id']]);
            if ($c === null || (int)$c['notify_at'] <= 0 || (int)$c['notify_at'] > $now) {
                return null;  // another request took them
            }
            $db->run('UPDATE conversations SET notify_at = 0, notified = notify_upto WHERE id = ?', [(int)$c['id']]);
            $c['messages'] = $db->rows("SELECT id, body, sent FROM messages WHERE conv = ? AND sender = 'visitor'
                AND id > ? AND id <= ? ORDER BY id", [(int)$c['id'], (int)$c['notified'], (int)$c['notify_upto']]);
            return $c;
        });
        foreach ($chat === null || $to === [] ? [] : $chat['messages'] as $m) {
            rivu_mail_notice($to, $chat, $m);
        }
    }
}

// A header text in MIME encoded words of at most 45 bytes each (whole
// characters): any text, and no line break can get in.
function rivu_mime_header(string $text): string
{
    $words = [''];
    foreach (preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY) as $char) {
        if (strlen(end($words)) + strlen($char) > 45) {
            $words[] = '';
        }
        $words[count($words) - 1] .= $char;
    }
    return implode(' ', array_map(fn($w) => '=?UTF-8?B?' . base64_encode($w) . '?=', $words));
}

// The e-mail about one message left. What the visitor wrote is only ever in
// the body (quoted-printable); the visitor's address, checked, is the
// Reply-To, so answering the e-mail answers the visitor.
function rivu_mail_notice(array $to, array $chat, array $m): void
{
    $who = $chat['visitor'] !== '' ? $chat['visitor'] : 'Visitor ' . $chat['id'];
    $email = (string)$chat['email'];
    $written = (new DateTimeImmutable('@' . (int)$m['sent']))->setTimezone(rivu_time_zone());
    $body = implode("\n", [
        'A visitor left a message in the chat while nobody could answer.',
        '',
        'Visitor: ' . $who,
        'E-mail for the answer: ' . ($email !== '' ? $email : '(none given)'),
        'Written: ' . $written->format('D, j M Y H:i T'),
        'Chat: ' . $chat['id'] . ' (in the operator desk)',
        '',
        $m['body'],
        '',
    ]);
    $headers = ['MIME-Version' => '1.0', 'Content-Type' => 'text/plain; charset=UTF-8',
        'Content-Transfer-Encoding' => 'quoted-printable'];
    if ($email !== '' && rivu_plausible_email($email)) {
        $headers['Reply-To'] = $email;
    }
    $sent = @mail(implode(', ', $to), rivu_mime_header('Chat message left by ' . $who),
        quoted_printable_encode(str_replace("\n", "\r\n", $body)), $headers);
    if (!$sent) {
        error_log('Rivu Vivo chat server: the e-mail about message ' . $m['id'] . ' of chat ' . $chat['id']
            . ' could not be sent (PHP\'s mail()).');
    }
}

// ---------------------------------------------------------------------------
// The operator's desk: the list in pages, what visitors wrote since the desk
// last looked, closed chats, blocked addresses and the desk's own status.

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

// One page of the list: waiting visitors first, the longest waiting at the
// top; then the conversations going on; then chats opened with nothing
// written yet. With "since" (the last message id the desk has seen) the
// visitors' messages written after it come along, whatever page they are on.
function rivu_desk_list(RivuDb $db): void
{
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
        'historyFrom' => rivu_history_from($db)];
    $reply['latest'] = (int)$db->value('SELECT COALESCE(MAX(id), 0) FROM messages');
    if (rivu_param('since') !== '') {
        $news = [];
        foreach ($db->rows("SELECT m.id, m.conv, m.body, m.sent, c.visitor,
                CASE WHEN EXISTS (SELECT 1 FROM messages p WHERE p.conv = m.conv AND p.id < m.id) THEN 0 ELSE 1 END AS first
                FROM messages m JOIN conversations c ON c.id = m.conv
                WHERE m.id > ? AND m.sender = 'visitor' ORDER BY m.id LIMIT " . RIVU_NEWS_SIZE,
            [rivu_int_param('since')]) as $m) {
            $news[] = ['id' => (int)$m['id'], 'conv' => (int)$m['conv'], 'visitor' => $m['visitor'],
                'text' => $m['body'], 'time' => (int)$m['sent'], 'first' => (int)$m['first'] === 1];
        }
        $reply['news'] = $news;
        // More than one list hands out: the desk asks again from the last one.
        if (count($news) === RIVU_NEWS_SIZE) {
            $reply['latest'] = end($news)['id'];
        }
    }
    rivu_reply($reply);
}

// Closed chats in which a visitor wrote, the last closed first, in pages;
// the operator reads them until they are purged.
function rivu_desk_closed(RivuDb $db): void
{
    $page = rivu_int_param('page');
    $total = (int)$db->value("SELECT COUNT(*) FROM conversations WHERE state = 'closed' AND msgs > 0");
    $rows = $db->rows('SELECT ' . RIVU_ENTRY_COLUMNS . "
        FROM conversations c LEFT JOIN messages m ON m.id = c.last_msg
        WHERE c.state = 'closed' AND c.msgs > 0
        ORDER BY c.last_activity DESC, c.id DESC
        LIMIT " . RIVU_LIST_SIZE . ' OFFSET ' . ($page * RIVU_LIST_SIZE));
    rivu_reply(['ok' => true, 'conversations' => array_map('rivu_list_entry', $rows), 'total' => $total,
        'page' => $page, 'pages' => max(1, (int)ceil($total / RIVU_LIST_SIZE)), 'now' => time(),
        'historyFrom' => rivu_history_from($db), 'purgeDays' => (int)rivu_setting('PURGE_DAYS')]);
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

// Blocks the address a conversation came from. Its chats in which nothing was
// written are closed; the others stay for the operator to read and close.
function rivu_desk_block(RivuDb $db): void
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
    rivu_reply(['ok' => true, 'addr' => $addr]);
}

function rivu_desk_blocked(RivuDb $db): void
{
    $list = [];
    foreach ($db->rows('SELECT addr, since, visitor FROM blocked ORDER BY since DESC, addr LIMIT 1000') as $row) {
        $list[] = ['addr' => $row['addr'], 'since' => (int)$row['since'], 'visitor' => $row['visitor']];
    }
    rivu_reply(['ok' => true, 'blocked' => $list, 'now' => time()]);
}

// ---------------------------------------------------------------------------
// What the desk knows beyond the messages: the canned replies every desk of
// the site shares, who is typing, who the visitor is (the page they are on,
// where they came from, their browser's language and time, their earlier
// chats), the search of the history, and a visitor's chats on request.

const RIVU_TYPING_SECONDS = 6;        // a typing note counts this long (the chats send one every few seconds)
const RIVU_MAX_CANNED = 500;          // canned replies a site keeps
const RIVU_SEARCH_PAGE = 50;          // chats on one page of the history's search
const RIVU_SEARCH_WORDS = 8;          // words of a search looked at
const RIVU_EARLIER_CHATS = 20;        // a visitor's earlier chats shown beside a chat
// Words MariaDB's FULLTEXT leaves out of its index (InnoDB's own list); such
// a word, and one shorter than three letters, is looked for in the texts.
const RIVU_FULLTEXT_SKIPS = ['a', 'about', 'an', 'are', 'as', 'at', 'be', 'by', 'com', 'de', 'en', 'for', 'from',
    'how', 'i', 'in', 'is', 'it', 'la', 'of', 'on', 'or', 'that', 'the', 'this', 'to', 'was', 'what', 'when', 'where',
    'who', 'will', 'with', 'und', 'www'];

// A line of text from a field: valid UTF-8, control characters and runs of
// blanks made one blank, at most $max characters (cut between characters).
function rivu_line(string $text, int $max): string
{
    if (!preg_match('//u', $text)) {
        return '';
    }
    $text = trim(preg_replace('/[\x00-\x1F\x7F\s]+/u', ' ', $text));
    return preg_match('/^.{0,' . $max . '}/us', $text, $m) ? $m[0] : '';
}

// A web page's address as the visitor's browser gave it; anything that is not
// an http or https address is left out.
function rivu_web_address(string $url): string
{
    $url = rivu_line($url, 1000);
    return preg_match('#^https?://[^\s/?\#]+#i', $url) ? $url : '';
}

// A pattern for LIKE that finds $text anywhere ("!" escapes the wildcards).
function rivu_like_anywhere(string $text): string
{
    return '%' . str_replace(['!', '%', '_'], ['!!', '!%', '!_'], $text) . '%';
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
    $c = $db->row('SELECT visitor_id, page_url, page_title, referrer, language, timezone, tz_offset, started, addr
        FROM conversations WHERE id = ?', [$conv]);
    $earlier = [];
    $total = 0;
    if ($c !== null && $c['visitor_id'] !== '') {
        $where = 'c.visitor_id = ? AND c.id <> ? AND c.msgs > 0';
        $total = (int)$db->value("SELECT COUNT(*) FROM conversations c WHERE $where", [$c['visitor_id'], $conv]);
        $earlier = array_map('rivu_list_entry', $db->rows('SELECT ' . RIVU_ENTRY_COLUMNS . '
            FROM conversations c LEFT JOIN messages m ON m.id = c.last_msg WHERE ' . $where . '
            ORDER BY c.started DESC, c.id DESC LIMIT ' . RIVU_EARLIER_CHATS, [$c['visitor_id'], $conv]));
    }
    return ['typing' => rivu_typing($db, $conv, 'visitor'), 'about' => $c === null ? null : [
        'page' => $c['page_url'], 'title' => $c['page_title'], 'referrer' => $c['referrer'],
        'language' => $c['language'], 'timezone' => $c['timezone'],
        'tzOffset' => $c['tz_offset'] === null ? null : (int)$c['tz_offset'], 'started' => (int)$c['started'],
        'addr' => $c['addr'], 'known' => $c['visitor_id'] !== '', 'earlier' => $earlier, 'earlierTotal' => $total]];
}

// ---- canned replies

function rivu_canned_list(RivuDb $db): array
{
    return array_map(fn($r) => ['id' => (int)$r['id'], 'name' => $r['name'], 'text' => $r['body']],
        $db->rows('SELECT id, name, body FROM canned ORDER BY name_key, id'));
}

// Adds a canned reply ("id" empty) or changes one: its short name (what the
// operator types after "/") and its text.
function rivu_canned_save(RivuDb $db): void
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
    rivu_reply(['ok' => true, 'id' => $result, 'replies' => rivu_canned_list($db)]);
}

function rivu_canned_delete(RivuDb $db): void
{
    $id = rivu_int_param('id');
    $db->write(function (RivuDb $db) use ($id) {
        $db->run('DELETE FROM canned WHERE id = ?', [$id]);
    });
    rivu_reply(['ok' => true, 'replies' => rivu_canned_list($db)]);
}

// ---- the history

// SQL that is true when $column holds the text of the next argument
// anywhere, whatever its case (MariaDB's texts compare case by case).
function rivu_text_holds(RivuDb $db, string $column): string
{
    return ['sqlite' => "$column LIKE ? ESCAPE '!'", 'pgsql' => "$column ILIKE ? ESCAPE '!'",
        'mysql' => "LOWER($column) LIKE LOWER(?) ESCAPE '!'"][$db->kind];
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
// the start of a word; its arguments are added to $args.
function rivu_indexed_chats(RivuDb $db, array $words, array &$args): string
{
    $terms = [];
    $where = [];
    $more = [];
    foreach ($words as $word) {
        // MariaDB leaves short and very common words out of its index: those
        // are looked for in the documents' text.
        if ($db->kind === 'mysql' && (!preg_match('/^.{3}/u', $word)
            || in_array(strtolower($word), RIVU_FULLTEXT_SKIPS, true))) {
            $where[] = rivu_text_holds($db, 'words');
            $more[] = rivu_like_anywhere($word);
        } else {
            $terms[] = ['sqlite' => '"' . $word . '"*', 'pgsql' => $word . ':*', 'mysql' => '+' . $word . '*'][$db->kind];
        }
    }
    if ($terms !== []) {
        array_unshift($where, ['sqlite' => 'chat_words MATCH ?', 'pgsql' => "words @@ to_tsquery('simple', ?)",
            'mysql' => 'MATCH (words) AGAINST (? IN BOOLEAN MODE)'][$db->kind]);
        array_unshift($more, implode(['sqlite' => ' AND ', 'pgsql' => ' & ', 'mysql' => ' '][$db->kind], $terms));
    }
    array_push($args, ...$more);
    return 'SELECT ' . ($db->kind === 'sqlite' ? 'rowid' : 'conv') . ' FROM chat_words WHERE ' . implode(' AND ', $where);
}

// The chats among $chats (all, when null) whose messages hold every one of
// $words somewhere in their text, in one pass over their messages.
function rivu_chats_in_texts(RivuDb $db, array $words, ?array $chats): array
{
    if ($chats === []) {
        return [];
    }
    $holds = rivu_text_holds($db, 'body');
    $each = array_fill(0, count($words), $db->kind === 'pgsql' ? "bool_or($holds)" : "MAX($holds) = 1");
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

// A visitor's address as the script keeps it (an IPv6 address by its /64
// network), or what of one was typed, for a search by address.
function rivu_address_key(string $typed): string
{
    if (filter_var($typed, FILTER_VALIDATE_IP, FILTER_FLAG_IPV6)) {
        $bytes = inet_pton($typed);
        if ($bytes !== false && substr($bytes, 0, 12) !== "\0\0\0\0\0\0\0\0\0\0\xff\xff") {
            return bin2hex(substr($bytes, 0, 8)) . '::/64';
        }
    }
    return $typed;
}

// Searches the chats kept (closed ones until they are purged, and those going
// on) in which a visitor wrote: by words ("q": every word somewhere in the
// chat), the visitor's name ("visitor"), an address ("addr": the visitor's
// address from its start, or part of the page's address) and a time ("from",
// "to": unix times, the chat's activity overlapping them). The last active
// first, in pages; each hit with the first message that holds the first word.
function rivu_desk_search(RivuDb $db): void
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
    rivu_reply(['ok' => true, 'conversations' => rivu_search_hits($db, $hits, $words[0] ?? ''), 'total' => $total,
        'page' => $page, 'pages' => max(1, (int)ceil($total / RIVU_SEARCH_PAGE)), 'now' => time(),
        'historyFrom' => rivu_history_from($db), 'purgeDays' => (int)rivu_setting('PURGE_DAYS')]);
}

// The hits of a search with their page and, for a search by words, the first
// message that holds the first word.
function rivu_search_hits(RivuDb $db, array $hits, string $word): array
{
    $texts = [];
    if ($hits !== [] && $word !== '') {
        $in = implode(', ', array_map(fn($h) => (int)$h['conv'], $hits));
        foreach ($db->rows("SELECT m.conv, m.body FROM messages m WHERE m.id IN (SELECT MIN(f.id) FROM messages f
                WHERE f.conv IN ($in) AND " . rivu_text_holds($db, 'f.body') . ' GROUP BY f.conv)',
            [rivu_like_anywhere($word)]) as $row) {
            $texts[(int)$row['conv']] = $row['body'];
        }
    }
    return array_map(fn($h) => $h + ['hit' => $texts[$h['conv']] ?? ''], rivu_with_visitor_notes($db, $hits));
}

// ---- a visitor's chats on request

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

// All that is kept of a visitor: their chats with every message.
function rivu_desk_export(RivuDb $db): void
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
    rivu_reply(['ok' => true, 'chats' => $chats, 'now' => time()]);
}

// Erases a visitor's chats: deleted with their messages and their words from
// the index, their name taken off the blocked addresses. SQLite overwrites
// what it deletes and leaves none of it in its log, so nothing of them stays
// in the file.
function rivu_desk_erase(RivuDb $db): void
{
    $chats = rivu_visitor_chats($db);
    $sqlite = $db->kind === 'sqlite';
    $index = $sqlite && (int)$db->value("SELECT value FROM meta WHERE name = 'textsearch'") === 1;
    if ($sqlite) {
        $db->pdo->exec('PRAGMA secure_delete = ON');
    }
    try {
        $messages = $db->write(function (RivuDb $db) use ($chats, $index) {
            $in = implode(', ', array_map(fn($c) => (int)$c['id'], $chats));
            $count = (int)$db->value("SELECT COUNT(*) FROM messages WHERE conv IN ($in)");
            rivu_delete_chats($db, $chats);
            foreach ($chats as $c) {
                $db->run("UPDATE blocked SET visitor = '' WHERE addr = ? AND visitor = ?", [$c['addr'], $c['visitor']]);
            }
            if ($index) {
                $db->run("INSERT INTO chat_words (chat_words) VALUES ('optimize')");
            }
            return $count;
        });
    } finally {
        if ($sqlite) {
            $db->pdo->exec('PRAGMA secure_delete = OFF');
        }
    }
    if ($sqlite) {
        $db->rows('PRAGMA wal_checkpoint(TRUNCATE)');
    }
    rivu_reply(['ok' => true, 'erased' => count($chats), 'messages' => $messages]);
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

// The page of the operator's desk: the desk script beside this script signs
// in with what the operator types; nothing of the login is in the page.
function rivu_desk_page(): void
{
    $nonce = base64_encode(random_bytes(18));
    header('Content-Type: text/html; charset=utf-8');
    header('Cache-Control: no-store');
    header('X-Content-Type-Options: nosniff');
    header('X-Frame-Options: DENY');
    header('Referrer-Policy: no-referrer');
    header("Content-Security-Policy: default-src 'none'; script-src 'nonce-$nonce'; style-src 'nonce-$nonce'; "
        . "connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    $file = __DIR__ . '/lightchat/rivudesk.js';
    $missing = 'The desk script lightchat/rivudesk.js is missing beside this chat script. Copy the folder'
        . ' "lightchat" from the program folder next to ' . basename(__FILE__) . '.';
    $present = is_file($file);
    $note = $present ? 'Loading the operator desk...' : $missing;
    $h = fn(string $text) => htmlspecialchars($text, ENT_QUOTES | ENT_HTML5, 'UTF-8');
    echo "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        . "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        . "<title>Rivu Vivo operator desk</title>\n<link rel=\"icon\" href=\"data:,\">\n"
        . "<style nonce=\"$nonce\">html,body{margin:0;height:100%;font:14px/1.4 system-ui,Arial,sans-serif}"
        . "#rivu-desk-note{margin:1em}</style>\n</head>\n<body>\n"
        . "<div id=\"rivu-desk\" data-rivu-desk=\"signin\">\n<p id=\"rivu-desk-note\" role=\"alert\">" . $h($note) . "</p>\n"
        . "<noscript><p>The operator desk needs JavaScript.</p></noscript>\n</div>\n";
    if ($present) {
        // Says so on the page when the script is there but cannot be loaded.
        echo "<script nonce=\"$nonce\">window.addEventListener('error', function (e) {"
            . "if (e.target && e.target.tagName === 'SCRIPT') {"
            . "document.getElementById('rivu-desk-note').textContent = " . json_encode($missing, JSON_HEX_TAG) . ";}"
            . "}, true);</script>\n"
            . "<script nonce=\"$nonce\" src=\"lightchat/rivudesk.js?v=" . (int)@filemtime($file) . "\"></script>\n";
    }
    echo "</body>\n</html>\n";
    exit;
}

try {
    rivu_check_request();
    rivu_check_origin();
    $method = $_SERVER['REQUEST_METHOD'] ?? 'GET';
    $action = rivu_param('a');
    if ($method !== 'POST' && !in_array($action, ['', 'status', 'poll'], true)) {
        rivu_fail('post', 'This action is taken by POST only.');
    }
    if ($action === '' && rivu_fields() !== []) {
        rivu_fail('badaction', 'The request does not say what to do.');
    }
    $db = rivu_open_db();
    switch ($action) {
        case '':
        case 'status':
            rivu_status($db);

        case 'open':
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
            rivu_reply(['ok' => true, 'conv' => $id, 'token' => $token]
                + rivu_presence(rivu_operator_present($db)));

        case 'send':
            $conv = rivu_visitor_conversation($db);
            rivu_refuse_blocked($db, rivu_client_address());
            $text = rivu_clean_text(rivu_param('text'));
            $sid = rivu_send_id();
            $result = rivu_store($db, (int)$conv['id'], 'visitor', $text, $sid,
                !rivu_presence(rivu_operator_present($db))['online']);
            rivu_send_notices_due($db, $db->value(RIVU_NOTICE_DUE));
            rivu_stored_reply($result);

        case 'poll':
            // The visitors' most frequent request: the conversation and the
            // operator's presence in one look-up.
            $token = rivu_param('token');
            $since = rivu_int_param('since');
            $conv = $db->row('SELECT id, token, state, (' . RIVU_PRESENT . ') AS online, (' . RIVU_NOTICE_DUE . ') AS due
                FROM conversations WHERE id = ?', [time() - RIVU_PRESENCE_SECONDS, rivu_int_param('conv')]);
            if ($conv === null || !hash_equals($conv['token'], $token)) {
                rivu_fail('noconv', 'This conversation does not exist.');
            }
            rivu_send_notices_due($db, $conv['due']);
            rivu_reply(['ok' => true, 'online' => rivu_presence($conv['online'] !== null)['online'],
                'state' => $conv['state'], 'messages' => rivu_messages($db, (int)$conv['id'], $since)]
                + rivu_visitor_poll_notes($db, (int)$conv['id']));

        case 'email':
            $conv = rivu_visitor_conversation($db);
            rivu_take_email($db, (int)$conv['id'], rivu_email_param());

        case 'login':
            rivu_login($db, rivu_login_value('THE_ADMIN_USER', $THE_ADMIN_USER),
                rivu_login_value('THE_ADMIN_PASS', $THE_ADMIN_PASS));

        case 'list':
            rivu_operator($db);
            rivu_housekeeping($db);
            rivu_desk_list($db);

        case 'closed':
            rivu_operator($db);
            rivu_desk_closed($db);

        case 'read':
            rivu_operator($db);
            $conv = rivu_operator_conversation($db);
            $more = $db->row('SELECT addr, email FROM conversations WHERE id = ?', [(int)$conv['id']]);
            $addr = (string)($more['addr'] ?? '');
            rivu_reply(['ok' => true, 'state' => $conv['state'], 'visitor' => $conv['visitor'],
                'email' => (string)($more['email'] ?? ''),
                'offline' => (int)$conv['offline'] === 1, 'blocked' => $addr !== '' && rivu_is_blocked($db, $addr),
                'messages' => rivu_messages($db, (int)$conv['id'], rivu_int_param('since'))]
                + rivu_read_notes($db, (int)$conv['id']));

        case 'answer':
            rivu_operator($db);
            $conv = rivu_operator_conversation($db);
            $text = rivu_clean_text(rivu_param('text'));
            $sid = rivu_send_id();
            rivu_stored_reply(rivu_store($db, (int)$conv['id'], 'operator', $text, $sid, false));

        case 'close':
            rivu_operator($db);
            $conv = rivu_operator_conversation($db);
            $db->write(function (RivuDb $db) use ($conv) {
                $db->run('UPDATE conversations SET state = \'closed\', offline = 0, last_activity = ? WHERE id = ?',
                    [time(), $conv['id']]);
            });
            rivu_reply(['ok' => true]);

        case 'closeempty':
            rivu_operator($db);
            $closed = $db->write(function (RivuDb $db) {
                return $db->run("UPDATE conversations SET state = 'closed', last_activity = ?
                    WHERE state IN ('waiting', 'open') AND msgs = 0", [time()]);
            });
            rivu_reply(['ok' => true, 'closed' => $closed]);

        case 'block':
            rivu_operator($db);
            rivu_desk_block($db);

        case 'blocked':
            rivu_operator($db);
            rivu_desk_blocked($db);

        case 'unblock':
            rivu_operator($db);
            $addr = rivu_param('addr');
            $db->write(function (RivuDb $db) use ($addr) {
                $db->run('DELETE FROM blocked WHERE addr = ?', [$addr]);
            });
            rivu_reply(['ok' => true]);

        case 'canned':
            rivu_operator($db);
            rivu_reply(['ok' => true, 'replies' => rivu_canned_list($db)]);

        case 'cannedsave':
            rivu_operator($db);
            rivu_canned_save($db);

        case 'canneddelete':
            rivu_operator($db);
            rivu_canned_delete($db);

        case 'search':
            rivu_operator($db);
            rivu_desk_search($db);

        case 'export':
            rivu_operator($db);
            rivu_desk_export($db);

        case 'erase':
            rivu_operator($db);
            rivu_desk_erase($db);

        case 'presence':
            $key = rivu_operator($db);
            $status = rivu_param('status');
            if ($status !== 'online' && $status !== 'away') {
                rivu_fail('badfield', 'The field "status" must be "online" or "away".');
            }
            $db->write(function (RivuDb $db) use ($key, $status) {
                $db->run('UPDATE sessions SET away = ? WHERE skey = ?', [$status === 'away' ? 1 : 0, $key]);
            });
            rivu_reply(['ok' => true, 'status' => $status]);

        case 'logout':
            $key = rivu_operator($db);
            $db->write(function (RivuDb $db) use ($key) {
                $db->run('DELETE FROM sessions WHERE skey = ?', [$key]);
            });
            rivu_reply(['ok' => true]);

        default:
            rivu_fail('badaction', 'Unknown action.');
    }
} catch (Throwable $e) {
    error_log('Rivu Vivo chat server: ' . $e->getMessage());
    rivu_fail('server', 'The chat server could not handle the request.');
}
