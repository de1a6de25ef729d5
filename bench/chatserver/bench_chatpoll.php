<?php
// Benchmark: how long a visitor's poll takes when the chat server holds 10
// stored messages and when it holds 10,000. Both sites run the same published
// script behind the same PHP web server, measured in alternating rounds of
// the same run; the figure is the ratio of the two medians (goal: at most 2).
//
//   php bench_chatpoll.php PATH/TO/chat.php [POLLS]
//
// With RIVU_BENCH_QUICK=1 it runs once on small sizes and asserts no figure:
// the test command uses that to prove the benchmark still works.

require __DIR__ . '/../../tests/php/testlib.php';

$template = @file_get_contents($argv[1] ?? '');
if ($template === false) {
    fwrite(STDERR, "usage: php bench_chatpoll.php PATH/TO/chat.php [POLLS]\n");
    exit(2);
}
$quick = getenv('RIVU_BENCH_QUICK') === '1';
$polls = $quick ? 5 : max(50, (int)($argv[2] ?? 400));

$site = new Site(1);
$sizes = ['small' => 10, 'large' => $quick ? 300 : 10000];
$targets = [];
foreach ($sizes as $name => $count) {
    mkdir($site->dir . "/$name");
    file_put_contents($site->dir . "/$name/B.php", publish_script($template, 'op', 'pw'));
    $url = $site->url("$name/B.php");
    // The script creates its database on first use; the stored messages are
    // then put straight into it. The visitor's conversation holds the first 10;
    // the rest, written while it goes on, belong to 100 other conversations,
    // so that a poll which looked at every newer message would show it.
    $open = api($url, ['a' => 'open', 'name' => 'bench']);
    // The script keeps its database under a random name in its data folder.
    $files = glob($site->dir . "/$name/rivuvivo_data/B_*.sqlite");
    if (count($files) !== 1) {
        fwrite(STDERR, "the $name site's database was not found in its data folder\n");
        exit(1);
    }
    $db = new PDO('sqlite:' . $files[0]);
    $db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
    $db->exec('BEGIN');
    $now = time();
    $conv = $db->prepare('INSERT INTO conversations (token, visitor, state, started, last_activity) VALUES (?, ?, ?, ?, ?)');
    $msg = $db->prepare('INSERT INTO messages (conv, sender, body, sent) VALUES (?, ?, ?, ?)');
    for ($i = 0; $i < 10; $i++) {
        $msg->execute([$open['conv'], $i % 2 ? 'operator' : 'visitor', "message $i of the visitor's conversation", $now]);
    }
    $others = [];
    for ($c = 0; $c < 100 && $count > 10; $c++) {
        $conv->execute([bin2hex(random_bytes(16)), "visitor $c", 'open', $now, $now]);
        $others[] = (int)$db->lastInsertId();
    }
    for ($i = 10; $i < $count; $i++) {
        $id = $others[$i % count($others)];
        $msg->execute([$id, $i % 2 ? 'operator' : 'visitor', "message $i in conversation $id, with some words in it", $now]);
    }
    $db->exec('COMMIT');
    $stored = (int)$db->query('SELECT COUNT(*) FROM messages')->fetchColumn();
    // The visitor has seen all but its conversation's last two messages.
    $seen = (int)$db->query('SELECT id FROM messages WHERE conv = ' . (int)$open['conv'] . ' ORDER BY id DESC LIMIT 1 OFFSET 2')->fetchColumn();
    // An operator is present, as on a working site.
    $login = api($url, ['a' => 'login', 'user' => 'op', 'pass' => 'pw']);
    $db = null;
    $targets[$name] = ['url' => $url, 'fields' => ['a' => 'poll', 'conv' => $open['conv'], 'token' => $open['token'],
        'since' => $seen], 'stored' => $stored, 'times' => []];
    // Warm up, and make sure the poll answers what it should.
    $r = api($url, $targets[$name]['fields']);
    if (($r['ok'] ?? false) !== true || count($r['messages']) !== 2 || ($login['ok'] ?? false) !== true) {
        fwrite(STDERR, "the $name site does not answer polls as expected\n");
        exit(1);
    }
}

for ($round = 0; $round < $polls; $round++) {
    // Alternate which site goes first, so neither always meets a warmer server.
    $order = $round % 2 ? ['large', 'small'] : ['small', 'large'];
    foreach ($order as $name) {
        $t = &$targets[$name];
        $start = hrtime(true);
        http_call($t['url'], $t['fields']);
        $t['times'][] = (hrtime(true) - $start) / 1e6;
    }
    unset($t);
}
$site->stop();

function median(array $v): float
{
    sort($v);
    $n = count($v);
    return $n % 2 ? $v[intdiv($n, 2)] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2;
}

$small = median($targets['small']['times']);
$large = median($targets['large']['times']);
printf("visitor poll, %d stored messages:     median %.3f ms over %d polls\n", $targets['small']['stored'], $small, $polls);
printf("visitor poll, %d stored messages:  median %.3f ms over %d polls\n", $targets['large']['stored'], $large, $polls);
printf("ratio %.2f (goal: at most 2.00)\n", $large / $small);
exit($quick || $large / $small <= 2.0 ? 0 : 1);
