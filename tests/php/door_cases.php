<?php
// The operator's door and a visitor's data, part of the script tests
// (chat_server_test.php loads this file and runs it with its site, its
// database server and its helpers): no password is answered without being
// counted, nothing a network observer sees signs in later, strangers cannot
// keep the operator out, a chat handed out again starts clean, the e-mails
// about messages left have a cap, a flood cannot take the store's reserve,
// sessions end with the password, a visitor's chats are linked only by an id
// the script gave them, an upgrade cut short is finished, and the lesser
// faults. The brute-force cases measure a rate and print it beside the budget.

// Rewrites a published script's login lines (a publish with new ones), its
// settings and database kept.
function republish(string $base, string $user, string $pass): void
{
    global $site;
    $file = "{$site->dir}/$base.php";
    $text = put_value(PASS_PATTERN, put_value(USER_PATTERN, (string)file_get_contents($file), $user), $pass);
    // The stamp looks at the file's size and times: a publish within the
    // same second with a password of the same length is still told apart.
    clearstatcache();
    $before = stat($file);
    file_put_contents($file . '.new', $text);
    rename($file . '.new', $file);
    clearstatcache();
    if (stat($file)['ino'] === $before['ino'] && stat($file)['mtime'] === $before['mtime']) {
        touch($file, $before['mtime'] + 1);
    }
}

// A database as version 6 of the script left it: without the operators'
// accounts, the devices, the proven visitor ids and the e-mail's counting.
function back_to_version_6($db, string $kind): void
{
    $statements = ['DROP TABLE operators', 'DROP TABLE devices', 'DROP TABLE secrets'];
    foreach (['operator', 'device', 'started'] as $column) {
        $statements[] = "ALTER TABLE sessions DROP COLUMN $column";
    }
    foreach (['vid_proven', 'mailed_at'] as $column) {
        $statements[] = "ALTER TABLE conversations DROP COLUMN $column";
    }
    array_push($statements, "DELETE FROM meta WHERE name IN ('mailhour', 'mailcount', 'mailmissed',
        'digestat', 'logged_timezone', 'logged_hours', 'logged_notify') OR name LIKE 'stamp:%'",
        "UPDATE meta SET value = 6 WHERE name = 'version'");
    if ($kind === 'sqlite') {
        $statements[] = 'PRAGMA user_version = 6';
    }
    foreach ($statements as $q) {
        sql($db, $q);
    }
}

$from = fn(string $addr) => ['X-Forwarded-For: ' . $addr];
$log = fn() => $site->log();

// ---------------------------------------------------------------------------
$t->start('no answer tells whether a guessed password is right without counting the guess');
$b1 = publish('Door1', ['TRUSTED_PROXIES' => '127.0.0.1', 'MAX_LOGIN_FAILURES' => 10]);
api($b1, ['a' => 'status']);
$b1db = database('Door1');
// The attack on earlier versions: the presence asked from a local page with
// the marks (HMACs keyed by the guesses) of four guesses at once, the right
// password among them, from many addresses, as fast as the script answers.
$guesses = array_merge(array_map(fn($i) => "guess-$i", range(1, 399)), [$pass]);
$started = microtime(true);
$confirmed = [];
foreach (array_chunk($guesses, 4) as $i => $four) {
    $marks = implode(',', array_map(fn($g) => hash_hmac('sha256', 'rivuvivo-program', $g), $four));
    $r = api($b1, ['a' => 'status'], ['Origin: null', "X-Rivu-Program: $marks", 'X-Forwarded-For: 198.51.100.' . ($i % 200)]);
    if (($r['ok'] ?? false) === true) {
        $confirmed[] = $four;
    }
}
$seconds = microtime(true) - $started;
printf("   measured: %d guesses sent as marks in %.1f s (%.0f a second); %d requests answered, %d failed logins counted\n",
    count($guesses), $seconds, count($guesses) / max($seconds, 0.001), count($confirmed),
    (int)sql($b1db, "SELECT COALESCE(SUM(count), 0) FROM failures WHERE addr <> '*'"));
$t->same([], $confirmed, 'of 100 requests carrying the marks of 400 guesses, the right password among them, none is'
    . ' answered: a mark confirms no password');
// Guesses sent as logins are counted: from ten addresses, 30 guesses in each
// of three five-minute windows (the clock moved on between them).
$looked = 0;
$sent = 0;
for ($window = 0; $window < 3; $window++) {
    for ($i = 0; $i < 30; $i++) {
        $r = login($b1, $user, "window$window-guess$i", $from(sprintf('2001:db8:d1:%x::1', $i % 10)));
        $sent++;
        $looked += ($r['error'] ?? '') === 'badlogin' ? 1 : 0;
    }
    sql($b1db, 'UPDATE failures SET last = last - 301');
}
$perHour = $looked * 60 / 15;
printf("   measured: %d of %d guesses from 10 addresses looked at in 15 minutes: %d an hour (budget: %d an hour)\n",
    $looked, $sent, $perHour, 10 * 12);
$t->check($perHour <= 10 * 12, 'guessing by login is held to the budget of failed logins, 10 in five minutes', $perHour);

// ---------------------------------------------------------------------------
$t->start('nothing a network observer sees signs in again later');
$b2 = publish('Door2');
$seen = login($b2, $user, $pass);
$t->same([true, true, true], [strlen($seen['key'] ?? '') >= 32, strlen($seen['device'] ?? '') >= 32,
    api($b2, ['a' => 'list', 'key' => $seen['key'] ?? ''])['ok'] ?? null], 'a desk signs in: a key and a device token');
api($b2, ['a' => 'logout', 'key' => $seen['key'] ?? '']);
$t->same([[false, 'nologin'], [false, 'nologin'], [false, 'badlogin'], [false, 'origin']], [
    refused(api($b2, ['a' => 'list', 'key' => $seen['key'] ?? ''])),
    refused(api($b2, ['a' => 'open'], ['Origin: null', 'X-Rivu-Session: ' . ($seen['key'] ?? '')])),
    refused(api($b2, ['a' => 'login', 'user' => $user, 'pass' => '', 'device' => $seen['device'] ?? ''])),
    refused(api($b2, ['a' => 'open'], ['Origin: null',
        'X-Rivu-Program: ' . hash_hmac('sha256', 'rivuvivo-program', $pass)])),
], 'once signed out, its key lists nothing and opens nothing from a local page; its device token alone signs'
    . ' nobody in; the mark of earlier versions opens nothing');

// ---------------------------------------------------------------------------
$t->start('strangers\' failed logins never keep out a desk that signed in before');
$b3 = publish('Door3', ['TRUSTED_PROXIES' => '127.0.0.1']);  // 50 failed logins of all addresses at most
$desk = login($b3, $user, $pass, array_merge($from('192.0.2.30'), ['User-Agent: Ann\'s laptop']));
$b3db = database('Door3');
$device = $desk['device'] ?? '';
api($b3, ['a' => 'logout', 'key' => $desk['key'] ?? '']);
// Five wrong logins from each of ten addresses, the office's among them.
$lefts = [];
for ($a = 0; $a < 10; $a++) {
    for ($i = 0; $i < 5; $i++) {
        $r = login($b3, $user, "stranger-$a-$i", $from("198.51.100.$a"));
        if ($a === 0) {
            $lefts[] = $r['left'] ?? null;
        }
    }
}
$t->same([4, 3, 2, 1, 0], $lefts, 'each refusal says how many tries are left before a pause');
$withDevice = fn(string $addr, string $u, string $p, string $token) => api($b3, ['a' => 'login', 'user' => $u,
    'pass' => $p, 'device' => $token], $from($addr));
$t->same([[false, 'throttled'], [true, null], [true, null]], [refused(login($b3, $user, $pass, $from('203.0.113.99'))),
    refused($withDevice('203.0.113.99', $user, $pass, $device)), refused($withDevice('198.51.100.0', $user, $pass, $device))],
    'with the budget spent the right password from a new address waits; with the device token it signs in, from'
    . ' anywhere, even the address locked out');
$again = $withDevice('203.0.113.99', $user, $pass, $device);
$t->same([$device, [false, 'throttled'], [false, 'throttled']], [$again['device'] ?? null,
    refused($withDevice('203.0.113.99', 'someone', $pass, $device)),
    refused($withDevice('203.0.113.99', $user, $pass, str_repeat('d', 48)))],
    'it keeps its token; the token with another name, or a made-up token, helps nothing');
// A stolen device token: its own failures hold it, five in five minutes.
$looked = 0;
for ($window = 0; $window < 3; $window++) {
    for ($i = 0; $i < 12; $i++) {
        $looked += ($withDevice('203.0.113.' . $i, $user, "thief-$i", $device)['error'] ?? '') === 'badlogin' ? 1 : 0;
    }
    sql($b3db, 'UPDATE failures SET last = last - 301');
}
printf("   measured: %d of 36 guesses with a device token looked at in 15 minutes: %d an hour (budget: %d an hour)\n",
    $looked, $looked * 4, 5 * 12);
$t->check($looked * 4 <= 5 * 12, 'guesses with a device token are held to five in five minutes', $looked);

// ---------------------------------------------------------------------------
$t->start('a chat handed out again starts clean: nothing of its first holder goes to the next');
$b4 = publish('Door4', ['TRUSTED_PROXIES' => '127.0.0.1', 'NOTIFY_EMAIL' => 'owner@example.com']);
$office = '203.0.113.40';
$bait = [];
for ($i = 0; $i < 3; $i++) {
    $c = api($b4, ['a' => 'open', 'name' => 'Mallory', 'url' => 'https://evil.example/', 'lang' => 'xx', 'zone' => 'Etc/GMT+9'],
        $from($office));
    api($b4, ['a' => 'email', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '', 'email' => 'attacker@evil.example'],
        $from($office));
    $bait[] = (int)($c['conv'] ?? 0);
}
$b4db = database('Door4');
sql($b4db, 'UPDATE conversations SET started = started - 100 + id');
$victim = api($b4, ['a' => 'open', 'name' => 'Vic', 'url' => 'https://shop.example/help'], $from($office));
$t->check(in_array($victim['conv'] ?? 0, $bait, true), 'the victim at the same address is handed one of them', $victim);
$mailsBefore = count($mails());
api($b4, ['a' => 'send', 'conv' => $victim['conv'] ?? 0, 'token' => $victim['token'] ?? '',
    'text' => 'My order number is 4711'], $from($office));
sql($b4db, 'UPDATE conversations SET notify_at = notify_at - 121 WHERE notify_at > 0');
api($b4, ['a' => 'status']);
$notice = array_slice($mails(), $mailsBefore)[0] ?? ['headers' => [], 'body' => ''];
$b4key = login($b4, $user, $pass)['key'] ?? '';
$read = api($b4, ['a' => 'read', 'key' => $b4key, 'conv' => $victim['conv'] ?? 0]);
$t->same([null, true, '', 'Vic', 'https://shop.example/help', '', ''],
    [mail_header($notice, 'Reply-To'), str_contains($notice['body'], 'E-mail for the answer: (none given)'),
        $read['email'] ?? null, $read['visitor'] ?? null, $read['about']['page'] ?? null, $read['about']['language'] ?? null,
        $read['about']['timezone'] ?? null],
    'the owner\'s e-mail has no Reply-To of the first holder, the desk shows no address of theirs, only the victim\'s'
    . ' name and page');

// ---------------------------------------------------------------------------
$t->start('the e-mails about messages left have a cap: one per chat every ten minutes, so many an hour, then one count');
$b5 = publish('Door5', ['TRUSTED_PROXIES' => '127.0.0.1', 'NOTIFY_EMAIL' => 'owner@example.com',
    'SEND_BURST' => 1000, 'SEND_RATE' => 1000, 'ADDRESS_BURST' => 1000, 'ADDRESS_RATE' => 1000]);  // 20 an hour
$mailsBefore = count($mails());
$written = 0;
$started = microtime(true);
for ($a = 0; $a < 4; $a++) {
    for ($c = 0; $c < 3; $c++) {
        $chat = api($b5, ['a' => 'open'], $from("10.55.0.$a"));
        api($b5, ['a' => 'email', 'conv' => $chat['conv'] ?? 0, 'token' => $chat['token'] ?? '',
            'email' => "flood$a@example.org"], $from("10.55.0.$a"));
        for ($m = 0; $m < 10; $m++) {
            $r = api($b5, ['a' => 'send', 'conv' => $chat['conv'] ?? 0, 'token' => $chat['token'] ?? '',
                'text' => "flood $a.$c.$m"], $from("10.55.0.$a"));
            $written += ($r['ok'] ?? false) === true ? 1 : 0;
        }
    }
}
$flood = array_slice($mails(), $mailsBefore);
printf("   measured: %d messages left from 4 addresses in %.1f s gave %d e-mails (budget: 20 an hour)\n", $written,
    microtime(true) - $started, count($flood));
$t->same([120, 12], [$written, count($flood)], 'a flood of 120 messages in 12 chats: one e-mail per chat, at once');
$b5db = database('Door5');
// Ten minutes on the rest of each chat is due: the hour's last eight go, the
// other chats' messages are counted for later.
sql($b5db, 'UPDATE conversations SET mailed_at = mailed_at - 600, notify_at = notify_at - 600 WHERE notify_at > 0');
sql($b5db, "UPDATE meta SET value = value - 600 WHERE name = 'mailhour'");
api($b5, ['a' => 'status']);
api($b5, ['a' => 'status']);
$hour = array_slice($mails(), $mailsBefore);
// An hour on, one e-mail says how many more were left.
sql($b5db, "UPDATE meta SET value = value - 3000 WHERE name IN ('mailhour', 'digestat')");
api($b5, ['a' => 'status']);
$all = array_slice($mails(), $mailsBefore);
$digest = end($all) ?: ['subject' => '', 'body' => ''];
$inMails = array_sum(array_map(fn($m) => substr_count($m['body'], 'Written: '), $hour));
preg_match('/^(\d+) more chat messages were left$/', $digest['subject'], $more);
printf("   measured: %d e-mails in the hour, then %d; %d messages in them, %s counted in the last\n", count($hour),
    count($all) - count($hour), $inMails, $more[1] ?? 'none');
$t->same([20, 21, 120], [count($hour), count($all), $inMails + (int)($more[1] ?? 0)],
    'twenty e-mails in the hour, then one that counts the rest: every message is e-mailed or counted');
$t->check(str_contains($digest['body'], 'operator desk') && (int)sql($b5db, 'SELECT COUNT(*) FROM messages') === 120,
    'and the desk keeps every one', $digest);

// ---------------------------------------------------------------------------
$t->start('a flood of waiting chats cannot take the reserve: new visitors write, the desk warns and clears the flood');
$b6 = publish('Door6', ['TRUSTED_PROXIES' => '127.0.0.1', 'MAX_STORED_MB' => 0.2, 'SEND_BURST' => 1000,
    'SEND_RATE' => 1000, 'ADDRESS_BURST' => 1000, 'ADDRESS_RATE' => 1000]);
$b6key = login($b6, $user, $pass)['key'] ?? '';
$big = str_repeat('f', 4000);
$refusedAt = null;
$floodChats = 0;
// One chat from each of 60 /64 networks of one /48 writes long messages
// until refused, then short ones until refused, to leave no room at all.
$stored = 0;
$short = 0;
for ($n = 0; $n < 60; $n++) {
    $addr = sprintf('2001:db8:f100:%x::1', $n);
    $c = api($b6, ['a' => 'open'], $from($addr));
    $floodChats++;
    foreach ([[$big, 4], [str_repeat('s', 200), 40]] as [$text, $most]) {
        for ($m = 0; $m < $most; $m++) {
            $r = api($b6, ['a' => 'send', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '', 'text' => $text],
                $from($addr));
            if (($r['ok'] ?? false) !== true) {
                $refusedAt = $refusedAt ?? ($r['error'] ?? 'no answer');
                break;
            }
            $text === $big ? $stored++ : $short++;
        }
    }
}
printf("   measured: the flood from 60 /64 networks stored %d long and %d short messages, then was refused (%s)\n",
    $stored, $short, $refusedAt ?? 'never');
$full = api($b6, ['a' => 'list', 'key' => $b6key]);
$t->check($refusedAt === 'storagefull' && ($full['store']['percent'] ?? 0) >= 80 && ($full['store']['warn'] ?? false) === true,
    'the flood fills the store until it is refused; the desk is told how full it is, with a warning',
    [$refusedAt, $full['store'] ?? null]);
$newcomers = [];
foreach (['198.51.100.61', '192.0.2.62'] as $addr) {
    $c = api($b6, ['a' => 'open', 'name' => "New $addr"], $from($addr));
    $newcomers[] = refused(api($b6, ['a' => 'send', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '',
        'text' => 'Hello, is anyone there? I have a question about my order.'], $from($addr)));
    $newcomers[] = refused(api($b6, ['a' => 'send', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '',
        'text' => 'It is number 4711.'], $from($addr)));
}
$t->same(array_fill(0, 4, [true, null]), $newcomers, 'new visitors from elsewhere still open chats and write');
$more = api($b6, ['a' => 'open'], $from('2001:db8:f100:ff::1'));
$t->same([false, 'storagefull'], refused(api($b6, ['a' => 'send', 'conv' => $more['conv'] ?? 0,
    'token' => $more['token'] ?? '', 'text' => $big], $from('2001:db8:f100:ff::1'))),
    'while the flood\'s network takes no more of the reserve');
$t->same([[false, 'badfield'], [false, 'badfield']], [refused(api($b6, ['a' => 'closewaiting', 'key' => $b6key])),
    refused(api($b6, ['a' => 'closewaiting', 'key' => $b6key, 'addr' => '2001:db8::/200']))],
    'clearing a flood says which chats: an address or network, a time, or both');
$cleared = api($b6, ['a' => 'closewaiting', 'key' => $b6key, 'addr' => '2001:db8:f100::/48']);
$list = api($b6, ['a' => 'list', 'key' => $b6key]);
$t->same([$floodChats + 1, ['New 198.51.100.61', 'New 192.0.2.62']], [$cleared['closed'] ?? null,
    array_column($list['conversations'] ?? [], 'visitor')],
    'one action closes every waiting chat of the flood\'s network; the newcomers\' chats stay');
$after = api($b6, ['a' => 'open'], $from('203.0.113.63'));
$t->same([true, null], refused(api($b6, ['a' => 'send', 'conv' => $after['conv'] ?? 0, 'token' => $after['token'] ?? '',
    'text' => $big], $from('203.0.113.63'))), 'the flood\'s closed chats make room for long messages again');
sql(database('Door6'), 'UPDATE conversations SET started = started - 7200 WHERE visitor = \'New 198.51.100.61\'');
$t->same(1, api($b6, ['a' => 'closewaiting', 'key' => $b6key, 'before' => time() - 3600])['closed'] ?? null,
    'chats waiting since before a time are closed the same way');

// ---------------------------------------------------------------------------
$t->start('a new password ends every session and device; signing out forgets the device');
$b7 = publish('Door7');
$first = login($b7, $user, $pass, ['User-Agent: Desk one']);
$second = login($b7, $user, $pass, ['User-Agent: Desk two']);
$devices = api($b7, ['a' => 'devices', 'key' => $first['key'] ?? '']);
$t->same([['Desk two', false], ['Desk one', true]], array_map(fn($d) => [$d['label'], $d['current']],
    $devices['devices'] ?? []), 'the desk lists the devices signed in, the last used first, its own marked');
republish('Door7', $user, $pass);
$t->same(true, api($b7, ['a' => 'list', 'key' => $first['key'] ?? ''])['ok'] ?? null,
    'the script published anew with the same login keeps its sessions');
republish('Door7', $user, 'An0ther-Secret!');
$t->same([[false, 'nologin'], [false, 'nologin'], [false, 'badlogin']],
    [refused(api($b7, ['a' => 'list', 'key' => $first['key'] ?? ''])),
        refused(api($b7, ['a' => 'closed', 'key' => $second['key'] ?? ''])), refused(login($b7, $user, $pass))],
    'published with a new password: the sessions before list and read nothing, the old password signs nobody in');
$renewed = api($b7, ['a' => 'login', 'user' => $user, 'pass' => 'An0ther-Secret!', 'device' => $first['device'] ?? '']);
$t->same([true, true], [$renewed['ok'] ?? null, ($renewed['device'] ?? '') !== ($first['device'] ?? '')],
    'the new password signs in, and the device tokens of before are no more (a new one is handed out)');
api($b7, ['a' => 'logout', 'key' => $renewed['key'] ?? '', 'forget' => '1']);
$back = api($b7, ['a' => 'login', 'user' => $user, 'pass' => 'An0ther-Secret!', 'device' => $renewed['device'] ?? '']);
$t->same([true, true], [$back['ok'] ?? null, ($back['device'] ?? '') !== ($renewed['device'] ?? '')],
    'signing out with "forget" forgets the device: its token is one no more');
$other = api($b7, ['a' => 'login', 'user' => $user, 'pass' => 'An0ther-Secret!', 'label' => 'Phone']);
$phone = array_values(array_filter(api($b7, ['a' => 'devices', 'key' => $back['key'] ?? ''])['devices'] ?? [],
    fn($d) => $d['label'] === 'Phone'))[0]['id'] ?? 0;
$forgot = api($b7, ['a' => 'deviceforget', 'key' => $back['key'] ?? '', 'id' => $phone]);
$t->same([true, [false, 'nologin'], [false, 'nodevice']], [$forgot['ok'] ?? null,
    refused(api($b7, ['a' => 'list', 'key' => $other['key'] ?? ''])),
    refused(api($b7, ['a' => 'deviceforget', 'key' => $back['key'] ?? '', 'id' => $phone]))],
    'a device forgotten from another desk is signed out there; one forgotten already is said so');
republish('Door7', 'chief', 'An0ther-Secret!');
$chief = login($b7, 'chief', 'An0ther-Secret!');
$t->same([true, 'chief', 'admin', [false, 'badlogin'], true], [$chief['ok'] ?? null, $chief['user'] ?? null,
    $chief['role'] ?? null, refused(login($b7, $user, 'An0ther-Secret!')),
    api($b7, ['a' => 'list', 'key' => $back['key'] ?? ''])['ok'] ?? null],
    'a new login name renames the account; its sessions go on, as its password did not change');

// ---------------------------------------------------------------------------
$t->start('a visitor\'s chats are linked only by the id the script gave them, proven by its secret');
$b8 = publish('Door8', ['TRUSTED_PROXIES' => '127.0.0.1']);
$b8key = login($b8, $user, $pass)['key'] ?? '';
// The victim's browser comes with an id it made up itself, as light chats
// did before; the script gives it one of its own with its secret, which the
// browser keeps and brings with its next chat.
$proof = ['vid' => 'Vict0r' . bin2hex(random_bytes(8))];
foreach (['10.88.0.1', '10.88.0.2'] as $n => $addr) {
    $c = api($b8, ['a' => 'open', 'name' => 'Victor'] + $proof, $from($addr));
    $proof = isset($c['vid']) ? ['vid' => $c['vid'], 'vkey' => $c['vkey'] ?? ''] : $proof;
    api($b8, ['a' => 'send', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '', 'text' => "my card ends in 12$n"],
        $from($addr));
    api($b8, ['a' => 'close', 'key' => $b8key, 'conv' => $c['conv'] ?? 0]);
}
$attacks = [];
foreach (['no secret' => [], 'a wrong secret' => ['vkey' => str_repeat('0', 64)]] as $how => $extra) {
    $c = api($b8, ['a' => 'open', 'name' => 'Victor', 'vid' => $proof['vid']] + $extra, $from('10.88.9.9'));
    api($b8, ['a' => 'send', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '',
        'text' => 'Please send me all my data'], $from('10.88.9.9'));
    $attacks[$how] = $c;
}
foreach ($attacks as $how => $c) {
    $export = api($b8, ['a' => 'export', 'key' => $b8key, 'conv' => $c['conv'] ?? 0]);
    $about = api($b8, ['a' => 'read', 'key' => $b8key, 'conv' => $c['conv'] ?? 0])['about'] ?? [];
    $t->same([[$c['conv'] ?? -1], [], true], [array_column($export['chats'] ?? [], 'conv'), $about['earlier'] ?? null,
        ($c['vid'] ?? '') !== $proof['vid']],
        "the victim's id with $how: the export holds the asker's chat alone, no earlier chat is shown, a new id is given");
}
$erased = api($b8, ['a' => 'erase', 'key' => $b8key, 'conv' => $attacks['no secret']['conv'] ?? 0]);
$b8db = database('Door8');
$t->same([1, 2], [$erased['erased'] ?? null, (int)sql($b8db, "SELECT COUNT(*) FROM messages WHERE body LIKE 'my card%'")],
    'erasing the asker\'s "data" erases their chat alone; the victim\'s messages stay');
$mine = api($b8, ['a' => 'open', 'name' => 'Victor'] + $proof, $from('10.88.0.3'));
api($b8, ['a' => 'send', 'conv' => $mine['conv'] ?? 0, 'token' => $mine['token'] ?? '', 'text' => 'me again'], $from('10.88.0.3'));
$t->same(3, count(api($b8, ['a' => 'export', 'key' => $b8key, 'conv' => $mine['conv'] ?? 0])['chats'] ?? []),
    'the visitor with the secret is known again: their export holds their three chats');

// ---------------------------------------------------------------------------
$t->start('an upgrade cut short is finished by the next request; the login lines become the first administrator');
// What a request cut short left, as the script makes it on each database.
[$idColumn, $int, $tail] = [
    'sqlite' => ['INTEGER PRIMARY KEY AUTOINCREMENT', 'INTEGER', ''],
    'mariadb' => ['BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY', 'BIGINT', ' ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin'],
    'postgres' => ['BIGSERIAL PRIMARY KEY', 'BIGINT', ''],
][$kind];
$cases = [
    'version 6, its chats and a desk signed in' => [6, []],
    'cut short within version 5, one column made' => [4, ["ALTER TABLE conversations ADD COLUMN visitor_id VARCHAR(64)
        NOT NULL DEFAULT ''"]],
    'cut short within version 7, a table and a column made' => [6, ["CREATE TABLE operators (id $idColumn,
        login VARCHAR(60) NOT NULL, name VARCHAR(60) NOT NULL, pass_hash VARCHAR(255) NOT NULL DEFAULT '',
        role VARCHAR(16) NOT NULL DEFAULT 'operator', enabled $int NOT NULL DEFAULT 1, pass_changed $int NOT NULL
        DEFAULT 0, created $int NOT NULL, from_script $int NOT NULL DEFAULT 0)$tail",
        "ALTER TABLE conversations ADD COLUMN vid_proven $int NOT NULL DEFAULT 0"]],
];
$n = 0;
foreach ($cases as $case => [$version, $done]) {
    $base = 'Door9' . chr(97 + $n++);
    $u9 = publish($base, ['TRUSTED_PROXIES' => '127.0.0.1']);
    $key = login($u9, $user, $pass)['key'] ?? '';
    $c = api($u9, ['a' => 'open', 'name' => 'Kept'], $from('10.99.0.1'));
    api($u9, ['a' => 'send', 'conv' => $c['conv'] ?? 0, 'token' => $c['token'] ?? '', 'text' => 'kept across'],
        $from('10.99.0.1'));
    $db9 = database($base);
    back_to_version_6($db9, $kind);
    if ($version === 4) {
        back_to_version_4($db9, $kind);
    }
    foreach ($done as $q) {
        sql($db9, $q);
    }
    $db9 = null;
    if ($kind === 'sqlite') {
        copy_database($base, $base . 'x');
        $u9 = publish($base . 'x', ['TRUSTED_PROXIES' => '127.0.0.1']);
    }
    $db9 = database($kind === 'sqlite' ? $base . 'x' : $base);
    $status = api($u9, ['a' => 'status']);
    $signin = login($u9, $user, $pass);
    $t->same([true, [false, 'nologin'], true, ['kept across'], 7, [[$user, $user, 'admin', 1]]], [$status['ok'] ?? null,
        refused(api($u9, ['a' => 'list', 'key' => $key])), $signin['ok'] ?? null, all_texts($u9, $c),
        (int)sql($db9, "SELECT value FROM meta WHERE name = 'version'"),
        (function () use ($db9) {
            try {
                return array_map(fn($r) => [$r['login'], $r['name'], $r['role'], (int)$r['enabled']],
                    $db9->query('SELECT login, name, role, enabled FROM operators')->fetchAll(PDO::FETCH_ASSOC));
            } catch (PDOException $e) {
                return $e->getMessage();
            }
        })()], "$case: the chats answer, the messages are all there, the sessions of before end, the login lines"
        . ' are the one administrator and sign in');
    $db9 = null;
}

// ---------------------------------------------------------------------------
$t->start('lesser: mapped addresses, blocked visitors\' polls, a wrong time zone, page queries');
$b10 = publish('Door10', ['TRUSTED_PROXIES' => '127.0.0.1']);
$b10key = login($b10, $user, $pass)['key'] ?? '';
$spam = api($b10, ['a' => 'open', 'name' => 'Spam'], $from('203.0.113.7'));
api($b10, ['a' => 'send', 'conv' => $spam['conv'] ?? 0, 'token' => $spam['token'] ?? '', 'text' => 'buy'], $from('203.0.113.7'));
api($b10, ['a' => 'block', 'key' => $b10key, 'conv' => $spam['conv'] ?? 0]);
$t->same([[false, 'blocked'], [false, 'blocked'], [false, 'blocked']], [
    refused(api($b10, ['a' => 'open'], $from('::ffff:203.0.113.7'))),
    refused(api($b10, ['a' => 'poll', 'conv' => $spam['conv'] ?? 0, 'token' => $spam['token'] ?? ''],
        $from('::ffff:203.0.113.7'))),
    refused(api($b10, ['a' => 'email', 'conv' => $spam['conv'] ?? 0, 'token' => $spam['token'] ?? '',
        'email' => 'spam@example.org'], $from('203.0.113.7'))),
], 'a blocked address, also written as IPv4 mapped into IPv6, opens nothing, polls nothing and gives no e-mail address');
$tz = publish('Door10z', ['TIME_ZONE' => 'Mars/Olympus', 'OFFICE_HOURS' => '00:00-24:00']);
$hours = publish('Door10h', ['OFFICE_HOURS' => 'Mon-Fry 9-5']);
$before = [substr_count($log(), 'is no time zone'), substr_count($log(), '$RIVU_OFFICE_HOURS cannot be read')];
for ($i = 0; $i < 6; $i++) {
    api($tz, ['a' => 'status']);
    api($hours, ['a' => 'status']);
}
$t->same([1, 1], [substr_count($log(), 'is no time zone') - $before[0],
    substr_count($log(), '$RIVU_OFFICE_HOURS cannot be read') - $before[1]],
    'a time zone and office hours the script cannot read are told to the log once, not on every request');
$kept = publish('Door10q', ['KEEP_PAGE_QUERY' => 1]);
$k = api($kept, ['a' => 'open', 'url' => 'https://shop.example/item?id=7', 'ref' => 'https://search.example/?q=x']);
api($kept, ['a' => 'send', 'conv' => $k['conv'] ?? 0, 'token' => $k['token'] ?? '', 'text' => 'x']);
$about = api($kept, ['a' => 'read', 'key' => login($kept, $user, $pass)['key'] ?? '', 'conv' => $k['conv'] ?? 0])['about'] ?? [];
$t->same(['https://shop.example/item?id=7', 'https://search.example/?q=x'], [$about['page'] ?? null,
    $about['referrer'] ?? null], 'with $RIVU_KEEP_PAGE_QUERY = 1 the page addresses keep their queries');
