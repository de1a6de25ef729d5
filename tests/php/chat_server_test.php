<?php
// Script tests of the chat server "chat.php": the script is published the way
// the designer publishes it (login put in) into a throw-away site folder,
// served by PHP's web server on 127.0.0.1 and talked to over HTTP. With
// --database mariadb or postgres the scripts keep their chats in a real
// database server started for the run instead of SQLite.
//
//   php chat_server_test.php PATH/TO/chat.php [--database mariadb|postgres]
//   (internal) php chat_server_test.php --poster URL CONV TOKEN PREFIX COUNT

require __DIR__ . '/testlib.php';
require __DIR__ . '/dbserver.php';

if (($argv[1] ?? '') === '--poster') {
    // One of the concurrent visitors: posts COUNT numbered messages, each with
    // a send id made from its text, so two posters with the same prefix send
    // every message twice, as a visitor repeating a send whose answer was lost.
    [, , $url, $conv, $token, $prefix, $count] = $argv;
    $bad = 0;
    for ($i = 0; $i < (int)$count; $i++) {
        $r = api($url, ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => "$prefix-$i",
            'sid' => "sid-$prefix-$i"]);
        if (($r['ok'] ?? false) !== true) {
            $bad++;
            fwrite(STDERR, json_encode($r) . "\n");
        }
    }
    exit($bad === 0 ? 0 : 1);
}

if (($argv[1] ?? '') === '--guesser') {
    // One of many logins sent at the same moment: prints the answer's error.
    [, , $url, $user, $guess] = $argv;
    echo api($url, ['a' => 'login', 'user' => $user, 'pass' => $guess])['error'] ?? 'ok';
    exit(0);
}

$template = file_get_contents($argv[1] ?? '') ?: '';
$kind = ($argv[2] ?? '') === '--database' ? ($argv[3] ?? '') : 'sqlite';
$t = new Tally();
$user = 'boss';
$pass = 'S3cret&<x>';

$server = $kind === 'sqlite' ? null : new DbServer($kind);
// PHP takes at most 64 KB and 60 fields per request here, so the tests of
// requests it cuts stay small. Its mail() hands every e-mail to a stand-in
// sendmail that keeps it in a folder of this run.
$mailDir = sys_get_temp_dir() . '/rivu-mail-' . getmypid() . '-' . bin2hex(random_bytes(3));
mkdir($mailDir);
$site = new Site(4, ['post_max_size' => '64K', 'max_input_vars' => '60', 'display_errors' => '0',
    'sendmail_path' => PHP_BINARY . ' ' . __DIR__ . '/sendmail_standin.php ' . $mailDir]);
$origin = 'http://127.0.0.1:' . $site->port;

// Publishes the template as $base.php with the login and $settings put in;
// on a database server each script gets a database of its own, as each gets
// an SQLite file of its own.
function publish(string $base, array $settings = [], ?string $login = null): string
{
    global $site, $server, $template, $user, $pass;
    if ($server !== null) {
        $settings += ['DATABASE' => $server->database(strtolower($base)), 'DATABASE_USER' => $server->user,
            'DATABASE_PASSWORD' => $server->password];
    }
    file_put_contents("{$site->dir}/$base.php", configure(publish_script($template, $user, $login ?? $pass), $settings));
    return $site->url("$base.php");
}

// The database of a published script, to look at and to move its clock.
function database(string $base, string $folder = ''): PDO
{
    global $site, $server;
    if ($server !== null) {
        return $server->pdo(strtolower($base));
    }
    $files = glob(($folder ?: $site->dir . '/rivuvivo_data') . "/{$base}_*.sqlite");
    $db = new PDO('sqlite:' . ($files[0] ?? '/nonexistent/none.sqlite'));
    $db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
    $db->exec('PRAGMA busy_timeout = 10000');
    return $db;
}

// Runs SQL on a script's database; a statement that fails (a script whose
// tables lack what is looked for) counts as a failed check.
function sql(PDO $db, string $sql, bool $column = false)
{
    global $t;
    try {
        if (!str_starts_with($sql, 'SELECT')) {
            return $db->exec($sql);
        }
        $q = $db->query($sql);
        return $column ? $q->fetchAll(PDO::FETCH_COLUMN) : $q->fetchColumn();
    } catch (PDOException $e) {
        $t->check(false, "the database takes: $sql", $e->getMessage());
        return $column ? [] : null;
    }
}

function login(string $url, string $user, string $pass, array $headers = []): array
{
    return api($url, ['a' => 'login', 'user' => $user, 'pass' => $pass], $headers);
}

function refused(array $r): array
{
    return [$r['ok'] ?? null, $r['error'] ?? null];
}

// Every message of a conversation, as the visitor polls them.
function all_texts(string $url, array $conv): array
{
    $texts = [];
    $since = 0;
    do {
        $batch = api($url, ['a' => 'poll', 'conv' => $conv['conv'], 'token' => $conv['token'], 'since' => $since])['messages'] ?? [];
        foreach ($batch as $m) {
            $texts[] = $m['text'];
            $since = $m['id'];
        }
    } while ($batch);
    return $texts;
}

$url = publish('B');
echo "database: $kind\n";

// ---------------------------------------------------------------------------
$t->start('the login assignments are found before and after publishing');
[$u0, $p0] = find_login($template);
$t->check($u0 !== null && $p0 !== null, 'the template holds both assignments');
$published = file_get_contents($site->dir . '/B.php');
$t->same([$user, $pass], find_login($published), 'the published script gives back the values put in');
exec(PHP_BINARY . ' -l ' . escapeshellarg($site->dir . '/B.php') . ' 2>&1', $lint, $lintRc);
$t->same(0, $lintRc, 'the published script (CR LF line ends) is valid PHP');

// ---------------------------------------------------------------------------
$t->start('visitor and operator talk; a message left while nobody is online is kept and marked');
$r = api($url, ['a' => 'status']);
$t->same(['ok' => true, 'online' => false], $r, 'no operator present at first');
$open = api($url, ['a' => 'open', 'name' => 'Ann']);
$t->check(($open['ok'] ?? false) === true && is_int($open['conv'] ?? null) && strlen($open['token'] ?? '') >= 32,
    'a visitor opens a conversation', $open);
$conv = $open['conv'];
$token = $open['token'];
$sent = api($url, ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => 'Hello there', 'sid' => 'ann-0001']);
$t->same([true, true], [$sent['ok'] ?? null, $sent['kept'] ?? null],
    'the visitor sends while nobody is online and is told the message is kept');
if ($kind === 'sqlite') {
    $dbFiles = glob($site->dir . '/rivuvivo_data/B_*.sqlite');
    $t->check(count($dbFiles) === 1 && preg_match('#/B_[0-9a-f]{32}\.sqlite$#', $dbFiles[0] ?? '')
        && str_contains((string)@file_get_contents($site->dir . '/rivuvivo_data/.htaccess'), 'Require all denied'),
        'the messages are kept beside the script under a name nobody can guess, in a folder refused to web visitors',
        $dbFiles);
    [, $guessedRaw] = http_call($site->url('rivuvivo_data/B.sqlite'), [], 'GET');
    $t->check(!str_starts_with($guessedRaw, 'SQLite format'), 'the database cannot be fetched at a guessable address');
} else {
    $t->check(!is_dir($site->dir . '/rivuvivo_data'), 'with a database server nothing is kept beside the script');
}
$db = database('B');
$login = login($url, $user, $pass);
$t->check(($login['ok'] ?? false) === true && strlen($login['key'] ?? '') >= 32, 'the operator logs in', $login);
$t->same([1, 1], [$login['offline'] ?? null, $login['waiting'] ?? null],
    'at sign-in the operator is told of the chat left while nobody was online');
$key = $login['key'];
$stored = sql($db, 'SELECT skey FROM sessions', true);
$t->check(!in_array($key, $stored, true) && in_array(hash('sha256', $key), $stored, true),
    'operator keys are stored only as their hashes', $stored);
$t->same(true, api($url, ['a' => 'status'])['online'] ?? null, 'the operator is present after logging in');
$list = api($url, ['a' => 'list', 'key' => $key]);
$entry = $list['conversations'][0] ?? [];
$t->same([$conv, 'Ann', 'waiting', 'Hello there', true], [$entry['conv'] ?? null, $entry['visitor'] ?? null,
    $entry['state'] ?? null, $entry['lastText'] ?? null, $entry['offline'] ?? null],
    'the operator sees the waiting conversation, marked as left while nobody was online');
$again = api($url, ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => 'Hello there', 'sid' => 'ann-0001']);
$t->same([true, $sent['id'] ?? -1], [$again['ok'] ?? null, $again['id'] ?? null],
    'a send repeated with the same id is answered with the message stored the first time');
$t->same(true, api($url, ['a' => 'answer', 'key' => $key, 'conv' => $conv, 'text' => 'How can I help?'])['ok'] ?? null,
    'the operator answers');
$poll = api($url, ['a' => 'poll', 'conv' => $conv, 'token' => $token, 'since' => 0]);
$t->same([['visitor', 'Hello there'], ['operator', 'How can I help?']],
    array_map(fn($m) => [$m['from'], $m['text']], $poll['messages'] ?? []),
    'the visitor polls both messages in order, the repeated send stored once');
$t->same(['open', true], [$poll['state'] ?? null, $poll['online'] ?? null], 'the answered conversation is open');
$t->same(false, api($url, ['a' => 'list', 'key' => $key])['conversations'][0]['offline'] ?? null,
    'the mark goes once the operator has answered');
$r = api($url, ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => 'Thanks', 'sid' => 'ann-0002']);
$t->same([true, false], [$r['ok'] ?? null, isset($r['kept'])], 'with the operator online a message is not "kept"');
$last = $r['id'] ?? 0;
$t->same([], api($url, ['a' => 'poll', 'conv' => $conv, 'token' => $token, 'since' => $last])['messages'] ?? null,
    'a poll since the last message gets nothing new');
$read = api($url, ['a' => 'read', 'key' => $key, 'conv' => $conv, 'since' => 0]);
$t->same(3, count($read['messages'] ?? []), 'the operator reads the whole conversation');

foreach ([
    'wrong token' => ['a' => 'poll', 'conv' => $conv, 'token' => str_repeat('0', 32), 'error' => 'noconv'],
    'unknown conversation' => ['a' => 'send', 'conv' => 999999, 'token' => $token, 'text' => 'x', 'error' => 'noconv'],
    'empty message' => ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => " \n ", 'error' => 'badtext'],
    'not UTF-8' => ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => "caf\xE9", 'error' => 'badtext'],
    'too long' => ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => str_repeat('x', 4001), 'error' => 'toolong'],
    'send id with blanks' => ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => 'x', 'sid' => 'a b c d e f',
        'error' => 'badfield'],
    'operator without key' => ['a' => 'list', 'key' => 'nope', 'error' => 'nologin'],
    'unknown action' => ['a' => 'drop', 'error' => 'badaction'],
] as $case => $fields) {
    $expected = $fields['error'];
    unset($fields['error']);
    $t->same([false, $expected], refused(api($url, $fields)), "refused: $case");
}

$t->same(true, api($url, ['a' => 'close', 'key' => $key, 'conv' => $conv])['ok'] ?? null, 'the operator closes');
$r = api($url, ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => 'still there?']);
$t->same('closed', $r['error'] ?? null, 'a closed conversation takes no more messages');
$t->same([], api($url, ['a' => 'list', 'key' => $key])['conversations'] ?? null, 'a closed conversation leaves the list');

// The console stops polling: once its last poll is older than the presence
// window, visitors see no operator.
sql($db, 'UPDATE sessions SET last_seen = last_seen - 31');
$t->same(false, api($url, ['a' => 'status'])['online'] ?? null, 'presence expires when the console stops polling');
api($url, ['a' => 'list', 'key' => $key]);
$t->same(true, api($url, ['a' => 'status'])['online'] ?? null, 'a poll of the console makes the operator present again');
$t->same(true, api($url, ['a' => 'logout', 'key' => $key])['ok'] ?? null, 'the operator logs out');
$t->same(false, api($url, ['a' => 'status'])['online'] ?? null, 'no operator present after logging out');

// A message left overnight stays listed until the operator sees to it; an
// idle chat without one drops off.
$left = api($url, ['a' => 'open', 'name' => 'Night owl']);
$t->same(true, api($url, ['a' => 'send', 'conv' => $left['conv'], 'token' => $left['token'], 'text' => 'Call me back'])['kept'] ?? null,
    'a message written with nobody online is kept');
sql($db, 'UPDATE conversations SET last_activity = last_activity - 36000 WHERE id = ' . (int)$left['conv']);
sql($db, "UPDATE meta SET value = 0 WHERE name = 'housekeeping'");
$login = login($url, $user, $pass);
$key = $login['key'] ?? '';
$t->same(1, $login['offline'] ?? null, 'ten hours later the operator signs in and is told of it');
$listed = api($url, ['a' => 'list', 'key' => $key])['conversations'] ?? [];
$t->same([[$left['conv'], true, 'Call me back']], array_map(fn($c) => [$c['conv'], $c['offline'], $c['lastText']], $listed),
    'the chat is on the list, marked, and was not closed as idle');
api($url, ['a' => 'close', 'key' => $key, 'conv' => $left['conv']]);

// ---------------------------------------------------------------------------
$t->start('HTML in messages comes back as text');
$conv2 = api($url, ['a' => 'open']);
$html = "<b>bold</b> & <script>alert('x')</script> \"q\"\nline two";
api($url, ['a' => 'send', 'conv' => $conv2['conv'], 'token' => $conv2['token'], 'text' => $html]);
[$json, $raw, $headers] = http_call($url, ['a' => 'poll', 'conv' => $conv2['conv'], 'token' => $conv2['token']]);
$t->same($html, $json['messages'][0]['text'] ?? null, 'the text is handed back exactly as sent');
$t->check(strpbrk($raw, '<>&\'') === false, 'the raw answer holds no markup characters', $raw);
$t->check((bool)preg_grep('#^Content-Type: application/json#i', $headers), 'the answer is JSON', $headers);
$t->check((bool)preg_grep('#^X-Content-Type-Options: nosniff#i', $headers), 'browsers may not sniff it as HTML', $headers);

// ---------------------------------------------------------------------------
$t->start('wrong login refused, throttled after repeated failures, whatever address is claimed');
foreach ([
    'wrong password' => [$user, 'S3cret&<x'],
    'wrong user' => ['Boss', $pass],
    'password with extra characters' => [$user, $pass . ' '],
    'empty password' => [$user, ''],
] as $case => [$u, $p]) {
    // Without trusted proxies a forwarded address is not believed.
    $r = login($url, $u, $p, ['X-Forwarded-For: 10.1.1.' . strlen($case)]);
    $t->same([false, 'badlogin'], refused($r), "refused: $case");
}
$r = login($url, $user, 'guess', ['X-Forwarded-For: 10.2.2.2']);  // the fifth failure
$t->same('badlogin', $r['error'] ?? null, 'the fifth failure is still only refused');
$r = login($url, $user, $pass, ['X-Forwarded-For: 10.3.3.3']);
$t->same([false, 'throttled'], refused($r), 'after five failures even the right login waits');
$t->check(($r['retry'] ?? 0) > 0 && ($r['retry'] ?? 0) <= 300, 'the answer tells how long to wait', $r);
sql($db, 'UPDATE failures SET last = last - 301');
$r = login($url, $user, $pass);
$t->same(true, $r['ok'] ?? null, 'once the lock-out has passed the right login works');
$r = login($url, $user, 'guess');
$t->same('badlogin', $r['error'] ?? null, 'a success clears the failures');

// Many guesses at the same moment: still no more than five are looked at.
sql($db, 'DELETE FROM failures');
$procs = [];
for ($i = 0; $i < 12; $i++) {
    $procs[] = proc_open([PHP_BINARY, __FILE__, '--guesser', $url, $user, "guess$i"],
        [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w']], $pipes);
    $outs[$i] = $pipes[1];
}
$answers = [];
foreach ($procs as $i => $p) {
    $answers[] = stream_get_contents($outs[$i]);
    fclose($outs[$i]);
    proc_close($p);
}
$counts = array_count_values($answers);
$t->same([5, 7], [$counts['badlogin'] ?? 0, $counts['throttled'] ?? 0],
    'of twelve guesses sent at once, five are refused and the rest throttled');
sql($db, 'DELETE FROM failures');

// A password with backslashes means to the script what the designer reads out of it.
$qurl = publish('Q', [], 'a\\\\b');  // in the script: a\\b, which PHP itself would take as a\b
$r = api($qurl, ['a' => 'login', 'user' => $user, 'pass' => find_login(file_get_contents($site->dir . '/Q.php'))[1]]);
$t->same(true, $r['ok'] ?? null, 'a password holding backslashes logs in as the designer reads it', $r);

// A script whose password was never put in takes no operator at all.
[, $templatePass] = find_login($template);
if ($templatePass === '') {
    file_put_contents($site->dir . '/T.php', $template);
    $r = api($site->url('T.php'), ['a' => 'login', 'user' => $u0, 'pass' => '']);
    $t->same('badlogin', $r['error'] ?? null, 'an empty operator password never logs in');
}

// ---------------------------------------------------------------------------
$t->start('idle conversations leave the list; one address opens only so many');
$key = login($url, $user, $pass)['key'] ?? '';
$idle = api($url, ['a' => 'open']);
$fresh = api($url, ['a' => 'open']);
sql($db, 'UPDATE conversations SET last_activity = last_activity - 7201 WHERE id = ' . (int)$idle['conv']);
$listed = array_column(api($url, ['a' => 'list', 'key' => $key])['conversations'] ?? [], 'conv');
$t->check(!in_array($idle['conv'], $listed, true) && in_array($fresh['conv'], $listed, true),
    'a visitor gone for two hours drops off the list, a new one is on it', $listed);
// (Many open chats allowed here: only the rate of opening is tested.)
$rurl = publish('R', ['MAX_CHATS_PER_ADDRESS' => 100]);
$refused = null;
for ($i = 0; $i < 25 && $refused === null; $i++) {
    $r = api($rurl, ['a' => 'open'], ['X-Forwarded-For: 10.4.4.' . $i]);
    if (($r['ok'] ?? false) !== true) {
        $refused = [$i, $r['error'] ?? null];
    }
}
$t->same([20, 'busy'], $refused,
    'the twenty-first chat opened from one address within ten minutes is refused, whatever address it claims');
sql($db, 'UPDATE conversations SET started = started - 601');

// ---------------------------------------------------------------------------
$t->start('behind a trusted proxy each visitor counts by the address it forwards');
$purl = publish('P', ['TRUSTED_PROXIES' => '192.0.2.1, 127.0.0.0/8', 'MAX_CHATS_PER_ADDRESS' => 100]);
$from = fn(string $addr) => ['X-Forwarded-For: 203.0.113.9, ' . $addr];
for ($i = 0; $i < 20; $i++) {
    api($purl, ['a' => 'open'], $from('198.51.100.1'));
}
$t->same([false, 'busy'], refused(api($purl, ['a' => 'open'], $from('198.51.100.1'))),
    'one forwarded address is still limited to twenty chats');
$t->same(true, api($purl, ['a' => 'open'], $from('198.51.100.2'))['ok'] ?? null,
    'a visitor at another forwarded address opens a chat');
for ($i = 0; $i < 5; $i++) {
    login($purl, $user, 'guess', $from('198.51.100.66'));
}
$t->same('throttled', login($purl, $user, $pass, $from('198.51.100.66'))['error'] ?? null,
    'the guessing address is locked out');
$t->same(true, login($purl, $user, $pass, $from('198.51.100.7'))['ok'] ?? null,
    'the operator at another address still logs in');

// ---------------------------------------------------------------------------
$t->start('failed logins of all addresses together have a budget; the operator signed in keeps working');
$lburl = publish('LB', ['TRUSTED_PROXIES' => '127.0.0.1', 'MAX_LOGIN_FAILURES' => 10]);
$via = fn(string $addr) => ['X-Forwarded-For: ' . $addr];
$lbkey = login($lburl, $user, $pass, $via('192.0.2.10'))['key'] ?? '';
$lbdb = database('LB');
$chat = api($lburl, ['a' => 'open'], $via('192.0.2.20'));
// One address in each of thirty /64 networks of one /48 guesses once.
$answers = [];
for ($i = 0; $i < 30; $i++) {
    $answers[] = login($lburl, $user, "guess$i", $via(sprintf('2001:db8:77:%x::1', $i)))['error'] ?? 'ok';
}
$t->same(['badlogin' => 10, 'throttled' => 20], array_count_values($answers),
    'of thirty guesses from one /48 network ten are looked at, the rest wait');
$r = login($lburl, $user, $pass, $via('198.51.100.30'));
$t->check(refused($r) === [false, 'throttled'] && ($r['retry'] ?? 0) > 0 && ($r['retry'] ?? 0) <= 300,
    'meanwhile a login from anywhere else waits too, and is told how long', $r);
$again = api($lburl, ['a' => 'login', 'user' => $user, 'pass' => $pass, 'key' => $lbkey], $via('192.0.2.10'));
$t->same([true, true, true], [api($lburl, ['a' => 'list', 'key' => $lbkey])['ok'] ?? null,
    api($lburl, ['a' => 'answer', 'key' => $lbkey, 'conv' => $chat['conv'], 'text' => 'Still here'])['ok'] ?? null,
    $again['ok'] ?? null], 'the operator signed in lists, answers, and signs in again with the key', $again);
$t->same([false, 'throttled'], refused(api($lburl, ['a' => 'login', 'user' => $user, 'pass' => $pass,
    'key' => str_repeat('0', 40)], $via('192.0.2.10'))), 'a key that is not one of the operator\'s does not help');
sql($lbdb, 'UPDATE failures SET last = last - 301');
$t->same(true, login($lburl, $user, $pass, $via('198.51.100.30'))['ok'] ?? null,
    'once the five minutes have passed the operator logs in from anywhere');
for ($i = 1; $i <= 5; $i++) {
    login($lburl, $user, 'guess', $via("2001:db8:78::$i"));
}
$t->same(['throttled', 'badlogin'], [login($lburl, $user, 'guess', $via('2001:db8:78::ff'))['error'] ?? null,
    login($lburl, $user, 'guess', $via('2001:db8:79::1'))['error'] ?? null],
    'the addresses of one /64 network count as one address: its sixth guess waits, the next network\'s is looked at');

// ---------------------------------------------------------------------------
$t->start('the console sees every waiting visitor: waiting first, paged, counted');
$wurl = publish('W', ['TRUSTED_PROXIES' => '127.0.0.1', 'MAX_CHATS_PER_ADDRESS' => 20]);
$wkey = login($wurl, $user, $pass)['key'] ?? '';
$empty = 0;
for ($a = 0; $a < 6; $a++) {
    for ($i = 0; $i < 19; $i++) {
        $empty += (api($wurl, ['a' => 'open'], ['X-Forwarded-For: 10.9.0.' . $a])['ok'] ?? false) ? 1 : 0;
    }
}
$real = api($wurl, ['a' => 'open', 'name' => 'Real'], ['X-Forwarded-For: 10.9.1.1']);
api($wurl, ['a' => 'send', 'conv' => $real['conv'], 'token' => $real['token'], 'text' => 'Is anyone there?'],
    ['X-Forwarded-For: 10.9.1.1']);
$list = api($wurl, ['a' => 'list', 'key' => $wkey]);
$t->same([114, $real['conv'], 115, 1, 2], [$empty, $list['conversations'][0]['conv'] ?? null, $list['total'] ?? null,
    $list['waiting'] ?? null, $list['pages'] ?? null],
    'after 114 empty chats a visitor who writes is first on the list, with the counts');
// 105 visitors write; every one of them is on one of the pages.
$writers = [$real['conv']];
for ($a = 0; $a < 7; $a++) {
    for ($i = 0; $i < 15; $i++) {
        $c = api($wurl, ['a' => 'open'], ['X-Forwarded-For: 10.9.2.' . $a]);
        api($wurl, ['a' => 'send', 'conv' => $c['conv'], 'token' => $c['token'], 'text' => "visitor $a.$i"],
            ['X-Forwarded-For: 10.9.2.' . $a]);
        $writers[] = $c['conv'];
    }
}
$pages = [];
for ($page = 0; $page < 3; $page++) {
    $pages[] = api($wurl, ['a' => 'list', 'key' => $wkey, 'page' => $page]);
}
$seen = array_merge(...array_map(fn($p) => array_column($p['conversations'] ?? [], 'conv'), $pages));
$t->same([100, 100, 20, 0], [count($pages[0]['conversations'] ?? []), count($pages[1]['conversations'] ?? []),
    count($pages[2]['conversations'] ?? []), count(array_diff($writers, array_slice($seen, 0, 106)))],
    'the 106 waiting visitors come first, in pages of 100, then the empty chats');
$t->same([$writers, 220, 106, 3], [array_slice($seen, 0, 106), $pages[0]['total'] ?? null,
    $pages[0]['waiting'] ?? null, $pages[0]['pages'] ?? null], 'the longest waiting first, and the counts');

// ---------------------------------------------------------------------------
// The operator's desk. Visitors come from addresses of their own: the script
// believes the address a proxy on 127.0.0.1 forwards.
$at = fn(string $addr) => ['X-Forwarded-For: ' . $addr];
$visit = function (string $u, string $addr, string $name = '', array $texts = []) use ($at): array {
    $c = api($u, ['a' => 'open', 'name' => $name], $at($addr));
    foreach ($texts as $text) {
        api($u, ['a' => 'send', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '', 'text' => $text], $at($addr));
    }
    return $c;
};
$states = fn(array $list) => array_column(array_map(fn($c) => [$c['conv'], $c['state']], $list['conversations'] ?? []), 1, 0);

$t->start('a chat whose last message is the visitor\'s waits for an answer at any age; housekeeping closes only the rest');
// (Closed chats are kept here, to be looked at.)
$hurl = publish('H', ['TRUSTED_PROXIES' => '127.0.0.1', 'SEND_BURST' => 100, 'SEND_RATE' => 100, 'PURGE_DAYS' => 0]);
$hkey = login($hurl, $user, $pass)['key'] ?? '';  // signed in: nothing is "left while away"
$answer = fn(array $c, string $text) => api($hurl, ['a' => 'answer', 'key' => $hkey, 'conv' => $c['conv'] ?? 0, 'text' => $text]);
$cases = [];
$cases['unanswered'] = [$visit($hurl, '10.5.0.1', 'Una', ['Hello?']), 'waiting'];
$cases['answered'] = [$visit($hurl, '10.5.0.2', 'Ben', ['Hi']), 'closed'];
$answer($cases['answered'][0], 'Hello Ben');
$cases['answered, then the visitor wrote again'] = [$visit($hurl, '10.5.0.3', 'Cy', ['Hi']), 'waiting'];
$answer($cases['answered, then the visitor wrote again'][0], 'Hello Cy');
api($hurl, ['a' => 'send', 'conv' => $cases['answered, then the visitor wrote again'][0]['conv'],
    'token' => $cases['answered, then the visitor wrote again'][0]['token'], 'text' => 'One more thing'], $at('10.5.0.3'));
$cases['opened, nothing written'] = [$visit($hurl, '10.5.0.4'), 'closed'];
$hdb = database('H');
$t->same(0, (int)sql($hdb, 'SELECT COUNT(*) FROM conversations WHERE offline = 1'), 'no chat is marked as left while away');
// A year passes.
sql($hdb, 'UPDATE conversations SET last_activity = last_activity - 366 * 86400, started = started - 366 * 86400,
    waiting_since = CASE WHEN waiting_since > 0 THEN waiting_since - 366 * 86400 ELSE 0 END');
sql($hdb, 'UPDATE messages SET sent = sent - 366 * 86400');
sql($hdb, "UPDATE meta SET value = 0 WHERE name = 'housekeeping'");
$list = api($hurl, ['a' => 'list', 'key' => $hkey]);
$rows = array_column($list['conversations'] ?? [], null, 'conv');
foreach ($cases as $case => [$c, $expected]) {
    $state = sql($hdb, 'SELECT state FROM conversations WHERE id = ' . (int)($c['conv'] ?? 0));
    $t->same($expected === 'waiting' ? 'waiting' : 'closed', $state, "after a year: $case");
    if ($expected === 'waiting') {
        $t->check(($rows[$c['conv']]['state'] ?? null) === 'waiting'
            && ($list['now'] ?? 0) - ($rows[$c['conv']]['waitingSince'] ?? 0) >= 366 * 86400,
            "listed as waiting for a year: $case", $rows[$c['conv']] ?? $list);
    }
}
$t->same([$cases['unanswered'][0]['conv'], $cases['answered, then the visitor wrote again'][0]['conv']],
    array_column($list['conversations'] ?? [], 'conv'), 'the two waiting chats are listed, the longest waiting first');
$t->same(2, $list['waiting'] ?? null, 'and counted as waiting');
// Answered or closed, they are housekeeping's like any other.
$answer($cases['unanswered'][0], 'Sorry for the wait');
api($hurl, ['a' => 'close', 'key' => $hkey, 'conv' => $cases['answered, then the visitor wrote again'][0]['conv']]);
sql($hdb, 'UPDATE conversations SET last_activity = last_activity - 7201');
sql($hdb, "UPDATE meta SET value = 0 WHERE name = 'housekeeping'");
$list = api($hurl, ['a' => 'list', 'key' => $hkey]);
$t->same([[], 0], [$list['conversations'] ?? null, $list['waiting'] ?? null],
    'once answered and idle, or closed, they leave the list');

// ---------------------------------------------------------------------------
$t->start('one address keeps at most a few chats open; the one opened longest ago with nothing written is handed out again');
$aurl = publish('A', ['TRUSTED_PROXIES' => '127.0.0.1']);  // the default: three
$first = [];
for ($i = 0; $i < 3; $i++) {
    $first[] = $visit($aurl, '10.6.0.1');
}
$adb = database('A');
sql($adb, 'UPDATE conversations SET started = started - 100 + id');  // opened one after the other
$fourth = $visit($aurl, '10.6.0.1', 'Again');
$t->same([true, $first[0]['conv'] ?? -1, 3], [$fourth['ok'] ?? null, $fourth['conv'] ?? null,
    (int)sql($adb, "SELECT COUNT(*) FROM conversations WHERE addr = '10.6.0.1'")],
    'a fourth chat of the address is its first empty one, handed out again; no more chats are made');
$t->same([false, 'noconv'], refused(api($aurl, ['a' => 'poll', 'conv' => $first[0]['conv'] ?? 0,
    'token' => $first[0]['token'] ?? ''])), 'the chat\'s earlier token no longer reaches it');
foreach ([$fourth, $first[1], $first[2]] as $n => $c) {
    api($aurl, ['a' => 'send', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '', 'text' => "chat $n"], $at('10.6.0.1'));
}
$full = $visit($aurl, '10.6.0.1');
$t->same([false, 'busy'], refused($full), 'with three chats holding messages the address opens no fourth');
$t->check(str_contains($full['message'] ?? '', 'Please wait'), 'the refusal asks the visitor to wait', $full);
$t->same(true, $visit($aurl, '10.6.0.2')['ok'] ?? null, 'another address opens a chat meanwhile');
$akey = login($aurl, $user, $pass)['key'] ?? '';
api($aurl, ['a' => 'close', 'key' => $akey, 'conv' => $first[1]['conv'] ?? 0]);
$t->same(true, $visit($aurl, '10.6.0.1')['ok'] ?? null, 'once the operator closes one, the address opens a chat again');
$one = publish('A1', ['TRUSTED_PROXIES' => '127.0.0.1', 'MAX_CHATS_PER_ADDRESS' => 1]);
$c = $visit($one, '10.6.1.1', '', ['only one']);
$t->same([false, 'busy'], refused($visit($one, '10.6.1.1')), 'the number is the script\'s setting');

// ---------------------------------------------------------------------------
$t->start('chats with nothing written never wait, never alert, and are closed all at once');
$eurl = publish('E', ['TRUSTED_PROXIES' => '127.0.0.1']);
$ekey = login($eurl, $user, $pass)['key'] ?? '';
$before = api($eurl, ['a' => 'list', 'key' => $ekey]);
$t->check(isset($before['latest']) && !isset($before['news']), 'a list without "since" tells the latest message only', $before);
for ($i = 0; $i < 3; $i++) {
    $visit($eurl, '10.7.0.' . $i);
}
$writer = $visit($eurl, '10.7.1.1', 'Wanda', ['first line', 'second line']);
$other = $visit($eurl, '10.7.1.2', '', ['hello']);
api($eurl, ['a' => 'answer', 'key' => $ekey, 'conv' => $other['conv'] ?? 0, 'text' => 'operator text']);
$list = api($eurl, ['a' => 'list', 'key' => $ekey, 'since' => $before['latest'] ?? 0]);
$t->same([1, 3, 5, ['waiting', 'open', 'empty', 'empty', 'empty']], [$list['waiting'] ?? null, $list['empty'] ?? null,
    $list['total'] ?? null, array_column($list['conversations'] ?? [], 'state')],
    'three empty chats: listed last as "empty", not counted as waiting');
$t->same([['Wanda', 'first line', true], ['Wanda', 'second line', false], ['', 'hello', true]],
    array_map(fn($m) => [$m['visitor'], $m['text'], $m['first']], $list['news'] ?? []),
    'the news are the visitors\' messages since, each chat\'s first one marked; empty chats bring none');
$again = api($eurl, ['a' => 'list', 'key' => $ekey, 'since' => $list['latest'] ?? 0]);
$t->same([], $again['news'] ?? null, 'asked again from the latest, nothing is new');
// The three were opened a while ago; a newcomer's chat opened a moment ago
// (its first message on the way) is left alone.
sql(database('E'), 'UPDATE conversations SET started = started - 300');
$newcomer = $visit($eurl, '10.7.2.1');
$closedEmpty = api($eurl, ['a' => 'closeempty', 'key' => $ekey]);
$list = api($eurl, ['a' => 'list', 'key' => $ekey]);
$t->same([3, 3, 1], [$closedEmpty['closed'] ?? null, $list['total'] ?? null, $list['empty'] ?? null],
    'closing all empty chats closes the three and nothing else, not the chat opened a moment ago');
$t->same([true, null], refused(api($eurl, ['a' => 'send', 'conv' => $newcomer['conv'] ?? 0,
    'token' => $newcomer['token'] ?? '', 'text' => 'here I am'], $at('10.7.2.1'))), 'whose visitor then writes in it');
$t->same([false, 'nologin'], refused(api($eurl, ['a' => 'closeempty', 'key' => 'nope'])), 'only the operator may');

// ---------------------------------------------------------------------------
$t->start('the closed chats: those with messages, the last closed first, still readable');
$closedIds = [];
foreach (['Ola', 'Per', 'Quin'] as $n => $name) {
    $c = $visit($eurl, '10.8.0.' . $n, $name, ["I am $name"]);
    api($eurl, ['a' => 'close', 'key' => $ekey, 'conv' => $c['conv'] ?? 0]);
    sql(database('E'), 'UPDATE conversations SET last_activity = last_activity - ' . (100 - $n) . ' WHERE id = ' . (int)($c['conv'] ?? 0));
    $closedIds[] = $c['conv'] ?? 0;
}
$closedList = api($eurl, ['a' => 'closed', 'key' => $ekey]);
$t->same([['Quin', 'closed', 'I am Quin'], ['Per', 'closed', 'I am Per'], ['Ola', 'closed', 'I am Ola']],
    array_map(fn($c) => [$c['visitor'], $c['state'], $c['lastText']], $closedList['conversations'] ?? []),
    'newest first; the three emptied chats closed before are not among them');
$read = api($eurl, ['a' => 'read', 'key' => $ekey, 'conv' => $closedIds[0]]);
$t->same(['closed', ['I am Ola']], [$read['state'] ?? null, array_column($read['messages'] ?? [], 'text')],
    'a closed chat is read whole');

// ---------------------------------------------------------------------------
$t->start('a blocked address opens and sends nothing; the desk lists it and unblocks it');
$kurl = publish('K', ['TRUSTED_PROXIES' => '127.0.0.1']);
$kkey = login($kurl, $user, $pass)['key'] ?? '';
$spam = $visit($kurl, '10.9.9.9', 'Spammer', ['buy now']);
$spamEmpty = $visit($kurl, '10.9.9.9');
$good = $visit($kurl, '10.9.9.10', 'Good', ['hello']);
$t->same([false, 'nologin'], refused(api($kurl, ['a' => 'block', 'key' => 'nope', 'conv' => $spam['conv'] ?? 0])),
    'only the operator blocks');
$b = api($kurl, ['a' => 'block', 'key' => $kkey, 'conv' => $spam['conv'] ?? 0]);
$t->same([true, '10.9.9.9'], [$b['ok'] ?? null, $b['addr'] ?? null], 'the operator blocks the address of a chat');
$kdb = database('K');
$t->same(['waiting', 'closed'], [sql($kdb, 'SELECT state FROM conversations WHERE id = ' . (int)($spam['conv'] ?? 0)),
    sql($kdb, 'SELECT state FROM conversations WHERE id = ' . (int)($spamEmpty['conv'] ?? 0))],
    'its empty chat is closed; the one with messages stays for the operator');
$sendAgain = api($kurl, ['a' => 'send', 'conv' => $spam['conv'] ?? 0, 'token' => $spam['token'] ?? '', 'text' => 'more spam'],
    $at('10.9.9.9'));
$openAgain = $visit($kurl, '10.9.9.9');
foreach (['a send' => $sendAgain, 'an open' => $openAgain] as $what => $r) {
    $t->same([false, 'blocked', 'Sorry, this chat cannot take messages from your connection.'],
        [$r['ok'] ?? null, $r['error'] ?? null, $r['message'] ?? null], "$what from the address is refused politely");
}
$t->same(['buy now'], all_texts($kurl, $spam), 'nothing was stored');
$t->same(true, $visit($kurl, '10.9.9.11', '', ['fine'])['ok'] ?? null, 'other addresses are not affected');
$t->same([true, true], [api($kurl, ['a' => 'read', 'key' => $kkey, 'conv' => $spam['conv'] ?? 0])['blocked'] ?? null,
    !(api($kurl, ['a' => 'read', 'key' => $kkey, 'conv' => $good['conv'] ?? 0])['blocked'] ?? true)],
    'reading a chat tells whether its address is blocked');
$blockedList = api($kurl, ['a' => 'blocked', 'key' => $kkey]);
$t->same([['10.9.9.9', 'Spammer']], array_map(fn($x) => [$x['addr'], $x['visitor']], $blockedList['blocked'] ?? []),
    'the desk lists the blocked address with the visitor\'s name');
api($kurl, ['a' => 'block', 'key' => $kkey, 'conv' => $spam['conv'] ?? 0]);
$t->same(1, count(api($kurl, ['a' => 'blocked', 'key' => $kkey])['blocked'] ?? []), 'blocking twice lists it once');
api($kurl, ['a' => 'unblock', 'key' => $kkey, 'addr' => '10.9.9.9']);
$t->same([], api($kurl, ['a' => 'blocked', 'key' => $kkey])['blocked'] ?? null, 'unblocked, the list is empty');
$t->same([true, true], [$visit($kurl, '10.9.9.9')['ok'] ?? null,
    api($kurl, ['a' => 'send', 'conv' => $spam['conv'] ?? 0, 'token' => $spam['token'] ?? '', 'text' => 'sorry'],
        $at('10.9.9.9'))['ok'] ?? null], 'and the address opens and sends again');

// ---------------------------------------------------------------------------
$t->start('a desk set to Away is not present: visitors see nobody online and leave messages');
$yurl = publish('Y');
$ykey = login($yurl, $user, $pass)['key'] ?? '';
$online = fn() => api($yurl, ['a' => 'status'])['online'] ?? null;
$t->same(true, $online(), 'signed in, the operator is present');
$t->same([true, 'away'], [($r = api($yurl, ['a' => 'presence', 'key' => $ykey, 'status' => 'away']))['ok'] ?? null,
    $r['status'] ?? null], 'the desk sets Away');
api($yurl, ['a' => 'list', 'key' => $ykey]);  // still polling
$yc = api($yurl, ['a' => 'open']);
$ysent = api($yurl, ['a' => 'send', 'conv' => $yc['conv'] ?? 0, 'token' => $yc['token'] ?? '', 'text' => 'anyone?']);
$t->same([false, false, true], [$online(), $yc['online'] ?? null, $ysent['kept'] ?? null],
    'while Away and polling: nobody online, and the message is kept as left while away');
$t->same([false], [api($yurl, ['a' => 'poll', 'conv' => $yc['conv'] ?? 0, 'token' => $yc['token'] ?? ''])['online'] ?? null],
    'the visitor\'s poll says the same');
$t->same(true, api($yurl, ['a' => 'list', 'key' => $ykey])['conversations'][0]['offline'] ?? null,
    'the desk sees the chat marked');
$other = login($yurl, $user, $pass)['key'] ?? '';
$t->same(true, $online(), 'a second desk signed in (online) makes the operator present');
api($yurl, ['a' => 'logout', 'key' => $other]);
api($yurl, ['a' => 'presence', 'key' => $ykey, 'status' => 'online']);
$t->same(true, $online(), 'back Online, the operator is present again');
$t->same([false, 'badfield'], refused(api($yurl, ['a' => 'presence', 'key' => $ykey, 'status' => 'busy'])),
    'a status other than online or away is refused');

// ---------------------------------------------------------------------------
$t->start('the desk page: a strict policy, no login in it, and a plain word when the desk script is missing');
[, $page, $pageHeaders] = http_call($url, ['desk' => ''], 'GET');
$csp = implode("\n", preg_grep('#^Content-Security-Policy:#i', $pageHeaders));
$t->check(str_contains($page, '<!DOCTYPE html>') && (bool)preg_grep('#^Content-Type: text/html#i', $pageHeaders),
    'B.php?desk is a web page', $pageHeaders);
$t->check(preg_match("#default-src 'none'#", $csp) && preg_match("#script-src 'nonce-[A-Za-z0-9+/=]+';#", $csp)
    && !str_contains($csp, 'unsafe') && str_contains($csp, "frame-ancestors 'none'"), 'with a strict content policy', $csp);
$t->check(!str_contains($page, $pass) && !str_contains($page, htmlspecialchars($pass)) && !str_contains($page, "'$user'"),
    'the page holds no part of the login');
$t->check(str_contains($page, 'lightchat/rivudesk.js is missing'), 'without the desk script the page says it is missing',
    $page);
mkdir($site->dir . '/lightchat');
file_put_contents($site->dir . '/lightchat/rivudesk.js', '/* the desk */');
[, $page] = http_call($url, ['desk' => ''], 'GET');
preg_match('#<script nonce="([^"]+)" src="lightchat/rivudesk\.js\?v=\d+"></script>#', $page, $tag);
$t->check($tag !== [] && str_contains($csp, "'nonce-"), 'with it, the page loads the script beside the chat script', $page);
$t->check(!str_contains($page, 'is missing</p>'), 'and does not say it is missing', $page);
$t->same([false, 'post'], refused(http_call($url, ['desk' => '', 'a' => 'list'], 'GET')[0] ?? []),
    'the page is served for ?desk alone; with other fields the request is the script\'s as ever');

// ---------------------------------------------------------------------------
// A database as version 4 of the script left it: without the visitor's
// context, the typing notes, the canned replies and the word index, and
// without what the e-mail about messages left keeps.
function back_to_version_4($db, string $kind): void
{
    $statements = $kind === 'sqlite' ? ['DROP TABLE IF EXISTS chat_words', 'DROP VIEW IF EXISTS chat_text']
        : ['DROP TABLE chat_words'];
    $statements[] = 'DROP TABLE canned';
    foreach (['conversations_visitor', 'conversations_words', 'conversations_notify'] as $index) {
        $statements[] = $kind === 'mariadb' ? "DROP INDEX $index ON conversations" : "DROP INDEX $index";
    }
    foreach (['visitor_id', 'page_url', 'page_title', 'referrer', 'language', 'timezone', 'tz_offset', 'visitor_typing',
        'operator_typing', 'words_kept', 'email', 'email_set', 'notified', 'notify_upto', 'notify_at'] as $column) {
        $statements[] = "ALTER TABLE conversations DROP COLUMN $column";
    }
    array_push($statements, "DELETE FROM meta WHERE name = 'textsearch'", "UPDATE meta SET value = 4 WHERE name = 'version'",
        $kind === 'sqlite' ? 'PRAGMA user_version = 4' : "UPDATE meta SET value = 4 WHERE name = 'version'");
    foreach ($statements as $q) {
        sql($db, $q);
    }
}

// A database of a published script's file, copied under another script's
// name: the web server's workers keep their connections to the first file,
// with the tables as they knew them, so a script that is to meet an old
// file meets it new.
function copy_database(string $from, string $to): void
{
    global $site;
    $file = glob($site->dir . "/rivuvivo_data/{$from}_*.sqlite")[0] ?? '';
    foreach (['', '-wal'] as $part) {
        if (is_file($file . $part)) {
            copy($file . $part, $site->dir . "/rivuvivo_data/{$to}_" . str_repeat('0', 32) . '.sqlite' . $part);
        }
    }
}

// ---------------------------------------------------------------------------
// A database as version 3 of the script left it: without the desk's tables
// and columns and without the room counted per chat and per address.
function back_to_version_3($db, string $kind): void
{
    back_to_version_4($db, $kind);
    foreach ([
        $kind === 'mariadb' ? 'DROP INDEX conversations_closed ON conversations' : 'DROP INDEX conversations_closed',
        'ALTER TABLE conversations DROP COLUMN waiting_since',
        'ALTER TABLE sessions DROP COLUMN away',
        'DROP TABLE blocked',
        'DROP TABLE address_bytes',
        'ALTER TABLE conversations DROP COLUMN bytes',
        "DELETE FROM meta WHERE name = 'historyfrom'",
        "UPDATE meta SET value = 3 WHERE name = 'version'",
        $kind === 'sqlite' ? 'PRAGMA user_version = 3' : "UPDATE meta SET value = 3 WHERE name = 'version'",
    ] as $q) {
        sql($db, $q);
    }
}

$t->start('a database of the script before the desk is brought up to date, its answered chats waiting again');
$gurl = publish('G', ['TRUSTED_PROXIES' => '127.0.0.1']);
$gkey = login($gurl, $user, $pass)['key'] ?? '';
$g = $visit($gurl, '10.10.0.1', 'Old', ['hello']);
api($gurl, ['a' => 'answer', 'key' => $gkey, 'conv' => $g['conv'] ?? 0, 'text' => 'hi']);
api($gurl, ['a' => 'send', 'conv' => $g['conv'] ?? 0, 'token' => $g['token'] ?? '', 'text' => 'are you there?'],
    $at('10.10.0.1'));
// Back to version 3: the chat as that version stored it (open, its last
// message the visitor's), without the desk's tables and columns.
$gdb = database('G');
sql($gdb, "UPDATE conversations SET state = 'open'");
back_to_version_3($gdb, $kind);
$gdb = null;
if ($kind === 'sqlite') {
    // The web server's workers keep their connections to G's file, with the
    // tables as they knew them; a script of version 4 meets the old file new.
    $from = glob($site->dir . '/rivuvivo_data/G_*.sqlite')[0] ?? '';
    $to = $site->dir . '/rivuvivo_data/G2_' . str_repeat('0', 32) . '.sqlite';
    foreach (['', '-wal'] as $part) {
        if (is_file($from . $part)) {
            copy($from . $part, $to . $part);
        }
    }
    $gurl = publish('G2', ['TRUSTED_PROXIES' => '127.0.0.1']);
}
$glist = api($gurl, ['a' => 'list', 'key' => $gkey]);
$t->same([['waiting', 'are you there?']], array_map(fn($c) => [$c['state'], $c['lastText']], $glist['conversations'] ?? []),
    'the chat whose last message is the visitor\'s waits', $glist);
$t->same(true, api($gurl, ['a' => 'block', 'key' => $gkey, 'conv' => $g['conv'] ?? 0])['ok'] ?? null,
    'and the desk\'s actions work on it');

// ---------------------------------------------------------------------------
$t->start('sends are limited per conversation and per address, with a burst');
$lurl = publish('L', ['SEND_BURST' => 3, 'SEND_RATE' => 0.01, 'ADDRESS_BURST' => 5, 'ADDRESS_RATE' => 0.01]);
$send = fn(string $u, array $c, string $text) => api($u, ['a' => 'send', 'conv' => $c['conv'], 'token' => $c['token'],
    'text' => $text]);
$one = api($lurl, ['a' => 'open']);
$answers = [];
for ($i = 0; $i < 4; $i++) {
    $answers[] = refused($send($lurl, $one, "burst $i"));
}
$t->same([[true, null], [true, null], [true, null], [false, 'slowdown']], $answers,
    'a burst of three is taken, the fourth message at once is refused');
$r = $send($lurl, $one, 'one more');
$t->check(($r['retry'] ?? 0) >= 1 && str_contains($r['message'] ?? '', 'wait'), 'the refusal says how long to wait', $r);
$two = api($lurl, ['a' => 'open']);
$answers = [];
for ($i = 0; $i < 3; $i++) {
    $answers[] = refused($send($lurl, $two, "second $i"));
}
$t->same([[true, null], [true, null], [false, 'slowdown']], $answers,
    'a second conversation from the same address shares the address\'s five');
$ldb = database('L');
sql($ldb, 'UPDATE conversations SET tokens_at = tokens_at - 1000');
sql($ldb, 'UPDATE buckets SET at = at - 1000');
$t->same([true, null], refused($send($lurl, $one, 'after a pause')), 'after a pause the visitor sends again');
$t->same(['burst 0', 'burst 1', 'burst 2', 'after a pause'], all_texts($lurl, $one), 'nothing refused was stored');

$t->start('caps on messages per chat and on what is stored');
$murl = publish('M', ['SEND_BURST' => 1000, 'SEND_RATE' => 1000, 'ADDRESS_BURST' => 1000, 'ADDRESS_RATE' => 1000,
    'MAX_MESSAGES_PER_CHAT' => 4, 'MAX_STORED_MB' => 0.02]);
$big = str_repeat('x', 4000);
$a = api($murl, ['a' => 'open']);
$answers = [];
for ($i = 0; $i < 5; $i++) {
    $answers[] = refused($send($murl, $a, $big));
}
$t->same([[true, null], [true, null], [true, null], [true, null], [false, 'chatfull']], $answers,
    'a chat takes four messages and refuses the fifth');
$b = api($murl, ['a' => 'open']);
$t->same([[false, 'storagefull'], [true, null]], [refused($send($murl, $b, $big)), refused($send($murl, $b, 'short'))],
    'the store takes about 18 KB, then refuses a long message while no chat is closed; a new chat\'s short one goes'
    . ' into the reserve');
$mkey = login($murl, $user, $pass)['key'] ?? '';
api($murl, ['a' => 'close', 'key' => $mkey, 'conv' => $a['conv']]);
$t->same([true, null], refused($send($murl, $b, $big)), 'once the full chat is closed, it makes room for the next message');

// ---------------------------------------------------------------------------
$t->start('closed chats are purged after the set days, and give back their room');
$nurl = publish('N');
$n = api($nurl, ['a' => 'open']);
$ndb = database('N');
$send($nurl, $n, 'one');
$send($nurl, $n, 'two');
$nkey = login($nurl, $user, $pass)['key'] ?? '';
api($nurl, ['a' => 'close', 'key' => $nkey, 'conv' => $n['conv']]);
sql($ndb, 'UPDATE conversations SET last_activity = last_activity - 29 * 86400 WHERE id = ' . (int)$n['conv']);
sql($ndb, "UPDATE meta SET value = 0 WHERE name = 'housekeeping'");
api($nurl, ['a' => 'list', 'key' => $nkey]);
$t->same(2, (int)sql($ndb, 'SELECT COUNT(*) FROM messages WHERE conv = ' . (int)$n['conv']),
    'a chat closed 29 days ago is kept');
sql($ndb, 'UPDATE conversations SET last_activity = last_activity - 2 * 86400 WHERE id = ' . (int)$n['conv']);
sql($ndb, "UPDATE meta SET value = 0 WHERE name = 'housekeeping'");
$list = api($nurl, ['a' => 'list', 'key' => $nkey]);
$t->same([0, 0], [(int)sql($ndb, 'SELECT COUNT(*) FROM messages WHERE conv = ' . (int)$n['conv']),
    (int)sql($ndb, 'SELECT COUNT(*) FROM conversations WHERE id = ' . (int)$n['conv'])],
    'after 31 days the closed chat and its messages are gone');
$t->same([0, 0], [(int)sql($ndb, "SELECT value FROM meta WHERE name = 'bytes'"),
    (int)sql($ndb, 'SELECT COALESCE(SUM(bytes), 0) FROM address_bytes')], 'the room they took is free again');
$t->check(array_key_exists('historyFrom', $list) && $list['historyFrom'] === null,
    'the list tells that no chat was deleted to make room', $list);

// ---------------------------------------------------------------------------
$t->start('a database of the version before is brought up to date with nothing lost');
$uurl = publish('U', ['TRUSTED_PROXIES' => '127.0.0.1']);
$u = api($uurl, ['a' => 'open'], ['X-Forwarded-For: 10.6.0.1']);
$send($uurl, $u, 'first');
$send($uurl, $u, 'second');
$udb = database('U');
// As that version left it: no room counted per chat or per address.
back_to_version_3($udb, $kind);
$udb = null;
if ($kind === 'sqlite') {
    // The web server's workers keep their connections to U's file, with the
    // tables as they knew them; a script of version 4 meets the old file new.
    $from = glob($site->dir . '/rivuvivo_data/U_*.sqlite')[0] ?? '';
    $to = $site->dir . '/rivuvivo_data/U2_' . str_repeat('0', 32) . '.sqlite';
    foreach (['', '-wal'] as $part) {
        if (is_file($from . $part)) {
            copy($from . $part, $to . $part);
        }
    }
    $uurl = publish('U2', ['TRUSTED_PROXIES' => '127.0.0.1']);
}
$udb = database($kind === 'sqlite' ? 'U2' : 'U');
$t->same(['first', 'second'], all_texts($uurl, $u), 'the messages are all there');
$t->same([true, null], refused($send($uurl, $u, 'third')), 'the visitor writes on');
$t->same([3 * 100 + 16, 3 * 100 + 16], [(int)sql($udb, 'SELECT bytes FROM conversations WHERE id = ' . (int)$u['conv']),
    (int)sql($udb, "SELECT bytes FROM address_bytes WHERE addr = '10.6.0.1'")],
    'the room its messages take is counted for the chat and for its address');

$t->start('a database of version 4 is brought up to date: its chats searchable, the desk\'s new parts at work');
$v4 = publish('V4', ['TRUSTED_PROXIES' => '127.0.0.1']);
$v4key = login($v4, $user, $pass)['key'] ?? '';
$old = $visit($v4, '10.60.0.1', 'Olga', ['a question about invoices']);
api($v4, ['a' => 'close', 'key' => $v4key, 'conv' => $old['conv'] ?? 0]);
back_to_version_4(database('V4'), $kind);
if ($kind === 'sqlite') {
    copy_database('V4', 'V5');
    $v4 = publish('V5', ['TRUSTED_PROXIES' => '127.0.0.1']);
}
$v5db = database($kind === 'sqlite' ? 'V5' : 'V4');
$t->same([[$old['conv'] ?? -1], 'a question about invoices'], [array_column(api($v4, ['a' => 'search', 'key' => $v4key,
    'q' => 'INVOICE'])['conversations'] ?? [], 'conv'), api($v4, ['a' => 'search', 'key' => $v4key, 'q' => 'invoice'])
    ['conversations'][0]['hit'] ?? null], 'the chats kept before are found by their words');
$new = api($v4, ['a' => 'open', 'vid' => 'after-the-upgrade-1', 'url' => 'https://shop.example/'], $at('10.60.0.2'));
api($v4, ['a' => 'send', 'conv' => $new['conv'] ?? 0, 'token' => $new['token'] ?? '', 'text' => 'new invoices'], $at('10.60.0.2'));
$t->same([true, 'https://shop.example/', [$new['conv'] ?? -1, $old['conv'] ?? -1]],
    [api($v4, ['a' => 'cannedsave', 'key' => $v4key, 'name' => 'hi', 'text' => 'Hi!'])['ok'] ?? null,
        api($v4, ['a' => 'read', 'key' => $v4key, 'conv' => $new['conv'] ?? 0])['about']['page'] ?? null,
        array_column(api($v4, ['a' => 'search', 'key' => $v4key, 'q' => 'invoices'])['conversations'] ?? [], 'conv')],
    'canned replies, the visitor\'s page and the search of new messages work');
$t->same(7, (int)sql($v5db, "SELECT value FROM meta WHERE name = 'version'"), 'the database says version 7');

// ---------------------------------------------------------------------------
$t->start('one chat and one address keep only so much; the operator\'s answers are always kept');
$surl = publish('S', ['TRUSTED_PROXIES' => '127.0.0.1', 'SEND_BURST' => 1000, 'SEND_RATE' => 1000,
    'ADDRESS_BURST' => 1000, 'ADDRESS_RATE' => 1000, 'MAX_STORED_KB_PER_CHAT' => 12, 'MAX_STORED_MB_PER_ADDRESS' => 0.03,
    'MAX_CHATS_PER_ADDRESS' => 100]);
$skey = login($surl, $user, $pass)['key'] ?? '';
$at = fn(string $addr) => ['X-Forwarded-For: ' . $addr];
$sendFrom = fn(array $c, string $addr) => api($surl, ['a' => 'send', 'conv' => $c['conv'], 'token' => $c['token'],
    'text' => $big], $at($addr));
// A message of 4000 letters takes 4100 bytes: a chat of 12 KB holds two, the
// chats of one address (30 KB) seven.
$one = api($surl, ['a' => 'open'], $at('10.7.0.1'));
$answers = [];
for ($i = 0; $i < 3; $i++) {
    $answers[] = refused($sendFrom($one, '10.7.0.1'));
}
$t->same([[true, null], [true, null], [false, 'chatfull']], $answers, 'a chat of 12 KB takes two long messages');
$sent = 2;
$last = null;
for ($chats = 1; $chats < 8 && $last === null; $chats++) {
    $c = api($surl, ['a' => 'open'], $at('10.7.0.1'));
    for ($i = 0; $i < 2 && $last === null; $i++) {
        $r = $sendFrom($c, '10.7.0.1');
        ($r['ok'] ?? false) === true ? $sent++ : $last = $r;
    }
}
$t->same([7, false, 'addressfull'], [$sent, $last['ok'] ?? null, $last['error'] ?? null],
    'the chats of one address keep seven, then the next send is refused', $last);
$t->check(str_contains($last['message'] ?? '', 'address'), 'the refusal says why', $last);
$other = api($surl, ['a' => 'open'], $at('10.7.0.2'));
$t->same([true, null], refused($sendFrom($other, '10.7.0.2')), 'a visitor at another address still writes');
$answered = [];
foreach ([$one, $c] as $full) {
    $answered[] = refused(api($surl, ['a' => 'answer', 'key' => $skey, 'conv' => $full['conv'], 'text' => $big]));
}
$t->same([[true, null], [true, null]], $answered, 'the operator answers in the full chat and at the full address');
$t->same(array_fill(0, 3, $big), all_texts($surl, $one), 'the full chat holds what it took and the answer');

// ---------------------------------------------------------------------------
$t->start('a full store makes room by deleting the oldest closed chats; the operator is never refused');
// 30 KB: seven long messages, six up to the reserve.
$furl = publish('F', ['TRUSTED_PROXIES' => '127.0.0.1', 'SEND_BURST' => 1000, 'SEND_RATE' => 1000,
    'ADDRESS_BURST' => 1000, 'ADDRESS_RATE' => 1000, 'MAX_STORED_MB' => 0.03]);
$fkey = login($furl, $user, $pass)['key'] ?? '';
$fdb = database('F');
$fsend = fn(array $c, string $addr) => refused(api($furl, ['a' => 'send', 'conv' => $c['conv'], 'token' => $c['token'],
    'text' => $big], $at($addr)));
$closed = [];
foreach (['10.8.0.1' => 2000, '10.8.0.2' => 1000] as $addr => $ago) {
    $chat = api($furl, ['a' => 'open'], $at($addr));
    $fsend($chat, $addr);
    $fsend($chat, $addr);
    $fsend($chat, $addr);
    api($furl, ['a' => 'close', 'key' => $fkey, 'conv' => $chat['conv']]);
    sql($fdb, "UPDATE conversations SET last_activity = last_activity - $ago WHERE id = " . (int)$chat['conv']);
    $closed[] = [(int)$chat['conv'], (int)sql($fdb, 'SELECT last_activity FROM conversations WHERE id = ' . (int)$chat['conv'])];
}
$list = api($furl, ['a' => 'list', 'key' => $fkey]);
$t->check(array_key_exists('historyFrom', $list) && $list['historyFrom'] === null, 'nothing deleted for room yet', $list);
$busy = api($furl, ['a' => 'open'], $at('10.8.0.3'));
$answers = [];
for ($i = 0; $i < 2; $i++) {
    $answers[] = $fsend($busy, '10.8.0.3');
}
$left = fn() => array_map('intval', sql($fdb, 'SELECT id FROM conversations ORDER BY id', true));
$t->same([[[true, null], [true, null]], [$closed[1][0], (int)$busy['conv']]], [$answers, $left()],
    'a new visitor writes on: the oldest closed chat made room, the other closed chat is kept');
$t->same($closed[0][1], api($furl, ['a' => 'list', 'key' => $fkey])['historyFrom'] ?? null,
    'the operator\'s list tells how far back the history now reaches');
$answers = [];
for ($i = 0; $i < 8 && ($answers === [] || end($answers)[0] === true); $i++) {
    $answers[] = $fsend($busy, '10.8.0.3');
}
// The store fills up to its reserve (a tenth: 28312 bytes). From 20500
// bytes: one fits, the next deletes the other closed chat, two more fit,
// then no closed chat is left; the reserve is not for a chat holding this
// much already.
$t->same([[true, null], [true, null], [true, null], [true, null], [false, 'storagefull']], $answers,
    'the last closed chat makes room too; with none left the visitor is refused');
$t->same([[(int)$busy['conv']], $closed[1][1]], [$left(), api($furl, ['a' => 'list', 'key' => $fkey])['historyFrom'] ?? null],
    'only the open chat is left, and the history reaches back to the last chat deleted');
$answered = [];
for ($i = 0; $i < 3; $i++) {
    $answered[] = refused(api($furl, ['a' => 'answer', 'key' => $fkey, 'conv' => $busy['conv'], 'text' => $big]));
}
$t->same(array_fill(0, 3, [true, null]), $answered, 'the operator\'s answers are kept in the full store');
$size = $kind === 'postgres' ? 'OCTET_LENGTH(body)' : 'LENGTH(body)';
$t->same(array_fill(0, 3, (int)sql($fdb, "SELECT SUM($size) + COUNT(*) * 100 FROM messages")),
    [(int)sql($fdb, "SELECT value FROM meta WHERE name = 'bytes'"), (int)sql($fdb, 'SELECT SUM(bytes) FROM conversations'),
        (int)sql($fdb, 'SELECT SUM(bytes) FROM address_bytes')],
    'the room counted in all, per chat and per address is what the messages kept take');

// ---------------------------------------------------------------------------
// The desk beyond the messages. Visitors come from addresses of their own.
$dfurl = publish('DF', ['TRUSTED_PROXIES' => '127.0.0.1', 'SEND_BURST' => 100, 'SEND_RATE' => 100]);
$dfkey = login($dfurl, $user, $pass)['key'] ?? '';
$dfdb = database('DF');
$desk = fn(array $fields) => api($dfurl, $fields + ['key' => $dfkey]);
$poll = fn(array $c, array $more = []) => api($dfurl, ['a' => 'poll', 'conv' => $c['conv'] ?? 0,
    'token' => $c['token'] ?? ''] + $more);
$entryOf = fn(array $list, array $c) => array_values(array_filter($list['conversations'] ?? [],
    fn($e) => $e['conv'] === ($c['conv'] ?? -1)))[0] ?? [];

$t->start('canned replies are kept by the script for every desk, changed and deleted');
$second = login($dfurl, $user, $pass)['key'] ?? '';
$ship = $desk(['a' => 'cannedsave', 'name' => 'ship', 'text' => 'Shipping takes <b>2 to 3</b> days.']);
$desk(['a' => 'cannedsave', 'name' => 'hello', 'text' => "Hello!\nHow can I help?"]);
$names = fn(array $r) => array_map(fn($c) => [$c['name'], $c['text']], $r['replies'] ?? []);
$t->same([['hello', "Hello!\nHow can I help?"], ['ship', 'Shipping takes <b>2 to 3</b> days.']],
    $names(api($dfurl, ['a' => 'canned', 'key' => $second])), 'another desk of the site lists both, by name, as typed');
foreach ([
    'a name taken, in other letters' => [['name' => 'SHIP', 'text' => 'x'], 'duplicate'],
    'a name with a blank' => [['name' => 'two words', 'text' => 'x'], 'badname'],
    'no name' => [['name' => '', 'text' => 'x'], 'badname'],
    'no text' => [['name' => 'empty', 'text' => ' '], 'badtext'],
    'a reply that is gone' => [['id' => 999999, 'name' => 'gone', 'text' => 'x'], 'nocanned'],
    'without the key' => [['key' => 'nope', 'name' => 'sneaky', 'text' => 'x'], 'nologin'],
] as $case => [$fields, $error]) {
    $t->same([false, $error], refused($desk($fields + ['a' => 'cannedsave'])), "refused: $case");
}
$renamed = $desk(['a' => 'cannedsave', 'id' => $ship['id'] ?? 0, 'name' => 'shipping', 'text' => 'Two days.']);
$t->same([['hello', "Hello!\nHow can I help?"], ['shipping', 'Two days.']], $names($renamed), 'a reply is changed in place');
$hello = array_values(array_filter($renamed['replies'] ?? [], fn($c) => $c['name'] === 'hello'))[0]['id'] ?? 0;
$t->same([['shipping', 'Two days.']], $names($desk(['a' => 'canneddelete', 'id' => $hello])), 'and one is deleted');
$t->same([false, 'nologin'], refused(api($dfurl, ['a' => 'canned', 'key' => 'nope'])), 'only the operator lists them');

// ---------------------------------------------------------------------------
$t->start('typing notes ride on the polls both ways and end with the message');
$tc = $visit($dfurl, '10.30.0.1', 'Tia', ['hi']);
// (The message was written a while ago: a note counts only after it.)
sql($dfdb, 'UPDATE messages SET sent = sent - 20 WHERE conv = ' . (int)($tc['conv'] ?? 0));
$typing = fn() => [$entryOf($desk(['a' => 'list']), $tc)['typing'] ?? null,
    $desk(['a' => 'read', 'conv' => $tc['conv'] ?? 0])['typing'] ?? null, $poll($tc)['typing'] ?? null];
$t->same([false, false, false], $typing(), 'nobody types at first');
$poll($tc, ['typing' => '1']);
$t->same([true, true, false], $typing(), 'a visitor\'s poll saying so shows the visitor typing in the list and the chat');
$desk(['a' => 'read', 'conv' => $tc['conv'] ?? 0, 'typing' => '1']);
$t->same([true, true, true], $typing(), 'a desk\'s read saying so shows the visitor the operator typing');
api($dfurl, ['a' => 'send', 'conv' => $tc['conv'], 'token' => $tc['token'], 'text' => 'my question'], $at('10.30.0.1'));
$desk(['a' => 'answer', 'conv' => $tc['conv'] ?? 0, 'text' => 'my answer']);
$t->same([false, false, false], $typing(), 'each side\'s message ends its note');
sql($dfdb, 'UPDATE messages SET sent = sent - 20 WHERE conv = ' . (int)($tc['conv'] ?? 0));
$poll($tc, ['typing' => '1']);
$desk(['a' => 'read', 'conv' => $tc['conv'] ?? 0, 'typing' => '1']);
sql($dfdb, 'UPDATE conversations SET visitor_typing = visitor_typing - 7, operator_typing = operator_typing - 7');
$t->same([false, false, false], $typing(), 'a note older than six seconds ends by itself');

// ---------------------------------------------------------------------------
$t->start('who the visitor is: page, referrer, language, time and earlier chats, as the browser told them');
// A browser new to the site opens without an id: the script hands one out
// with its secret, which the browser keeps and brings with its next chats.
$told = ['url' => 'https://shop.example/shoes?id=1#size', 'title' => "Shoes <b>cheap</b>\n & more",
    'ref' => 'https://search.example/?q=shoes', 'lang' => 'de-DE,de,en', 'tz' => '120', 'zone' => 'Europe/Berlin'];
$first = api($dfurl, ['a' => 'open', 'name' => 'Vera'] + $told, $at('10.31.0.1'));
$t->check(preg_match('/^[A-Za-z0-9]{22}$/', $first['vid'] ?? '') && preg_match('/^[0-9a-f]{64}$/', $first['vkey'] ?? ''),
    'a browser new here is handed a visitor id and its secret', $first);
$proof = ['vid' => $first['vid'] ?? '', 'vkey' => $first['vkey'] ?? ''];
api($dfurl, ['a' => 'send', 'conv' => $first['conv'], 'token' => $first['token'], 'text' => 'hello'], $at('10.31.0.1'));
$about = $desk(['a' => 'read', 'conv' => $first['conv'] ?? 0])['about'] ?? [];
$t->same(['https://shop.example/shoes', 'Shoes <b>cheap</b> & more', 'https://search.example/',
    'de-DE,de,en', 'Europe/Berlin', 120, '10.31.0.1', '10.31.0.0/24', true, []],
    [$about['page'] ?? null, $about['title'] ?? null, $about['referrer'] ?? null, $about['language'] ?? null,
        $about['timezone'] ?? null, $about['tzOffset'] ?? null, $about['addr'] ?? null, $about['network'] ?? null,
        $about['known'] ?? null, $about['earlier'] ?? null],
    'the desk reads what the browser told, the title on one line, the addresses without their queries');
$t->check(abs(($about['started'] ?? 0) - time()) <= 2, 'and when the chat started', $about);
$poll($first, ['url' => 'https://shop.example/cart?session=abc', 'title' => 'Your cart']);
$entry = $entryOf($desk(['a' => 'list']), $first);
$about = $desk(['a' => 'read', 'conv' => $first['conv'] ?? 0])['about'] ?? [];
$t->same([['https://shop.example/cart', 'Your cart'], ['https://shop.example/cart', 'Your cart']],
    [[$about['page'] ?? null, $about['title'] ?? null], [$entry['page'] ?? null, $entry['title'] ?? null]],
    'the page follows the visitor: a poll from another page moves it, in the chat and in the list');
$bad = api($dfurl, ['a' => 'open', 'vid' => 'short', 'url' => 'javascript:alert(1)', 'title' => "a\x01b\t\tc",
    'ref' => 'data:text/html,x', 'lang' => 'de;q=0.9', 'tz' => '9999', 'zone' => 'Europe/Berlin;x'], $at('10.31.0.2'));
api($dfurl, ['a' => 'send', 'conv' => $bad['conv'], 'token' => $bad['token'], 'text' => 'x'], $at('10.31.0.2'));
$about = $desk(['a' => 'read', 'conv' => $bad['conv'] ?? 0])['about'] ?? [];
$t->same(['', 'a b c', '', '', '', null, true], [$about['page'] ?? null, $about['title'] ?? null,
    $about['referrer'] ?? null, $about['language'] ?? null, $about['timezone'] ?? null,
    array_key_exists('tzOffset', $about) ? $about['tzOffset'] : 'missing', ($bad['vid'] ?? 'short') !== 'short'],
    'what is malformed is left out: no script address, no bad language, zone or offset, a new id for a bad one');
$desk(['a' => 'close', 'conv' => $first['conv'] ?? 0]);
$t->same([], array_intersect_key(api($dfurl, ['a' => 'open'] + $proof, $at('10.31.0.9')), $proof),
    'with its id proven, no new one is handed out');  // (nothing written in it: no earlier chat)
$other = api($dfurl, ['a' => 'open'], $at('10.31.0.3'));
api($dfurl, ['a' => 'send', 'conv' => $other['conv'], 'token' => $other['token'], 'text' => 'not Vera'], $at('10.31.0.3'));
$again = api($dfurl, ['a' => 'open', 'name' => 'Vera'] + $proof + $told, $at('10.31.0.4'));
api($dfurl, ['a' => 'send', 'conv' => $again['conv'], 'token' => $again['token'], 'text' => 'back again'], $at('10.31.0.4'));
$about = $desk(['a' => 'read', 'conv' => $again['conv'] ?? 0])['about'] ?? [];
$t->same([[[$first['conv'] ?? -1, 'closed', 'hello']], 1], [array_map(fn($e) => [$e['conv'], $e['state'], $e['lastText']],
    $about['earlier'] ?? []), $about['earlierTotal'] ?? null],
    'the visitor coming back, from another address, brings their earlier chat; others\' and empty chats are not');

// ---------------------------------------------------------------------------
$t->start('the history finds chats by words, name, address and time until they are purged');
$hs = publish('HS', ['TRUSTED_PROXIES' => '127.0.0.1']);
$hskey = login($hs, $user, $pass)['key'] ?? '';
$hsdb = database('HS');
$chats = [];
foreach ([
    'ann' => ['10.40.0.1', 'Ann', 'https://shop.example/parcels', ['Where is my parcel?', 'Thanks a lot'], 'It ships on Monday', 1],
    'bob' => ['10.40.0.2', 'Bob', 'https://shop.example/', ['My PARCELS never arrived'], '', 10],
    'cy' => ['10.40.0.3', 'Cy', 'https://shop.example/gifts', ['Do you sell gift cards?'], '', 0],
    'dee' => ['2001:db8:1:2::5', 'Dee', '', ['a parcel for Dee'], '', 2],
] as $who => [$addr, $name, $page, $texts, $answer, $daysAgo]) {
    $c = api($hs, ['a' => 'open', 'name' => $name, 'url' => $page], $at($addr));
    foreach ($texts as $i => $text) {
        api($hs, ['a' => 'send', 'conv' => $c['conv'], 'token' => $c['token'], 'text' => $text], $at($addr));
        if ($i === 0 && $answer !== '') {
            api($hs, ['a' => 'answer', 'key' => $hskey, 'conv' => $c['conv'], 'text' => $answer]);
        }
    }
    if ($who !== 'cy') {
        api($hs, ['a' => 'close', 'key' => $hskey, 'conv' => $c['conv']]);
    }
    $shift = $daysAgo * 86400 + count($chats) * 60;
    sql($hsdb, "UPDATE conversations SET started = started - $shift, last_activity = last_activity - $shift
        WHERE id = " . (int)$c['conv']);
    $chats[$who] = (int)$c['conv'];
}
api($hs, ['a' => 'open', 'name' => 'Ann'], $at('10.40.0.9'));  // nothing written: never a hit
$found = fn(array $fields) => api($hs, ['a' => 'search', 'key' => $hskey] + $fields);
$day = 86400;
foreach ([
    'a word, at the start of words, whatever its case' => [['q' => 'parcel'], ['ann', 'dee', 'bob']],
    'the middle of a word of a closed chat: nothing' => [['q' => 'arcel'], []],
    'every word, in messages of either side' => [['q' => 'ships  parcel!'], ['ann']],
    'words that no one chat holds together' => [['q' => 'parcel gift'], []],
    'a chat still going on' => [['q' => 'GIFT'], ['cy']],
    'a short word' => [['q' => 'my parcel'], ['ann', 'bob']],
    'the visitor\'s name' => [['visitor' => 'an'], ['ann']],
    'the visitor\'s address from its start' => [['addr' => '10.40.0.2'], ['bob']],
    'another address of an IPv6 visitor\'s network' => [['addr' => '2001:DB8:1:2::99'], ['dee']],
    'part of the page\'s address' => [['addr' => 'Shop.example/parcels'], ['ann']],
    'from a day on' => [['from' => time() - 5 * $day], ['cy', 'ann', 'dee']],
    'up to a day' => [['to' => time() - 5 * $day], ['bob']],
    'words and a name' => [['q' => 'parcel', 'visitor' => 'BOB'], ['bob']],
    'nothing asked: every chat a visitor wrote in' => [[], ['cy', 'ann', 'dee', 'bob']],
] as $case => [$fields, $expected]) {
    $r = $found($fields);
    $t->same([array_map(fn($w) => $chats[$w], $expected), count($expected)],
        [array_column($r['conversations'] ?? [], 'conv'), $r['total'] ?? null], "found by $case");
}
$hits = $found(['q' => 'parcel'])['conversations'] ?? [];
$t->same([['Where is my parcel?', 'closed', 'https://shop.example/parcels'], ['My PARCELS never arrived', 'closed', 'https://shop.example/']],
    [[$hits[0]['hit'] ?? null, $hits[0]['state'] ?? null, $hits[0]['page'] ?? null],
        [$hits[2]['hit'] ?? null, $hits[2]['state'] ?? null, $hits[2]['page'] ?? null]],
    'each hit brings the message that holds the word, its state and page');
$read = api($hs, ['a' => 'read', 'key' => $hskey, 'conv' => $chats['ann']]);
$t->same(['Where is my parcel?', 'It ships on Monday', 'Thanks a lot'], array_column($read['messages'] ?? [], 'text'),
    'a hit opens to the whole transcript');
api($hs, ['a' => 'close', 'key' => $hskey, 'conv' => $chats['cy']]);
$t->same([[$chats['cy']], 1], [array_column($found(['q' => 'gift'])['conversations'] ?? [], 'conv'),
    (int)sql($hsdb, 'SELECT words_kept FROM conversations WHERE id = ' . $chats['cy'])],
    'a chat closed since the last search is found by the next, its words now in the index');
$r = $found(['q' => 'parcel']);
$t->same([30, null], [$r['purgeDays'] ?? null, array_key_exists('historyFrom', $r) ? $r['historyFrom'] : 'missing'],
    'the answer tells how long chats are kept, and that none was deleted for room');
sql($hsdb, 'UPDATE conversations SET last_activity = last_activity - 25 * 86400 WHERE id = ' . $chats['bob']);
sql($hsdb, "UPDATE meta SET value = 0 WHERE name = 'housekeeping'");
api($hs, ['a' => 'list', 'key' => $hskey]);
$t->same([$chats['ann'], $chats['dee']], array_column($found(['q' => 'parcel'])['conversations'] ?? [], 'conv'),
    'a chat purged after 30 days is found no more');
if ($kind === 'sqlite') {
    // This PHP's SQLite has FTS5; without it the texts are searched themselves.
    foreach (['DROP TABLE chat_words', 'DROP VIEW chat_text', "UPDATE meta SET value = 0 WHERE name = 'textsearch'"] as $q) {
        sql($hsdb, $q);
    }
    $t->same([[$chats['ann'], $chats['dee']], [$chats['ann']], [$chats['cy']]],
        array_map(fn($q) => array_column($found(['q' => $q])['conversations'] ?? [], 'conv'), ['parcel', 'ships thanks', 'GIFT']),
        'without a word index the history searches the texts and finds the same');
}
$t->same([false, 'nologin'], refused(api($hs, ['a' => 'search', 'key' => 'nope', 'q' => 'parcel'])), 'only the operator searches');

// ---------------------------------------------------------------------------
$t->start('a visitor\'s chats are exported whole and erased for good');
$ex = [];
$proof = [];  // the visitor's id and its secret, handed out with the first chat
foreach (['10.50.0.1', '10.50.0.2'] as $n => $addr) {
    $c = api($dfurl, ['a' => 'open', 'name' => 'Zed', 'url' => "https://shop.example/p$n"] + $proof, $at($addr));
    $proof = $proof ?: ['vid' => $c['vid'] ?? '', 'vkey' => $c['vkey'] ?? ''];
    api($dfurl, ['a' => 'send', 'conv' => $c['conv'], 'token' => $c['token'], 'text' => "zanzibarian quixotry $n"], $at($addr));
    $desk(['a' => 'answer', 'conv' => $c['conv'], 'text' => "answer $n"]);
    $ex[] = $c;
}
$evid = $proof['vid'] ?: 'no id was handed out';
$desk(['a' => 'close', 'conv' => $ex[0]['conv']]);
$keep = $visit($dfurl, '10.50.0.3', 'Kim', ['zanzibarian too']);
$lone = $visit($dfurl, '10.50.0.4', 'Lone', ['no visitor id here']);
$export = $desk(['a' => 'export', 'conv' => $ex[1]['conv']]);
$t->same([[$ex[0]['conv'], 'closed', $evid, 'https://shop.example/p0', '10.50.0.1',
    [['visitor', 'zanzibarian quixotry 0'], ['operator', 'answer 0']]],
    [$ex[1]['conv'], 'open', $evid, 'https://shop.example/p1', '10.50.0.2',
        [['visitor', 'zanzibarian quixotry 1'], ['operator', 'answer 1']]]],
    array_map(fn($c) => [$c['conv'], $c['state'], $c['visitorId'], $c['page'], $c['addr'],
        array_map(fn($m) => [$m['from'], $m['text']], $c['messages'])], $export['chats'] ?? []),
    'the export holds both chats of the visitor, the first first, with every message of both sides');
$t->same([$lone['conv']], array_column($desk(['a' => 'export', 'conv' => $lone['conv']])['chats'] ?? [], 'conv'),
    'a chat whose browser gave no visitor id is exported alone');
$t->same([[false, 'nologin'], [false, 'nologin']], [refused(api($dfurl, ['a' => 'export', 'key' => 'nope',
    'conv' => $ex[0]['conv']])), refused(api($dfurl, ['a' => 'erase', 'key' => 'nope', 'conv' => $ex[0]['conv']]))],
    'only the operator exports or erases');
$files = $kind === 'sqlite' ? glob($site->dir . '/rivuvivo_data/DF_*.sqlite*') : [];
// What only the erased visitor left: the words of their messages, their visitor id.
$inFiles = fn() => array_sum(array_map(fn($f) => substr_count((string)file_get_contents($f), 'quixotry')
    + substr_count((string)file_get_contents($f), $evid), $files));
$sorted = function (array $ids): array {
    sort($ids);
    return $ids;
};
$t->same($sorted([$ex[0]['conv'], $ex[1]['conv'], $keep['conv']]),
    $sorted(array_column($desk(['a' => 'search', 'q' => 'zanzibarian'])['conversations'] ?? [], 'conv')),
    'before the erase the history finds the visitor\'s closed chat and open one, and the other visitor\'s');
if ($kind === 'sqlite') {
    $t->check($inFiles() > 0, 'before the erase their words and id are in the database file', $files);
}
$erased = $desk(['a' => 'erase', 'conv' => $ex[0]['conv']]);
$t->same([true, 2, 4], [$erased['ok'] ?? null, $erased['erased'] ?? null, $erased['messages'] ?? null],
    'erasing from the closed chat erases both chats of the visitor and tells how many');
$ids = implode(', ', [(int)$ex[0]['conv'], (int)$ex[1]['conv']]);
$t->same([0, 0], [(int)sql($dfdb, "SELECT COUNT(*) FROM conversations WHERE id IN ($ids) OR visitor_id = '$evid'"),
    (int)sql($dfdb, "SELECT COUNT(*) FROM messages WHERE conv IN ($ids)")], 'they are gone from the database');
$t->same([[$keep['conv']], ['zanzibarian too']], [array_column($desk(['a' => 'search', 'q' => 'zanzibarian'])['conversations']
    ?? [], 'conv'), all_texts($dfurl, $keep)], 'the history finds only the other visitor\'s chat, which is untouched');
$t->same([false, 'noconv'], refused($poll($ex[1])), 'the visitor\'s chat that was going on is gone too');
$size = $kind === 'postgres' ? 'OCTET_LENGTH(body)' : 'LENGTH(body)';
$t->same(array_fill(0, 2, (int)sql($dfdb, "SELECT SUM($size) + COUNT(*) * 100 FROM messages")),
    [(int)sql($dfdb, "SELECT value FROM meta WHERE name = 'bytes'"), (int)sql($dfdb, 'SELECT SUM(bytes) FROM address_bytes')],
    'the room they took is given back');
if ($kind === 'sqlite') {
    $t->same(0, $inFiles(), 'after it nothing of their words or id is left in the database file or its log');
}

// ---------------------------------------------------------------------------
$t->start('requests PHP cut, and fields of the wrong kind, are refused');
$c = api($url, ['a' => 'open']);
$base = ['a' => 'send', 'conv' => $c['conv'], 'token' => $c['token']];
$many = $base + ['text' => 'many fields'];
for ($i = 0; $i < 60; $i++) {
    $many["f$i"] = 'x';
}
foreach ([
    'a body larger than post_max_size' => [$base + ['text' => str_repeat('y', 70000)], 'badrequest'],
    'more fields than max_input_vars' => [$many, 'badrequest'],
    'the action as a list' => [['a' => ['send']] + $base + ['text' => 'x'], 'badfield'],
    'the text as a list' => [$base + ['text' => ['x']], 'badfield'],
    'a conversation number that is no number' => [['conv' => $c['conv'] . 'x'] + $base + ['text' => 'x'], 'badfield'],
    'fields without an action' => [['text' => 'x', 'conv' => $c['conv'], 'token' => $c['token']], 'badaction'],
] as $case => [$fields, $expected]) {
    $r = api($url, $fields);
    $t->same([false, $expected], refused($r), "refused: $case");
    $t->check(($r['message'] ?? '') !== '', "the refusal of $case says why", $r);
}
$t->same([], all_texts($url, $c), 'none of them stored anything');

// ---------------------------------------------------------------------------
$t->start('other sites\' pages, GET requests and fields in the address are refused');
[$r, , $headers] = http_call($url, ['a' => 'status']);
$t->check(!preg_grep('#^Access-Control-Allow-Origin#i', $headers), 'no answer allows every origin', $headers);
[$r, , $headers] = http_call($url, ['a' => 'open'], 'POST', ['Origin: https://evil.example']);
$t->same([false, 'origin'], refused($r ?? []), 'a page of another site cannot open a chat');
$t->check(!preg_grep('#^Access-Control-Allow-Origin#i', $headers), 'nor read the answer', $headers);
$t->same([false, 'origin'], refused(login($url, $user, $pass, ['Origin: https://evil.example'])),
    'nor log in');
[$r, , $headers] = http_call($url, ['a' => 'open'], 'POST', ["Origin: $origin"]);
$t->check(($r['ok'] ?? false) === true && in_array("Access-Control-Allow-Origin: $origin", $headers, true),
    'a page of the site itself is answered', $headers);

// A local page (the designer's own browser) is answered only with the
// session of an operator signed in: any site can make a page of its own send
// "null", from a sandboxed frame or a data: page, and such a page has none.
// Nor does the mark earlier versions took (the password's HMAC of a fixed
// text) answer anything any more.
sql($db, 'DELETE FROM failures');
$session = login($url, $user, $pass)['key'] ?? '';
$oldMark = 'X-Rivu-Program: ' . hash_hmac('sha256', 'rivuvivo-program', $pass);
$keptCounts = fn() => array_map(fn($table) => (int)sql($db, "SELECT COUNT(*) FROM $table"), ['conversations', 'messages']);
$before = $keptCounts();
foreach (['null', 'file://'] as $local) {
    foreach ([
        'open a chat' => ['a' => 'open', 'name' => 'framed'],
        'send' => ['a' => 'send', 'conv' => $c['conv'], 'token' => $c['token'], 'text' => 'from a frame'],
        'ask for the presence' => ['a' => 'status'],
    ] as $action => $fields) {
        foreach (['without a session' => [], 'with the mark of earlier versions' => [$oldMark]] as $how => $extra) {
            [$r, , $headers] = http_call($url, $fields, 'POST', array_merge(["Origin: $local"], $extra));
            $t->check(refused($r ?? []) === [false, 'origin'] && !preg_grep('#^Access-Control-Allow-Origin#i', $headers),
                "a local page ($local) $how can neither $action nor read the answer", [$r, $headers]);
        }
        // A session the script does not know: told so (a desk signs in again), and nothing else.
        [$r, , $headers] = http_call($url, $fields, 'POST', ["Origin: $local", 'X-Rivu-Session: ' . str_repeat('b', 40)]);
        $t->check($r === ['ok' => false, 'error' => 'nologin', 'message' => 'Please log in again.'],
            "a local page ($local) with a session that is none cannot $action: it is told to log in, nothing more", $r);
    }
    [$r, , $headers] = http_call($url, ['a' => 'list', 'key' => str_repeat('a', 40)], 'POST', ["Origin: $local"]);
    $t->check($r === ['ok' => false, 'error' => 'nologin', 'message' => 'Please log in again.'],
        "a local page ($local) listing the chats with a made-up key is told to log in, nothing more", $r);
}
$t->same($before, $keptCounts(), 'nothing was stored for them');
[$r, , $headers] = http_call($url, ['a' => 'login', 'user' => $user, 'pass' => 'guess'], 'POST', ['Origin: null']);
$t->check(refused($r ?? []) === [false, 'badlogin'] && ($r['left'] ?? null) === 4
    && in_array('Access-Control-Allow-Origin: null', $headers, true),
    'a local page may try to log in: it is told, and its failure counts as any other (four tries left)', [$r, $headers]);
[$r, , $headers] = http_call($url, ['a' => 'login', 'user' => $user, 'pass' => $pass], 'POST', ['Origin: null']);
$t->check(($r['ok'] ?? false) === true && in_array('Access-Control-Allow-Origin: null', $headers, true),
    'the designer\'s own browser logs in and reads the answer', [$r, $headers]);
foreach (['null', 'file://'] as $local) {
    [$r, , $headers] = http_call($url, ['a' => 'send', 'conv' => $c['conv'], 'token' => $c['token'],
        'text' => "signed in $local"], 'POST', ["Origin: $local", "X-Rivu-Session: $session"]);
    $t->check(($r['ok'] ?? false) === true && in_array("Access-Control-Allow-Origin: $local", $headers, true),
        "a local page ($local) with an operator's session in its header is answered", [$r, $headers]);
}
[$r, , $headers] = http_call($url, ['a' => 'status'], 'GET', ['Origin: null', "X-Rivu-Session: $session"]);
$t->check(($r['ok'] ?? false) === true && in_array('Access-Control-Allow-Origin: null', $headers, true),
    'so is its question for the presence, by GET', [$r, $headers]);
[$r, , $headers] = http_call($url, ['a' => 'list', 'key' => $session], 'POST', ['Origin: null']);
$t->check(($r['ok'] ?? false) === true && in_array('Access-Control-Allow-Origin: null', $headers, true),
    'and a desk\'s action with the key in its field', [$r, $headers]);
$t->same(['signed in null', 'signed in file://'], all_texts($url, $c), 'of all those sends only those with a session were kept');
$preflight = ['Access-Control-Request-Method: POST', 'Access-Control-Request-Headers: x-rivu-session'];
[, , $headers] = http_call($url, [], 'OPTIONS', array_merge(['Origin: null'], $preflight));
$t->check(in_array('Access-Control-Allow-Origin: null', $headers, true)
    && preg_grep('#^Access-Control-Allow-Headers:.*\bX-Rivu-Session\b#i', $headers)
    && !preg_grep('#X-Rivu-Program#i', $headers),
    'a local page is told it may send the session\'s header (the browser asks first), and nothing of a mark', $headers);
api($url, ['a' => 'logout', 'key' => $session]);
$t->same([false, 'nologin'], refused(api($url, ['a' => 'open'], ['Origin: null', "X-Rivu-Session: $session"])),
    'a session that ended lets a local page in no more: it is told to log in again');
[$r, , $headers] = http_call($url, [], 'OPTIONS', array_merge(['Origin: https://evil.example'], $preflight));
$t->check(refused($r ?? []) === [false, 'origin'] && !preg_grep('#^Access-Control-Allow#i', $headers),
    'a page of another site is not', [$r, $headers]);
sql($db, 'DELETE FROM failures');
$ourl = publish('O', ['ALLOWED_ORIGINS' => 'https://shop.example, https://www.shop.example']);
[$r, , $headers] = http_call($ourl, ['a' => 'open'], 'POST', ['Origin: https://www.shop.example']);
$t->check(($r['ok'] ?? false) === true && in_array('Access-Control-Allow-Origin: https://www.shop.example', $headers, true),
    'an origin set in the script is answered', [$r, $headers]);
$t->same([false, 'origin'], refused(api($ourl, ['a' => 'open'], ['Origin: https://shop.example.evil'])),
    'an origin that only begins like it is not');
$t->same([false, 'post'], refused(http_call($url, ['a' => 'open'], 'GET')[0] ?? []), 'a chat is not opened by GET');
$t->same([false, 'post'], refused(http_call($url, ['a' => 'list', 'key' => $key], 'GET')[0] ?? []),
    'operator actions are not taken by GET');
$t->same(true, http_call($url, ['a' => 'poll', 'conv' => $c['conv'], 'token' => $c['token']], 'GET')[0]['ok'] ?? null,
    'a visitor may poll by GET');
$t->same([false, 'post'], refused(api($url . '?' . http_build_query(['user' => $user, 'pass' => $pass]), ['a' => 'login'])),
    'a password in the address is refused');
$t->same([false, 'post'], refused(api($url . '?key=' . $key, ['a' => 'list'])), 'so is an operator key');
if ($kind === 'sqlite') {
    $outside = sys_get_temp_dir() . '/rivu-data-' . getmypid() . '-' . bin2hex(random_bytes(3));
    $durl = publish('D', ['DATA_FOLDER' => $outside . '/chats']);
    $t->same(true, api($durl, ['a' => 'open'])['ok'] ?? null, 'a script with its data folder set works');
    $t->check(count(glob("$outside/chats/D_*.sqlite")) === 1 && glob($site->dir . '/rivuvivo_data/D_*') === [],
        'its database is in that folder, none beside the script', glob("$outside/chats/*"));
    remove_tree($outside);
}

// ---------------------------------------------------------------------------
if ($kind === 'sqlite') {
    $t->start('the temporary folder keeps the chats only when it is the web server\'s own');
    // The script's own folder may not be written: as root the web server runs
    // as "nobody", who may not write there; otherwise the folder is made
    // read-only. Its temporary folder is one of this run's.
    $root = posix_geteuid() === 0;
    $tmp = sys_get_temp_dir() . '/rivu-tmp-' . getmypid() . '-' . bin2hex(random_bytes(3));
    mkdir($tmp);
    chmod($tmp, 01777);
    $locked = new Site(2, ['sys_temp_dir' => $tmp, 'display_errors' => '0', 'log_errors' => '1'], $root ? 'nobody' : null);
    file_put_contents($locked->dir . '/X.php', publish_script($template, $user, $pass));
    if (!$root) {
        chmod($locked->dir, 0555);
    }
    $xurl = $locked->url('X.php');
    $folder = $tmp . '/rivuvivo_' . substr(sha1(realpath($locked->dir) . '/X.php'), 0, 16);
    $webUser = $root ? posix_getpwnam('nobody')['uid'] : posix_geteuid();
    // A database made by somebody else, holding an operator key they know.
    $planted = $folder . '/X_' . str_repeat('ab', 16) . '.sqlite';
    $plantDatabase = function () use ($planted) {
        $pdo = new PDO('sqlite:' . $planted);
        $pdo->exec('CREATE TABLE sessions (skey VARCHAR(64) NOT NULL PRIMARY KEY, last_seen INTEGER NOT NULL)');
        $pdo->exec("INSERT INTO sessions VALUES ('" . hash('sha256', 'planted-key') . "', " . time() . ')');
        $pdo = null;
    };
    $cases = ['a folder others may enter' => [0777, $webUser, false]];
    if ($root) {
        $cases += ['a folder of another user' => [0700, 0, false],
            'a database the web server\'s user did not make' => [0700, $webUser, true]];
    }
    foreach ($cases as $case => [$mode, $owner, $database]) {
        remove_tree($folder);
        mkdir($folder);
        chmod($folder, $mode);
        chown($folder, $owner);
        if ($database) {
            $plantDatabase();
        }
        $listing = scandir($folder);
        $sum = $database ? sha1_file($planted) : null;
        $answers = [api($xurl, ['a' => 'open']), api($xurl, ['a' => 'list', 'key' => 'planted-key'])];
        $t->check(array_map('refused', $answers) === [[false, 'datafolder'], [false, 'datafolder']]
            && str_contains($answers[0]['message'] ?? '', 'Set $RIVU_DATA_FOLDER'),
            "refused: $case, and the answer says to set \$RIVU_DATA_FOLDER", $answers);
        clearstatcache();
        $t->check(scandir($folder) === $listing && ($sum === null || sha1_file($planted) === $sum),
            "nothing was written into $case", scandir($folder));
    }
    $t->check(substr_count($locked->log(), 'set $RIVU_DATA_FOLDER') >= count($cases),
        'the server\'s log says why and what to set', $locked->log());
    remove_tree($folder);
    $r = api($xurl, ['a' => 'open']);
    clearstatcache();
    $made = glob($folder . '/X_*.sqlite');
    $t->check(($r['ok'] ?? false) === true && is_dir($folder) && (fileperms($folder) & 0777) === 0700
        && fileowner($folder) === $webUser && count($made) === 1 && fileowner($made[0]) === $webUser,
        'without one the script makes its folder there, for the web server\'s user alone, and keeps the chats in it',
        [$r, is_dir($folder) ? sprintf('%o', fileperms($folder) & 0777) : 'no folder', $made]);
    chmod($locked->dir, 0755);
    $locked->stop();
    remove_tree($tmp);
}

// ---------------------------------------------------------------------------
$t->start('each message left is e-mailed to the site\'s owner, with the visitor\'s address for the answer');
$mails = fn() => kept_mails($mailDir);
// As published the address is empty: nothing is e-mailed, whatever happens.
$qurl = publish('Quiet');
$b = api($qurl, ['a' => 'open']);
$bsent = api($qurl, ['a' => 'send', 'conv' => $b['conv'] ?? 0, 'token' => $b['token'] ?? '', 'text' => 'left']);
$bmail = api($qurl, ['a' => 'email', 'conv' => $b['conv'] ?? 0, 'token' => $b['token'] ?? '', 'email' => 'b@example.org']);
$t->same([true, true, 0], [$bsent['kept'] ?? null, $bmail['ok'] ?? null, count($mails())],
    'with $RIVU_NOTIFY_EMAIL empty no e-mail goes out, for this message or any left before');

$nurl = publish('Mail', ['NOTIFY_EMAIL' => 'owner@example.com', 'TRUSTED_PROXIES' => '127.0.0.1']);
$nsend = fn(array $c, string $text) => api($nurl, ['a' => 'send', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '',
    'text' => $text]);
$naddress = fn(array $c, string $email) => api($nurl, ['a' => 'email', 'conv' => $c['conv'] ?? 0,
    'token' => $c['token'] ?? '', 'email' => $email]);
// The name and the text try to add header lines; the name loses its line breaks when the chat is opened.
$z = api($nurl, ['a' => 'open', 'name' => "Zo\u{eb}\r\nBcc: evil@x.example"]);
$nsend($z, "Please call me back.\r\nBcc: evil@x.example\r\n\r\nTomorrow is fine.");
$nsend($z, 'Second line');
$t->same(0, count($mails()), 'the messages wait for the visitor\'s answer to where the answer should go');
$ndb = database('Mail');
foreach ([
    'header lines after it' => "zoe@example.org\r\nBcc: evil@x.example",
    'a line feed in it' => "zoe@example.org\nBcc: evil@x.example",
    'a second address' => 'zoe@example.org, evil@x.example',
    'a display name' => 'Zoe <zoe@example.org>',
    'no host' => 'zoe@',
    'no @' => 'zoe.example.org',
    'a query that would add a Bcc to the desk\'s mailto: link' => 'x?bcc=attacker%40evil.example&body=hi@example.com',
    'a percent sign' => 'zoe%40evil.example@example.org',
] as $case => $bad) {
    $t->same([false, 'bademail'], refused($naddress($z, $bad)), "an address with $case is refused");
}
$t->same([0, ''], [count($mails()), sql($ndb, 'SELECT email FROM conversations WHERE id = ' . (int)($z['conv'] ?? 0))],
    'none of them was kept or sent anything');
$r = $naddress($z, 'zoe@example.org');
$t->same([true, 'zoe@example.org'], [$r['ok'] ?? null, $r['email'] ?? null], 'the visitor gives an address');
$sent = $mails();
$t->same([['owner@example.com', 'zoe@example.org', "2 chat messages left by Zo\u{eb}Bcc: evil@x.example"]],
    array_map(fn($m) => [mail_header($m, 'To'), mail_header($m, 'Reply-To'), $m['subject']], $sent),
    'the two messages are e-mailed to the owner at once, in one e-mail; answering goes to the visitor');
$t->same([['To', 'Subject', 'MIME-Version', 'Content-Type', 'Content-Transfer-Encoding', 'Reply-To']],
    array_map(fn($m) => array_column($m['headers'], 0), $sent), 'the e-mail carries no header but the script\'s own');
$body = $sent[0]['body'] ?? '';
$t->check(str_contains($body, "Please call me back.\r\nBcc: evil@x.example\r\n\r\nTomorrow is fine.")
    && str_contains($body, 'E-mail for the answer: zoe@example.org')
    && strpos($body, 'Tomorrow is fine.') < strpos($body, "\r\nSecond line\r\n"),
    'what the visitor wrote is in the body, in the order written', $body);
$nsend($z, 'A third thing');
$nsend($z, 'And a fourth');
$t->same(1, count($mails()), 'what the visitor leaves next waits: one e-mail per chat every ten minutes at most');
sql($ndb, 'UPDATE conversations SET mailed_at = mailed_at - 600, notify_at = notify_at - 600 WHERE notify_at > 0');
api($nurl, ['a' => 'status']);
$later = $mails()[1] ?? ['headers' => [], 'body' => '', 'subject' => ''];
$t->check(count($mails()) === 2 && mail_header($later, 'Reply-To') === 'zoe@example.org'
    && str_contains($later['body'], 'A third thing') && str_contains($later['body'], 'And a fourth')
    && !str_contains($later['body'], 'Second line'),
    'ten minutes on, one e-mail brings both, and nothing e-mailed before', $later);

// Saying no, walking away, and two requests at once.
$n2 = api($nurl, ['a' => 'open'], ['X-Forwarded-For: 10.20.0.2']);
$nsend($n2, 'No e-mail for me');
$naddress($n2, '');
$declined = $mails()[2] ?? ['headers' => [], 'body' => ''];
$t->check(count($mails()) === 3 && mail_header($declined, 'Reply-To') === null
    && str_contains($declined['body'], 'E-mail for the answer: (none given)') && str_contains($declined['body'], 'No e-mail for me'),
    'a visitor who gives no address: the message is e-mailed at once, without one', $declined);
$n3 = api($nurl, ['a' => 'open'], ['X-Forwarded-For: 10.20.0.3']);
$nsend($n3, 'Gone without a word');
api($nurl, ['a' => 'status']);
$t->same(3, count($mails()), 'a visitor who says nothing is waited for a little while');
sql($ndb, 'UPDATE conversations SET notify_at = notify_at - 121 WHERE notify_at > 0');
api($nurl, ['a' => 'status']);
$t->check(count($mails()) === 4 && str_contains($mails()[3]['body'] ?? '', 'Gone without a word'),
    'then the next request of any visitor sends the message on', count($mails()));
$n4 = api($nurl, ['a' => 'open'], ['X-Forwarded-For: 10.20.0.4']);
$nsend($n4, 'Only once, please');
sql($ndb, 'UPDATE conversations SET notify_at = notify_at - 121 WHERE notify_at > 0');
$multi = curl_multi_init();
$handles = [];
for ($i = 0; $i < 8; $i++) {
    $handles[] = $h = curl_init($nurl . '?a=status');
    curl_setopt_array($h, [CURLOPT_RETURNTRANSFER => true, CURLOPT_TIMEOUT => 20, CURLOPT_FRESH_CONNECT => true]);
    curl_multi_add_handle($multi, $h);
}
do {
    curl_multi_exec($multi, $running);
    curl_multi_select($multi, 0.1);
} while ($running > 0);
$answered = count(array_filter($handles, fn($h) => (json_decode((string)curl_multi_getcontent($h), true)['ok'] ?? false) === true));
$t->same([8, 1], [$answered, count(array_filter($mails(), fn($m) => str_contains($m['body'], 'Only once, please')))],
    'eight requests at once find the message due: it is e-mailed once');

// The desk shows the address; with the operator there nothing is left.
$nkey = login($nurl, $user, $pass)['key'] ?? '';
$t->same('zoe@example.org', api($nurl, ['a' => 'read', 'key' => $nkey, 'conv' => $z['conv'] ?? 0])['email'] ?? null,
    'the desk reads the address with the chat');
$before = count($mails());
$r = $nsend($z, 'The operator is here now');
$t->same([true, $before], [$r['ok'] ?? null, count($mails())],
    'with the operator online a message is not left anew, and not e-mailed');
api($nurl, ['a' => 'logout', 'key' => $nkey]);

// A database of version 4: its chats take an address and messages left are e-mailed.
$vurl = publish('Five', ['NOTIFY_EMAIL' => 'owner@example.com']);
$v = api($vurl, ['a' => 'open']);
api($vurl, ['a' => 'send', 'conv' => $v['conv'] ?? 0, 'token' => $v['token'] ?? '', 'text' => 'before the upgrade']);
back_to_version_4(database('Five'), $kind);
if ($kind === 'sqlite') {
    copy_database('Five', 'Five2');
    $vurl = publish('Five2', ['NOTIFY_EMAIL' => 'owner@example.com']);
}
$before = count($mails());
api($vurl, ['a' => 'send', 'conv' => $v['conv'] ?? 0, 'token' => $v['token'] ?? '', 'text' => 'after the upgrade']);
$r = api($vurl, ['a' => 'email', 'conv' => $v['conv'] ?? 0, 'token' => $v['token'] ?? '', 'email' => 'vee@example.org']);
$new = array_slice($mails(), $before);
$t->check(($r['ok'] ?? false) === true && count($new) === 1 && str_contains($new[0]['body'] ?? '', 'after the upgrade'),
    'a chat of a database of version 4 takes the address; the message left after the upgrade is e-mailed',
    [$r, array_column($new, 'body')]);

// ---------------------------------------------------------------------------
$t->start('outside the office hours visitors are told so and leave messages, operator or not');
// A zone where it is now between 11:00 and 12:00, so no span below ends within the run.
$offset = (11 - (int)gmdate('G') + 24) % 24;
$offset = $offset > 14 ? $offset - 24 : $offset;
$zone = $offset === 0 ? 'UTC' : ($offset > 0 ? "Etc/GMT-$offset" : 'Etc/GMT+' . -$offset);
$local = new DateTimeImmutable('now', new DateTimeZone($zone));
[$yesterday, $today, $tomorrow] = array_map(fn($d) => $local->modify("$d day")->format('D'), ['-1', '+0', '+1']);
$hurl = publish('Hours', ['NOTIFY_EMAIL' => 'owner@example.com', 'TIME_ZONE' => $zone]);
$hfile = $site->dir . '/Hours.php';
$hkey = login($hurl, $user, $pass)['key'] ?? '';
$hours = function (string $setting) use ($hfile, $hurl, $hkey): array {
    file_put_contents($hfile, configure((string)file_get_contents($hfile), ['OFFICE_HOURS' => $setting]));
    api($hurl, ['a' => 'list', 'key' => $hkey]);  // the operator is present all along
    return api($hurl, ['a' => 'status']);
};
foreach ([
    'the day, within its hours' => ["$today 09:00-17:00", true],
    'the day, before its hours' => ["$today 13:00-17:00", false],
    'the day, after its hours' => ["$today 08:00-10:00", false],
    'the other days (a range past Sunday)' => ["$tomorrow-$yesterday 09:00-17:00", false],
    'all days (a range past Sunday)' => ["$tomorrow-$today 09:00-17:00", true],
    'every day, no day named' => ['10:00-13:00', true],
    'a night begun the day before, still running' => ["$yesterday 22:00-13:00", true],
    'a night begun the day before, over' => ["$yesterday 22:00-10:00", false],
    'the second of two spans' => ["$tomorrow 09:00-17:00, $today 10:30-12:30", true],
    'days written out, lower case' => [strtolower($local->format('l')) . ' 09:00-17:00', true],
    'never' => ['never', false],
] as $case => [$setting, $open]) {
    $r = $hours($setting);
    $t->same([true, $open, !$open], [$r['ok'] ?? null, $r['online'] ?? null, $r['closed'] ?? null],
        "$case ($setting at " . $local->format('D H:i') . '): ' . ($open ? 'open' : 'closed'));
}
$r = $hours("$today 13:00-17:00");
$t->same("$today 13:00-17:00 ($zone)", $r['hours'] ?? null, 'the visitors are told the hours and their time zone');
$hc = api($hurl, ['a' => 'open', 'name' => 'Late']);
$hsent = api($hurl, ['a' => 'send', 'conv' => $hc['conv'] ?? 0, 'token' => $hc['token'] ?? '', 'text' => 'after hours']);
$hpoll = api($hurl, ['a' => 'poll', 'conv' => $hc['conv'] ?? 0, 'token' => $hc['token'] ?? '']);
$before = count($mails());
api($hurl, ['a' => 'email', 'conv' => $hc['conv'] ?? 0, 'token' => $hc['token'] ?? '', 'email' => 'late@example.org']);
$t->same([false, true, true, false, $before + 1], [$hc['online'] ?? null, $hc['closed'] ?? null, $hsent['kept'] ?? null,
    $hpoll['online'] ?? null, count($mails())],
    'outside them, with the operator signed in, the visitor opens, leaves a message that is kept and e-mailed');
$t->same(true, api($hurl, ['a' => 'list', 'key' => $hkey])['conversations'][0]['offline'] ?? null,
    'the desk sees it marked as left');
$r = $hours('Mon-Fry 9-5');
$t->check(($r['online'] ?? null) === true && !isset($r['closed']) && str_contains($site->log(), '$RIVU_OFFICE_HOURS cannot be read'),
    'hours that cannot be read are told to the log and the chat answers at any time', $r);

// ---------------------------------------------------------------------------
$t->start('the presence asked by GET may be kept a few seconds by any proxy; no other answer may');
$cache = fn(array $headers) => array_values(preg_grep('#^Cache-Control:#i', $headers))[0] ?? null;
$programSession = 'X-Rivu-Session: ' . (login($url, $user, $pass)['key'] ?? '');
foreach ([
    'the presence by GET' => [['a' => 'status'], 'GET', [], true],
    'the presence by GET from a page of the site' => [['a' => 'status'], 'GET', ["Origin: $origin"], true],
    'the presence by POST' => [['a' => 'status'], 'POST', [], false],
    'the presence by GET for the program\'s own browser' => [['a' => 'status'], 'GET', ['Origin: null', $programSession],
        false],
    'the presence by GET for a local page without a session' => [['a' => 'status'], 'GET', ['Origin: null'], false],
    'a visitor\'s poll by GET' => [['a' => 'poll', 'conv' => $c['conv'], 'token' => $c['token']], 'GET', [], false],
] as $case => [$fields, $method, $headers, $public]) {
    [$r, , $got] = http_call($url, $fields, $method, $headers);
    $kept = (bool)preg_match('#^Cache-Control: public, max-age=([0-9]+)$#i', (string)$cache($got), $age);
    $ok = $public ? $kept && (int)$age[1] >= 1 && (int)$age[1] <= 60 && in_array('Vary: Origin', $got, true)
        : !$kept && str_contains((string)$cache($got), 'no-store');
    $t->check($ok, "$case: " . ($public ? 'kept by whoever may, one copy per page origin' : 'kept by nobody'),
        [$r, $got]);
}

// ---------------------------------------------------------------------------
$t->start('each request runs its own action only: one answer, and no visitor\'s request counts as a failed login');
// A budget of one failed login for all addresses: one counted anywhere and
// the operator's own login would have to wait.
$jurl = publish('J', ['TRUSTED_PROXIES' => '127.0.0.1', 'MAX_LOGIN_FAILURES' => 1]);
$visitor = ['X-Forwarded-For: 192.0.2.50'];
// One request: its answer must be one JSON object with exactly these fields.
$alone = function (string $case, array $fields, array $answerFields) use ($t, $jurl, $visitor) {
    [$r, $raw] = http_call($jurl, $fields, 'POST', $visitor);
    $t->same($answerFields, is_array($r) ? array_keys($r) : $raw, "$case: one answer, its own fields");
    return $r ?? [];
};
$jc = $alone('open', ['a' => 'open', 'name' => 'Solo'], ['ok', 'conv', 'token', 'vid', 'vkey', 'online']);
$mine = ['conv' => $jc['conv'] ?? 0, 'token' => $jc['token'] ?? ''];
foreach ([
    'status' => [['a' => 'status'], ['ok', 'online']],
    'send' => [['a' => 'send', 'text' => 'Is anybody there?'] + $mine, ['ok', 'id', 'kept']],
    'poll' => [['a' => 'poll'] + $mine, ['ok', 'online', 'state', 'messages', 'typing']],
    'email' => [['a' => 'email', 'email' => 'solo@example.com'] + $mine, ['ok', 'email']],
    'email without an address' => [['a' => 'email', 'email' => ''] + $mine, ['ok', 'email']],
    'a send refused' => [['a' => 'send', 'text' => ''] + $mine, ['ok', 'error', 'message']],
    'an e-mail address refused' => [['a' => 'email', 'email' => 'solo at example'] + $mine, ['ok', 'error', 'message']],
    'a conversation not the visitor\'s' => [['a' => 'email', 'email' => 'solo@example.com', 'token' => 'x'] + $mine,
        ['ok', 'error', 'message']],
] as $case => [$fields, $answerFields]) {
    $alone($case, $fields, $answerFields);
}
$jdb = database('J');
$t->same(0, (int)sql($jdb, 'SELECT COUNT(*) FROM failures WHERE count > 0'), 'no failed login was counted');
$jkey = login($jurl, $user, $pass, $visitor)['key'] ?? '';
$t->check($jkey !== '', 'the operator logs in at once, from the visitor\'s address too');
$desk = ['key' => $jkey, 'conv' => $mine['conv']];
foreach ([
    'list' => ['a' => 'list'] + $desk, 'read' => ['a' => 'read'] + $desk,
    'answer' => ['a' => 'answer', 'text' => 'Here I am'] + $desk, 'closeempty' => ['a' => 'closeempty'] + $desk,
    'block' => ['a' => 'block'] + $desk, 'blocked' => ['a' => 'blocked'] + $desk,
    'unblock' => ['a' => 'unblock', 'addr' => '192.0.2.50'] + $desk, 'canned' => ['a' => 'canned'] + $desk,
    'cannedsave' => ['a' => 'cannedsave', 'name' => 'hi', 'text' => 'Hello!'] + $desk,
    'canneddelete' => ['a' => 'canneddelete', 'id' => '1'] + $desk, 'search' => ['a' => 'search', 'q' => 'anybody'] + $desk,
    'export' => ['a' => 'export'] + $desk, 'presence' => ['a' => 'presence', 'status' => 'online'] + $desk,
    'devices' => ['a' => 'devices'] + $desk, 'closewaiting' => ['a' => 'closewaiting', 'addr' => '198.51.100.0/24'] + $desk,
    'close' => ['a' => 'close'] + $desk, 'closed' => ['a' => 'closed'] + $desk, 'erase' => ['a' => 'erase'] + $desk,
    'logout' => ['a' => 'logout'] + $desk,
] as $case => $fields) {
    [$r, $raw] = http_call($jurl, $fields, 'POST', $visitor);
    $t->check(($r['ok'] ?? null) === true, "the desk's $case: one answer, and it is its own", $raw);
}
$t->same([false, 'nologin'], refused(api($jurl, ['a' => 'list', 'key' => $jkey], $visitor)),
    'after the logout the key is gone');

// ---------------------------------------------------------------------------
require __DIR__ . '/door_cases.php';

// ---------------------------------------------------------------------------
$t->start('concurrent posts, each sent twice, are all kept once and told to the desk once while it keeps working');
$curl = publish('C', ['SEND_BURST' => 1000, 'SEND_RATE' => 1000, 'ADDRESS_BURST' => 1000, 'ADDRESS_RATE' => 1000]);
$ckey = login($curl, $user, $pass)['key'] ?? '';
$visitors = [];
for ($v = 0; $v < 2; $v++) {
    $visitors[] = api($curl, ['a' => 'open']);
}
$procs = [];
$perPoster = 75;
// Two posters per conversation send the same messages with the same ids.
foreach ([0, 0, 0, 0, 1, 1, 1, 1] as $n => $v) {
    $prefix = 'p' . intdiv($n, 2);
    $procs[] = proc_open([PHP_BINARY, __FILE__, '--poster', $curl, (string)$visitors[$v]['conv'], $visitors[$v]['token'],
        $prefix, (string)$perPoster], [0 => ['file', '/dev/null', 'r']], $pipes);
}
// Meanwhile the console refreshes its list as the desk does, from the last
// message it was told of, keeping every visitor message it is told of, and
// reads a conversation.
$consoleCalls = 0;
$consoleFailures = [];
$told = [];  // message id => times the desk was told of it
$since = 0;
$exitCodes = [];  // PHP tells a process's exit code only once
$deadline = time() + 120;
$listed = function () use (&$told, &$since, $curl, $ckey) {
    $r = api($curl, ['a' => 'list', 'key' => $ckey, 'since' => $since]);
    foreach ($r['news'] ?? [] as $m) {
        $told[$m['id']] = ($told[$m['id']] ?? 0) + 1;
    }
    $since = $r['latest'] ?? $since;
    return $r;
};
while (count($exitCodes) < count($procs) && time() < $deadline) {
    foreach ([$listed, $listed, $listed, fn() => api($curl, ['a' => 'read', 'key' => $ckey, 'conv' => $visitors[0]['conv']])]
        as $call) {
        $r = $call();
        $consoleCalls++;
        if (($r['ok'] ?? false) !== true) {
            $consoleFailures[] = $r['error'] ?? 'no answer';
        }
    }
    foreach ($procs as $n => $p) {
        if (!isset($exitCodes[$n]) && !($s = proc_get_status($p))['running']) {
            $exitCodes[$n] = $s['exitcode'];
        }
    }
}
$allSent = count($exitCodes) === count($procs) && array_values(array_unique($exitCodes)) === [0];
foreach ($procs as $n => $p) {
    if (!isset($exitCodes[$n])) {
        proc_terminate($p);
    }
    proc_close($p);
}
$t->check($allSent, 'every post was accepted');
$t->check($consoleCalls >= 10 && $consoleFailures === [], "none of the console's $consoleCalls requests failed",
    array_count_values($consoleFailures));
while (($listed()['news'] ?? []) !== []) {
}
$stored = sql(database('C'), "SELECT id FROM messages WHERE sender = 'visitor' ORDER BY id", true);
$t->same(array_fill_keys(array_map('intval', $stored), 1), $told, 'the desk was told of each message exactly once');
foreach ([0, 1] as $v) {
    $texts = all_texts($curl, $visitors[$v]);
    sort($texts);
    $expected = [];
    foreach ([2 * $v, 2 * $v + 1] as $n) {
        for ($i = 0; $i < $perPoster; $i++) {
            $expected[] = "p$n-$i";
        }
    }
    sort($expected);
    $t->same($expected, $texts, "conversation $v holds each of its posts exactly once");
}

$site->stop();
remove_tree($mailDir);
$db = $ldb = $mdb = null;
if ($server !== null) {
    $server->stop();
}
exit($t->finish());
