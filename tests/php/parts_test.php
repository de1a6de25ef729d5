<?php
// Tests of single sources of the chat server script (resources/program/php/src/),
// without a web server: each group runs in a PHP process of its own that loads
// only the settings, the source under test and what that source really needs,
// so a source that leans on another unsaid, or acts when it is loaded, fails
// here too.
//
//   php parts_test.php            every group
//   php parts_test.php GROUP      one group: office_hours, addresses, origins, limits, email

require __DIR__ . '/testlib.php';

const SOURCES = __DIR__ . '/../../resources/program/php/src/';

// The sources each group loads, after the settings.
const GROUPS = [
    'office_hours' => ['request.php', 'office_hours.php'],
    'addresses' => ['request.php', 'addresses.php'],
    'origins' => ['request.php', 'origin.php'],
    // The login budget is counted in a real SQLite database (in memory),
    // through the database layer and its tables.
    'limits' => ['request.php', 'db.php', 'db_sqlite.php', 'schema.php', 'accounts.php', 'sessions.php'],
    // The addresses a visitor may give for the answer.
    'email' => ['request.php', 'email.php'],
];

$group = $argv[1] ?? '';
if ($group === '') {
    $failed = [];
    foreach (array_keys(GROUPS) as $name) {
        passthru(escapeshellarg(PHP_BINARY) . ' ' . escapeshellarg(__FILE__) . ' ' . $name, $rc);
        if ($rc !== 0) {
            $failed[] = $name;
        }
    }
    echo $failed === [] ? "every group passed\n" : 'failed: ' . implode(', ', $failed) . "\n";
    exit($failed === [] ? 0 : 1);
}
if (!isset(GROUPS[$group])) {
    fwrite(STDERR, "no group $group; the groups: " . implode(', ', array_keys(GROUPS)) . "\n");
    exit(2);
}

// The settings make globals of the script's own, as at its top.
ob_start();
require SOURCES . 'settings.php';
foreach (GROUPS[$group] as $source) {
    require SOURCES . $source;
}
$printed = ob_get_clean();

$t = new Tally();
echo "== $group\n";
$t->start('the sources load without acting');
$t->same('', $printed, 'loading them printed nothing');

// A setting as the top of the script would have it.
function set_setting(string $name, $value): void
{
    $GLOBALS['RIVU_' . $name] = $value;
}

// ---------------------------------------------------------------------------
function test_office_hours(Tally $t): void
{
    $log = tempnam(sys_get_temp_dir(), 'rivu-parts-log');
    ini_set('error_log', $log);

    $t->start('the office hours\' grammar');
    foreach ([
        'always' => ['always', null],
        'empty' => ['', null],
        'never' => ['never', []],
        'days and hours, two spans' => ['Mon-Fri 09:00-17:00, Sat 10:00-13:00', [[1, 5, 540, 1020], [6, 6, 600, 780]]],
        'a day written out' => ['Monday 9:00-12:30', [[1, 1, 540, 750]]],
        'no day: every day' => ['08:00-20:00', [[1, 7, 480, 1200]]],
        'days running past Sunday' => ['Fri-Mon 10:00-12:00', [[5, 1, 600, 720]]],
        'hours running past midnight' => ['Fri 22:00-06:00', [[5, 5, 1320, 360]]],
        'the whole day' => ['00:00-24:00', [[1, 7, 0, 1440]]],
        'any case, blanks around the dash' => ['  SUN - tue 9:05 - 17:45 ', [[7, 2, 545, 1065]]],
    ] as $case => [$setting, $spans]) {
        $t->same($spans, rivu_office_spans_of($setting), "read: $case");
    }
    foreach ([
        'hours without minutes' => ['Mon 9-17', 'mon 9-17'],
        'a minute past 59' => ['Mon 09:60-10:00', 'mon 09:60-10:00'],
        'past 24:00' => ['Mon 09:00-24:01', 'mon 09:00-24:01'],
        'no such day' => ['Someday 09:00-10:00', 'someday 09:00-10:00'],
        'a span left empty' => ['Mon 09:00-10:00,', ''],
    ] as $case => [$setting, $told]) {
        file_put_contents($log, '');
        $t->same(null, rivu_office_spans_of($setting), "unreadable, taken as always: $case");
        $t->check(str_contains((string)file_get_contents($log), "\$RIVU_OFFICE_HOURS cannot be read at \"$told\""),
            "the server's log says where: $case", file_get_contents($log));
    }

    $t->start('open at a time in a time zone');
    $at = fn(string $local, string $zone) => (new DateTimeImmutable($local, new DateTimeZone($zone)))->getTimestamp();
    foreach ([
        // hours, zone, the local time (2024-03-04 is a Monday), open
        ['Mon-Fri 09:00-17:00', 'Europe/Berlin', '2024-03-04 09:00', true],
        ['Mon-Fri 09:00-17:00', 'Europe/Berlin', '2024-03-04 08:59', false],
        ['Mon-Fri 09:00-17:00', 'Europe/Berlin', '2024-03-08 16:59', true],
        ['Mon-Fri 09:00-17:00', 'Europe/Berlin', '2024-03-08 17:00', false],
        ['Mon-Fri 09:00-17:00', 'Europe/Berlin', '2024-03-09 12:00', false],
        ['Mon-Fri 09:00-17:00, Sat 10:00-13:00', 'Europe/Berlin', '2024-03-09 12:00', true],
        ['Fri 22:00-06:00', 'Asia/Tokyo', '2024-03-08 23:00', true],
        ['Fri 22:00-06:00', 'Asia/Tokyo', '2024-03-09 05:59', true],
        ['Fri 22:00-06:00', 'Asia/Tokyo', '2024-03-09 06:00', false],
        ['Fri 22:00-06:00', 'Asia/Tokyo', '2024-03-08 21:59', false],
        ['Fri 22:00-06:00', 'Asia/Tokyo', '2024-03-08 05:00', false],
        ['Fri 22:00-06:00', 'Asia/Tokyo', '2024-03-10 05:00', false],
        ['Sun 22:00-02:00', 'UTC', '2024-03-04 01:00', true],
        ['Fri-Mon 10:00-12:00', 'America/New_York', '2024-03-10 11:00', true],
        ['Fri-Mon 10:00-12:00', 'America/New_York', '2024-03-04 11:00', true],
        ['Fri-Mon 10:00-12:00', 'America/New_York', '2024-03-05 11:00', false],
        ['00:00-24:00', 'UTC', '2024-03-10 23:59', true],
        ['never', 'UTC', '2024-03-04 12:00', false],
        // The day the clocks go forward: 02:00 becomes 03:00.
        ['Sun 01:00-04:00', 'Europe/Berlin', '2024-03-31 03:30', true],
    ] as [$hours, $zone, $local, $open]) {
        $t->same($open, rivu_office_open_at(rivu_office_spans_of($hours), $at($local, $zone), new DateTimeZone($zone)),
            "$hours, $local in $zone: " . ($open ? 'open' : 'closed'));
    }
    // One moment: evening in Berlin, afternoon in New York.
    $moment = $at('2024-03-04 20:00', 'UTC');
    $spans = rivu_office_spans_of('Mon-Fri 09:00-17:00');
    $t->same([false, true], [rivu_office_open_at($spans, $moment, new DateTimeZone('Europe/Berlin')),
        rivu_office_open_at($spans, $moment, new DateTimeZone('America/New_York'))],
        'the same moment is outside the hours in Berlin and within them in New York');

    $t->start('the hours and time zone set at the top of the script');
    set_setting('OFFICE_HOURS', 'Mon-Fri 09:00-17:00');
    set_setting('TIME_ZONE', 'America/New_York');
    $t->same([true, false], [rivu_office_open($moment), rivu_office_open($at('2024-03-04 23:00', 'UTC'))],
        'rivu_office_open goes by the set hours in the set zone');
    set_setting('TIME_ZONE', 'Mars/Olympus');
    file_put_contents($log, '');
    $t->same(date_default_timezone_get(), rivu_time_zone()->getName(), 'a zone that is none falls back to the server\'s');
    $t->check(str_contains((string)file_get_contents($log), "\$RIVU_TIME_ZONE = 'Mars/Olympus' is no time zone"),
        'and the server\'s log says so', file_get_contents($log));
    unlink($log);
}

// ---------------------------------------------------------------------------
function test_addresses(Tally $t): void
{
    $t->start('networks');
    foreach ([
        ['192.0.2.7', '192.0.2.0/24', true],
        ['192.0.3.7', '192.0.2.0/24', false],
        ['192.0.2.7', '192.0.2.7', true],
        ['192.0.2.8', '192.0.2.7', false],
        ['10.200.3.4', '10.0.0.0/8', true],
        ['198.51.100.1', '0.0.0.0/0', true],
        ['192.0.2.130', '192.0.2.128/25', true],
        ['192.0.2.127', '192.0.2.128/25', false],
        ['172.31.255.255', '172.16.0.0/12', true],
        ['172.32.0.1', '172.16.0.0/12', false],
        ['2001:db8:77::1', '2001:db8::/32', true],
        ['2001:db9::1', '2001:db8::/32', false],
        ['2001:db8::1', '2001:db8::1', true],
        ['2001:db8::3', '2001:db8::2/127', true],
        ['2001:db8::4', '2001:db8::2/127', false],
        ['::ffff:192.0.2.1', '192.0.2.0/24', false],
        ['192.0.2.1', '::ffff:192.0.2.0/120', false],
        ['not an address', '10.0.0.0/8', false],
        ['10.0.0.1', 'no network/8', false],
    ] as [$addr, $net, $in]) {
        $t->same($in, rivu_in_network($addr, $net), "$addr " . ($in ? 'is' : 'is not') . " in $net");
    }

    $t->start('the caller\'s address: proxies believed only when trusted, IPv6 by its /64');
    foreach ([
        'a caller without proxies' => ['203.0.113.5', null, '', '203.0.113.5'],
        'a forwarded address from an untrusted caller' => ['203.0.113.5', '198.51.100.1', '', '203.0.113.5'],
        'a trusted proxy' => ['127.0.0.1', '198.51.100.1', '127.0.0.1', '198.51.100.1'],
        'a caller outside the trusted networks' => ['203.0.113.5', '198.51.100.1', '10.0.0.0/8', '203.0.113.5'],
        'a chain of trusted proxies' => ['10.0.0.2', '198.51.100.1, 10.0.0.3', '10.0.0.0/8, 192.0.2.1', '198.51.100.1'],
        'an address the visitor forged before the proxy' => ['10.0.0.2', '203.0.113.9, 198.51.100.1', '10.0.0.0/8',
            '198.51.100.1'],
        'a hop that is no address stops the walk' => ['10.0.0.2', '198.51.100.1, unknown', '10.0.0.0/8', '10.0.0.2'],
        'every hop a trusted proxy' => ['10.0.0.2', '10.0.0.3, 10.0.0.4', '10.0.0.0/8', '10.0.0.3'],
        'IPv6: the /64 network' => ['2001:db8:1:2:3:4:5:6', null, '', '20010db800010002::/64'],
        'IPv6: another address of that /64' => ['2001:db8:1:2::ffff', null, '', '20010db800010002::/64'],
        'IPv6: the next /64' => ['2001:db8:1:3::1', null, '', '20010db800010003::/64'],
        'IPv6 forwarded by an IPv6 proxy' => ['::1', '2001:db8::7', '::1', '20010db800000000::/64'],
        'IPv4 mapped into IPv6 is the IPv4 address' => ['::ffff:192.0.2.1', null, '', '192.0.2.1'],
        'IPv4 mapped into IPv6, forwarded' => ['127.0.0.1', '::ffff:203.0.113.7', '127.0.0.1', '203.0.113.7'],
        'no address at all' => [null, null, '', 'unknown'],
    ] as $case => [$remote, $forwarded, $proxies, $expected]) {
        $_SERVER = array_filter(['REMOTE_ADDR' => $remote, 'HTTP_X_FORWARDED_FOR' => $forwarded], 'is_string');
        set_setting('TRUSTED_PROXIES', $proxies);
        $t->same($expected, rivu_client_address(), $case);
    }

    $t->start('networks the operator types, and the addresses kept in them');
    foreach ([
        // address kept, network typed => whether it is in it
        ['203.0.113.7', '203.0.113.7', true],
        ['203.0.113.7', '203.0.113.0/24', true],
        ['203.0.114.7', '203.0.113.0/24', false],
        ['203.0.113.7', '::ffff:203.0.113.0/120', true],
        ['20010db800010002::/64', '2001:db8:1::/48', true],
        ['20010db800020002::/64', '2001:db8:1::/48', false],
        ['20010db800010002::/64', '2001:db8:1:2::99', true],
        ['20010db800010003::/64', '2001:db8:1:2::99', false],
        ['20010db800010002::/64', '203.0.113.0/24', false],
        ['203.0.113.7', '203.0.113.0/33', false],
        ['203.0.113.7', 'shop.example', false],
    ] as [$key, $net, $in]) {
        $t->same($in, rivu_key_in_network($key, $net), "$key " . ($in ? 'is' : 'is not') . " in $net");
    }
    $t->same(['203.0.113.0/24', '2001:db8:1::/48', 'unknown'], [rivu_network_of('203.0.113.7'),
        rivu_network_of('20010db800010002::/64'), rivu_network_of('unknown')],
        'the network one owner is likely to hold whole: a /24, a /48');

    $t->start('an address typed into the history\'s search');
    $t->same(['20010db800010002::/64', '198.51', 'shop.example'],
        [rivu_address_key('2001:db8:1:2::9'), rivu_address_key('198.51'), rivu_address_key('shop.example')],
        'an IPv6 address is looked for by its /64 network, anything else as typed');
}

// ---------------------------------------------------------------------------
function test_origins(Tally $t): void
{
    $t->start('a page of the script\'s own site, its port from the Host header or the port the request came in on');
    foreach ([
        // the Host header as the script gets it, the port the server took the request on, the page's origin
        'the port in the Host header' => ['chat.example:8080', '8080', 'http://chat.example:8080', true],
        'another port than the Host header\'s' => ['chat.example:8080', '8080', 'http://chat.example:8081', false],
        'a default port left out of both' => ['chat.example', '443', 'https://chat.example', true],
        'a default port named in the Host header' => ['chat.example:443', '443', 'https://chat.example', true],
        'http and https stand for each other' => ['chat.example', '80', 'https://chat.example', true],
        // nginx's $host, as Debian's fastcgi_params passes it, has no port
        'a Host without its port: the port the request came in on' => ['127.0.0.1', '18550', 'http://127.0.0.1:18550', true],
        'a Host without its port: another port' => ['127.0.0.1', '18550', 'http://127.0.0.1:18551', false],
        'a Host without its port behind a proxy on the default port' => ['chat.example', '8080', 'https://chat.example',
            true],
        'a Host without its port and no server port' => ['chat.example', null, 'http://chat.example:8080', false],
        'another host on the same port' => ['127.0.0.1', '18550', 'http://localhost:18550', false],
        'a host that only begins like it' => ['chat.example', '80', 'http://chat.example.evil', false],
        'IPv6 with a port' => ['[::1]:8080', '8080', 'http://[::1]:8080', true],
        'IPv6 without a port' => ['[::1]', '8080', 'http://[::1]:8080', true],
        'no Host header' => [null, '80', 'http://chat.example', false],
        'an origin that cannot be read' => ['chat.example', '80', 'http:///', false],
    ] as $case => [$host, $port, $origin, $same]) {
        $_SERVER = array_filter(['HTTP_HOST' => $host, 'SERVER_PORT' => $port], 'is_string');
        set_setting('ALLOWED_ORIGINS', '');
        $t->same($same, rivu_site_origin($origin), $case);
    }
    $_SERVER = ['HTTP_HOST' => 'chat.example', 'SERVER_PORT' => '80'];
    set_setting('ALLOWED_ORIGINS', 'https://www.shop.example, http://127.0.0.1:9000/');
    $t->same([true, true, false], [rivu_site_origin('https://www.shop.example'), rivu_site_origin('http://127.0.0.1:9000'),
        rivu_site_origin('https://shop.example')], 'the origins set at the top of the script, as written');
}

// ---------------------------------------------------------------------------
function test_limits(Tally $t): void
{
    $t->start('the token bucket');
    foreach ([
        // tokens left, when, rate a second, burst, now => allowed, tokens left, seconds to wait
        'a full bucket gives one' => [[8, 100, 0.5, 8, 100], [true, 7.0, 0]],
        'refilled up to the burst, no further' => [[0, 0, 0.5, 8, 1000], [true, 7.0, 0]],
        'empty: the wait until the next token' => [[0.2, 100, 0.5, 8, 100], [false, 0.2, 2]],
        'half a token refilled is not one' => [[0, 100, 0.5, 8, 101], [false, 0.5, 1]],
        'a whole token refilled' => [[0, 100, 0.5, 8, 102], [true, 0.0, 0]],
        'a clock gone back refills nothing' => [[0.5, 200, 0.5, 8, 100], [false, 0.5, 1]],
        'no rate: a wait that ends' => [[0, 0, 0, 8, 1e9], [false, 0.0, 1000000]],
        'a fast rate waits a second at least' => [[0, 100, 4, 1, 100.125], [false, 0.5, 1]],
    ] as $case => [$given, $expected]) {
        $t->same($expected, rivu_take_token(...array_map('floatval', $given)), $case);
    }
    // A chat's sends with the script's own settings: the burst at once, then
    // one every two seconds. A send refused keeps nothing, as in the store.
    [$tokens, $at, $answers] = [(float)$GLOBALS['RIVU_SEND_BURST'], 0.0, []];
    foreach ([0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 3.9, 4] as $now) {
        [$ok, $left, $wait] = rivu_take_token($tokens, $at, (float)$GLOBALS['RIVU_SEND_RATE'],
            (float)$GLOBALS['RIVU_SEND_BURST'], (float)$now);
        if ($ok) {
            [$tokens, $at] = [$left, (float)$now];
        }
        $answers[] = $ok ? 'ok' : "wait $wait";
    }
    $t->same(['ok', 'ok', 'ok', 'ok', 'ok', 'ok', 'ok', 'ok', 'wait 2', 'wait 1', 'ok', 'wait 2', 'wait 1', 'ok'],
        $answers, 'eight sends at once, then one every two seconds');

    $t->start('the login lock-out and the budget of all addresses');
    set_setting('MAX_LOGIN_FAILURES', 10);
    $db = new RivuSqliteDb(new PDO('sqlite::memory:', null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]));
    $db->bringUpToDate();
    $t0 = 1700000000;
    $waits = fn(array $tries) => array_map(fn($try) => rivu_count_login($db, $try[0], $t0 + $try[1], $try[2] ?? false),
        $tries);
    $t->same([0, 0, 0, 0, 0, 300, 180, 1, 0], $waits([['192.0.2.1', 0], ['192.0.2.1', 0], ['192.0.2.1', 0],
        ['192.0.2.1', 0], ['192.0.2.1', 0], ['192.0.2.1', 0], ['192.0.2.1', 120], ['192.0.2.1', 299],
        ['192.0.2.1', 300]]), 'one address: five tries, then the rest of five minutes from its last, then again');
    $db->run('DELETE FROM failures');
    $tries = [];
    for ($i = 1; $i <= 10; $i++) {
        $tries[] = ["198.51.100.$i", 10];
    }
    $t->same(array_fill(0, 10, 0), $waits($tries), 'ten addresses try once each within the budget');
    $t->same([300, 0, 100, 1, 0], $waits([['203.0.113.1', 10], ['203.0.113.2', 200, true], ['203.0.113.3', 210],
        ['203.0.113.5', 309], ['203.0.113.4', 310]]), 'past the budget everybody waits for the five minutes from its'
        . ' first failure (a second at least), an operator signed in does not; then the budget is new');
    $t->same([0, 0, 0, 0, 0, 300], $waits(array_fill(0, 6, ['203.0.113.9', 400, true])),
        'an operator signed in is still held by the failures of its own address');
}

// ---------------------------------------------------------------------------
function test_email(Tally $t): void
{
    $t->start('the addresses a visitor may give: plain ones only');
    foreach ([
        'zoe@example.org' => true,
        'o.brien+chat@mail.example.co.uk' => true,
        "o'brien@example.ie" => true,
        'x?bcc=attacker%40evil.example&body=hi@example.com' => false,
        'zoe%40evil.example@example.org' => false,
        'zoe@example.org?cc=evil@x.example' => false,
        'zoe@example.org&body=x' => false,
        'a=b@example.org' => false,
        'zoe@example' => false,
        'zoe@-example.org' => false,
        'zo e@example.org' => false,
        "zoe@example.org\n" => false,
        'Zoe <zoe@example.org>' => false,
        'zoe@exa_mple.org' => false,
        str_repeat('a', 65) . '@example.org' => false,
    ] as $address => $plain) {
        $t->same($plain, rivu_plausible_email((string)$address), var_export((string)$address, true)
            . ($plain ? ' is taken' : ' is refused'));
    }
}

('test_' . $group)($t);
exit($t->finish());
