<?php
// Script tests of the chat server "chat.php": the script is published the way
// the designer publishes it (login put in) into a throw-away site folder,
// served by PHP's web server on 127.0.0.1 and talked to over HTTP.
//
//   php chat_server_test.php PATH/TO/chat.php
//   (internal) php chat_server_test.php --poster URL CONV TOKEN PREFIX COUNT

require __DIR__ . '/testlib.php';

if (($argv[1] ?? '') === '--poster') {
    // One of the concurrent visitors: posts COUNT numbered messages.
    [, , $url, $conv, $token, $prefix, $count] = $argv;
    $bad = 0;
    for ($i = 0; $i < (int)$count; $i++) {
        $r = api($url, ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => "$prefix-$i"]);
        if (($r['ok'] ?? false) !== true) {
            $bad++;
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
$t = new Tally();
$user = 'boss';
$pass = 'S3cret&<x>';

$site = new Site(4);
file_put_contents($site->dir . '/B.php', publish_script($template, $user, $pass));
$url = $site->url('B.php');

function login(string $url, string $user, string $pass): array
{
    return api($url, ['a' => 'login', 'user' => $user, 'pass' => $pass]);
}

// ---------------------------------------------------------------------------
$t->start('the login assignments are found before and after publishing');
[$u0, $p0] = find_login($template);
$t->check($u0 !== null && $p0 !== null, 'the template holds both assignments');
$published = file_get_contents($site->dir . '/B.php');
$t->same([$user, $pass], find_login($published), 'the published script gives back the values put in');
exec(PHP_BINARY . ' -l ' . escapeshellarg($site->dir . '/B.php') . ' 2>&1', $lint, $lintRc);
$t->same(0, $lintRc, 'the published script (CR LF line ends) is valid PHP');

// ---------------------------------------------------------------------------
$t->start('visitor and operator talk');
$r = api($url, ['a' => 'status']);
$t->same(['ok' => true, 'online' => false], $r, 'no operator present at first');
$open = api($url, ['a' => 'open', 'name' => 'Ann']);
$t->check(($open['ok'] ?? false) === true && is_int($open['conv'] ?? null) && strlen($open['token'] ?? '') >= 32,
    'a visitor opens a conversation', $open);
$conv = $open['conv'];
$token = $open['token'];
$t->same(true, api($url, ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => 'Hello there'])['ok'] ?? null,
    'the visitor sends');
$dbFiles = glob($site->dir . '/rivuvivo_data/B_*.sqlite');
$t->check(count($dbFiles) === 1 && preg_match('#/B_[0-9a-f]{32}\.sqlite$#', $dbFiles[0] ?? '')
    && str_contains((string)@file_get_contents($site->dir . '/rivuvivo_data/.htaccess'), 'Require all denied'),
    'the messages are kept beside the script under a name nobody can guess, in a folder refused to web visitors',
    $dbFiles);
$dbFile = $dbFiles[0] ?? '';
[, $guessedRaw] = http_call($site->url('rivuvivo_data/B.sqlite'), [], 'GET');
$t->check(!str_starts_with($guessedRaw, 'SQLite format'), 'the database cannot be fetched at a guessable address');
$login = login($url, $user, $pass);
$t->check(($login['ok'] ?? false) === true && strlen($login['key'] ?? '') >= 32, 'the operator logs in', $login);
$key = $login['key'];
$stored = (new PDO('sqlite:' . $dbFile))->query('SELECT key FROM sessions')->fetchAll(PDO::FETCH_COLUMN);
$t->check(!in_array($key, $stored, true) && in_array(hash('sha256', $key), $stored, true),
    'operator keys are stored only as their hashes', $stored);
$r = http_call($url, ['a' => 'list', 'key' => $key], 'GET')[0] ?? [];
$t->same([false, 'post'], [$r['ok'] ?? null, $r['error'] ?? null], 'operator actions are not taken by GET');
$t->same(true, api($url, ['a' => 'status'])['online'] ?? null, 'the operator is present after logging in');
$list = api($url, ['a' => 'list', 'key' => $key]);
$entry = $list['conversations'][0] ?? [];
$t->same([$conv, 'Ann', 'waiting', 'Hello there'], [$entry['conv'] ?? null, $entry['visitor'] ?? null,
    $entry['state'] ?? null, $entry['lastText'] ?? null], 'the operator sees the waiting conversation');
$t->same(true, api($url, ['a' => 'answer', 'key' => $key, 'conv' => $conv, 'text' => 'How can I help?'])['ok'] ?? null,
    'the operator answers');
$poll = api($url, ['a' => 'poll', 'conv' => $conv, 'token' => $token, 'since' => 0]);
$t->same([['visitor', 'Hello there'], ['operator', 'How can I help?']],
    array_map(fn($m) => [$m['from'], $m['text']], $poll['messages'] ?? []), 'the visitor polls both messages in order');
$t->same(['open', true], [$poll['state'] ?? null, $poll['online'] ?? null], 'the answered conversation is open');
$last = end($poll['messages'])['id'] ?? 0;
$t->same([], api($url, ['a' => 'poll', 'conv' => $conv, 'token' => $token, 'since' => $last])['messages'] ?? null,
    'a poll since the last message gets nothing new');
$read = api($url, ['a' => 'read', 'key' => $key, 'conv' => $conv, 'since' => 0]);
$t->same(2, count($read['messages'] ?? []), 'the operator reads the whole conversation');

foreach ([
    'wrong token' => ['a' => 'poll', 'conv' => $conv, 'token' => str_repeat('0', 32), 'error' => 'noconv'],
    'unknown conversation' => ['a' => 'send', 'conv' => 999999, 'token' => $token, 'text' => 'x', 'error' => 'noconv'],
    'empty message' => ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => " \n ", 'error' => 'badtext'],
    'not UTF-8' => ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => "caf\xE9", 'error' => 'badtext'],
    'too long' => ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => str_repeat('x', 4001), 'error' => 'toolong'],
    'operator without key' => ['a' => 'list', 'key' => 'nope', 'error' => 'nologin'],
    'unknown action' => ['a' => 'drop', 'error' => 'badaction'],
] as $case => $fields) {
    $expected = $fields['error'];
    unset($fields['error']);
    $r = api($url, $fields);
    $t->same([false, $expected], [$r['ok'] ?? null, $r['error'] ?? null], "refused: $case");
}

$t->same(true, api($url, ['a' => 'close', 'key' => $key, 'conv' => $conv])['ok'] ?? null, 'the operator closes');
$r = api($url, ['a' => 'send', 'conv' => $conv, 'token' => $token, 'text' => 'still there?']);
$t->same('closed', $r['error'] ?? null, 'a closed conversation takes no more messages');
$t->same([], api($url, ['a' => 'list', 'key' => $key])['conversations'] ?? null, 'a closed conversation leaves the list');

// The console stops polling: once its last poll is older than the presence
// window, visitors see no operator.
$db = new PDO('sqlite:' . $dbFile);
$db->exec('UPDATE sessions SET last_seen = last_seen - 31');
$t->same(false, api($url, ['a' => 'status'])['online'] ?? null, 'presence expires when the console stops polling');
api($url, ['a' => 'list', 'key' => $key]);
$t->same(true, api($url, ['a' => 'status'])['online'] ?? null, 'a poll of the console makes the operator present again');
$t->same(true, api($url, ['a' => 'logout', 'key' => $key])['ok'] ?? null, 'the operator logs out');
$t->same(false, api($url, ['a' => 'status'])['online'] ?? null, 'no operator present after logging out');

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
$t->start('wrong login refused, throttled after repeated failures');
foreach ([
    'wrong password' => [$user, 'S3cret&<x'],
    'wrong user' => ['Boss', $pass],
    'password with extra characters' => [$user, $pass . ' '],
    'empty password' => [$user, ''],
] as $case => [$u, $p]) {
    $r = login($url, $u, $p);
    $t->same([false, 'badlogin'], [$r['ok'] ?? null, $r['error'] ?? null], "refused: $case");
}
$r = login($url, $user, 'guess');  // the fifth failure
$t->same('badlogin', $r['error'] ?? null, 'the fifth failure is still only refused');
$r = login($url, $user, $pass);
$t->same([false, 'throttled'], [$r['ok'] ?? null, $r['error'] ?? null], 'after five failures even the right login waits');
$t->check(($r['retry'] ?? 0) > 0 && ($r['retry'] ?? 0) <= 300, 'the answer tells how long to wait', $r);
$db->exec('UPDATE failures SET last = last - 301');
$r = login($url, $user, $pass);
$t->same(true, $r['ok'] ?? null, 'once the lock-out has passed the right login works');
$r = login($url, $user, 'guess');
$t->same('badlogin', $r['error'] ?? null, 'a success clears the failures');

// Many guesses at the same moment: still no more than five are looked at.
$db->exec('DELETE FROM failures');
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
$db->exec('DELETE FROM failures');

// A password with backslashes means to the script what the designer reads out of it.
$odd = 'a\\\\b';  // in the script: a\\b, which PHP itself would take as a\b
file_put_contents($site->dir . '/Q.php', publish_script($template, $user, $odd));
$r = api($site->url('Q.php'), ['a' => 'login', 'user' => $user, 'pass' => find_login(file_get_contents($site->dir . '/Q.php'))[1]]);
$t->same(true, $r['ok'] ?? null, 'a password holding backslashes logs in as the designer reads it', $r);

// A script whose password was never put in takes no operator at all.
file_put_contents($site->dir . '/T.php', $template);
[, $templatePass] = find_login($template);
if ($templatePass === '') {
    $r = api($site->url('T.php'), ['a' => 'login', 'user' => $u0, 'pass' => '']);
    $t->same('badlogin', $r['error'] ?? null, 'an empty operator password never logs in');
}

// ---------------------------------------------------------------------------
$t->start('idle conversations leave the list; one address opens only so many');
$key = login($url, $user, $pass)['key'] ?? '';
$idle = api($url, ['a' => 'open']);
$fresh = api($url, ['a' => 'open']);
$db->exec('UPDATE conversations SET last_activity = last_activity - 7201 WHERE id = ' . (int)$idle['conv']);
$listed = array_column(api($url, ['a' => 'list', 'key' => $key])['conversations'] ?? [], 'conv');
$t->check(!in_array($idle['conv'], $listed, true) && in_array($fresh['conv'], $listed, true),
    'a visitor gone for two hours drops off the list, a new one is on it', $listed);
$opened = (int)$db->query('SELECT COUNT(*) FROM conversations')->fetchColumn();
$refused = null;
for ($i = $opened; $i < 25 && $refused === null; $i++) {
    $r = api($url, ['a' => 'open']);
    if (($r['ok'] ?? false) !== true) {
        $refused = [$i, $r['error'] ?? null];
    }
}
$t->same([20, 'busy'], $refused, 'the twenty-first chat opened from one address within ten minutes is refused');
$db->exec('UPDATE conversations SET started = started - 601');

// ---------------------------------------------------------------------------
$t->start('concurrent posts are all kept');
$visitors = [];
for ($v = 0; $v < 2; $v++) {
    $visitors[] = api($url, ['a' => 'open']);
}
$procs = [];
$perPoster = 25;
foreach ([0, 0, 1, 1] as $n => $v) {
    $procs[] = proc_open([PHP_BINARY, __FILE__, '--poster', $url, (string)$visitors[$v]['conv'], $visitors[$v]['token'],
        "p$n", (string)$perPoster], [0 => ['file', '/dev/null', 'r']], $pipes);
}
$allSent = true;
$deadline = time() + 120;
foreach ($procs as $p) {
    while (($s = proc_get_status($p))['running'] && time() < $deadline) {
        usleep(50000);
    }
    if ($s['running']) {
        proc_terminate($p);
        $allSent = false;
    } elseif ($s['exitcode'] !== 0) {
        $allSent = false;
    }
    proc_close($p);
}
$t->check($allSent, 'every post was accepted');
foreach ([0, 1] as $v) {
    $texts = [];
    $since = 0;
    do {
        $batch = api($url, ['a' => 'poll', 'conv' => $visitors[$v]['conv'], 'token' => $visitors[$v]['token'],
            'since' => $since])['messages'] ?? [];
        foreach ($batch as $m) {
            $texts[] = $m['text'];
            $since = $m['id'];
        }
    } while ($batch);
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
exit($t->finish());
