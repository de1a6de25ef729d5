<?php
// Script tests of the chat server "chat.php" in the web servers and faults of
// a real site, each against a server of its own on 127.0.0.1:
//
// - nginx and php-fpm set up with the README's lines (Debian's
//   fastcgi_params, which passes the host without its port) on a port other
//   than 80 and 443: the chat's own pages are answered, others are not;
// - a data folder whose file system fills up (a small tmpfs mounted for PHP's
//   web server in a mount namespace of its own): the first error is the one
//   logged, and the visitor and the operator are told that the server cannot
//   store messages now; once there is room, the message sent again with its
//   send id is stored once.
//
//   php server_faults_test.php PATH/TO/chat.php

require __DIR__ . '/testlib.php';
require __DIR__ . '/dbserver.php';
require __DIR__ . '/webserver.php';

$template = file_get_contents($argv[1] ?? '') ?: '';
$t = new Tally();
$user = 'boss';
$pass = 'S3cret&<x>';
$script = publish_script($template, $user, $pass);

function refused(?array $r): array
{
    return [$r['ok'] ?? null, $r['error'] ?? null];
}

// ---------------------------------------------------------------------------
$t->start('the README\'s nginx lines on a port other than 80 and 443: the chat\'s own pages are answered');
$web = new WebServer(1, false, 300);
file_put_contents($web->site . '/chat.php', $script);
file_put_contents($web->site . '/host.php', '<?php echo $_SERVER["HTTP_HOST"] . " " . $_SERVER["SERVER_PORT"];');
$url = $web->url('chat.php');
$own = 'http://127.0.0.1:' . $web->port;
[, $seen] = http_call($web->url('host.php'), [], 'GET', ["Host: 127.0.0.1:{$web->port}"]);
$t->same("127.0.0.1 {$web->port}", $seen, 'the script gets the host without its port, the port apart (as Debian\'s'
    . ' fastcgi_params passes them)');
[$r, $raw, $headers] = http_call($url, ['a' => 'open'], 'POST', ["Origin: $own"]);
$t->check(($r['ok'] ?? false) === true && in_array("Access-Control-Allow-Origin: $own", $headers, true),
    'a page of the site opens a chat and may read the answer', [$raw, $headers]);
[$r, $raw, $headers] = http_call($url, ['a' => 'status'], 'GET', ["Origin: $own"]);
$t->check(($r['ok'] ?? false) === true, 'and asks whether an operator is online by GET', $raw);
foreach (["http://127.0.0.1:" . ($web->port + 1), "http://localhost:{$web->port}"] as $other) {
    [$r, , $headers] = http_call($url, ['a' => 'open'], 'POST', ["Origin: $other"]);
    $t->check(refused($r) === [false, 'origin'] && !preg_grep('#^Access-Control-Allow-Origin#i', $headers),
        "a page of $other is refused", $r);
}
$data = glob($web->site . '/rivuvivo_data/chat_*.sqlite');
[, $raw, $headers] = http_call($web->url('rivuvivo_data/' . basename($data[0] ?? 'none')), [], 'GET');
$t->check(count($data) === 1 && preg_match('#^HTTP/\S+ 403#', $headers[0] ?? '') === 1,
    'the data folder beside the script is not served', $headers[0] ?? 'no answer');
$web->stop();

// ---------------------------------------------------------------------------
$t->start('a full disk: the first error is logged; the visitor and the operator are told the server cannot store now');
// A small file system for the data folder, in a mount namespace of PHP's web
// server alone (the mount goes with it), mostly taken by a filler file.
$data = sys_get_temp_dir() . '/rivu-full-' . getmypid() . '-' . bin2hex(random_bytes(3));
mkdir($data);
$namespace = posix_geteuid() === 0 ? ['unshare', '--mount'] : ['unshare', '--map-root-user', '--mount'];
$site = new Site(4, ['display_errors' => '0', 'log_errors' => '1'], null, array_merge($namespace, ['sh', '-c',
    'mount -t tmpfs -o size=2m tmpfs "$0" && head -c 1400000 /dev/zero > "$0/filler" && exec "$@"', $data]));
$filler = "/proc/{$site->pid()}/root$data/filler";
$t->check(is_file($filler), 'the data folder is a small file system of the server\'s own', $site->log());
file_put_contents("{$site->dir}/F.php", configure($script, ['DATA_FOLDER' => $data, 'SEND_BURST' => 1000,
    'SEND_RATE' => 1000, 'ADDRESS_BURST' => 1000, 'ADDRESS_RATE' => 1000, 'MAX_MESSAGES_PER_CHAT' => 10000,
    'MAX_STORED_KB_PER_CHAT' => 100000, 'MAX_STORED_MB_PER_ADDRESS' => 1000]));
$furl = $site->url('F.php');
$key = api($furl, ['a' => 'login', 'user' => $user, 'pass' => $pass])['key'] ?? '';
$chat = api($furl, ['a' => 'open']);
$t->check($key !== '' && ($chat['ok'] ?? false) === true, 'the chat works while there is room', [$key, $chat]);
$stored = [];
$refusal = null;
$body = str_repeat('All the words of a long question. ', 110);
for ($i = 0; $i < 400 && $refusal === null; $i++) {
    $fields = ['a' => 'send', 'conv' => $chat['conv'], 'token' => $chat['token'], 'text' => "$i $body", 'sid' => "fill-$i-sid"];
    $r = api($furl, $fields);
    if (($r['ok'] ?? false) === true) {
        $stored[] = $i;
    } else {
        $refusal = [$r, $fields];
    }
}
[$r, $refused] = $refusal ?? [null, null];
$t->check(count($stored) > 0 && $refusal !== null, 'the disk fills up', [count($stored), $r]);
$t->same(['ok' => false, 'error' => 'cannotstore',
    'message' => 'The chat server cannot store messages just now. Please try again later.'], $r,
    'the visitor is told the server cannot store messages now');
$log = $site->log();
$t->check(str_contains($log, 'database or disk is full') && !str_contains($log, 'cannot rollback'),
    'the server\'s log has the error as it is, and no failed rollback in its place', $log);
$answer = api($furl, ['a' => 'answer', 'key' => $key, 'conv' => $chat['conv'], 'text' => 'An answer', 'sid' => 'answer-0001']);
$t->same([false, 'cannotstore'], refused($answer), 'so is the operator answering');
$poll = api($furl, ['a' => 'poll', 'conv' => $chat['conv'], 'token' => $chat['token'], 'since' => 0]);
$t->same(count($stored), count($poll['messages'] ?? []), 'what was stored can still be read');

// Room again: the message sent again with its id is stored, once.
@unlink($filler);
$again = api($furl, $refused);
$twice = api($furl, $refused);
$t->check(($again['ok'] ?? false) === true && ($twice['id'] ?? null) === $again['id'],
    'with room again the message sent again is stored, and once however often it is sent', [$again, $twice]);
$t->same(['ok' => true], array_intersect_key(api($furl, ['a' => 'answer', 'key' => $key, 'conv' => $chat['conv'],
    'text' => 'An answer', 'sid' => 'answer-0001']), ['ok' => 1]), 'and the operator\'s answer');
$site->stop();
@rmdir($data);

exit($t->finish());
