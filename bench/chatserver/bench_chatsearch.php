<?php
// Benchmark: how long the operator's search of the history takes when the
// chat server keeps 100,000 messages (5,000 closed chats of 20), on each
// database the script runs on with its own text search: SQLite (FTS5),
// MariaDB (FULLTEXT) and PostgreSQL (tsvector), the two servers started for
// the run on 127.0.0.1. Each search goes to the published script over HTTP as
// the desk sends it: by a rare word, a common word, two words, a word and a
// name, an address, and a span of days. The figure is the slowest search's
// median (goal: at most 100 ms); beside it the median of the script's
// cheapest operator request in the same run, as the floor. SQLite without
// FTS5 (the script then searches the texts) is measured too, for comparison.
//
//   php bench_chatsearch.php PATH/TO/chat.php [MESSAGES] [ROUNDS]
//
// With RIVU_BENCH_QUICK=1 it runs once on a small store and asserts no
// figure: the test command uses that to prove the benchmark still works.

require __DIR__ . '/../../tests/php/testlib.php';
require __DIR__ . '/../../tests/php/dbserver.php';

$template = @file_get_contents($argv[1] ?? '');
if ($template === false) {
    fwrite(STDERR, "usage: php bench_chatsearch.php PATH/TO/chat.php [MESSAGES] [ROUNDS]\n");
    exit(2);
}
$quick = getenv('RIVU_BENCH_QUICK') === '1';
$messages = $quick ? 2000 : max(1000, (int)($argv[2] ?? 100000));
$rounds = $quick ? 1 : max(3, (int)($argv[3] ?? 15));
const PER_CHAT = 20;
const GOAL_MS = 100.0;

// The same store on every database: chats of PER_CHAT messages, words drawn
// from a vocabulary of made-up words and common ones, so some words are in
// most chats and "quagga" in ten of them.
function store_rows(int $messages): array
{
    mt_srand(20240501);
    $syllables = ['ka', 'lo', 'mi', 'ne', 'ru', 'sa', 'ti', 'vo', 'ze', 'pa', 'do', 'fi', 'gu', 'he', 'ja', 'ko'];
    $vocabulary = ['order', 'parcel', 'delivery', 'invoice', 'refund', 'thanks', 'hello', 'please', 'shoes', 'size',
        'colour', 'store', 'price', 'the', 'is', 'my', 'when', 'where', 'can', 'you'];
    for ($i = 0; count($vocabulary) < 3000; $i++) {
        $word = '';
        for ($n = mt_rand(2, 4); $n > 0; $n--) {
            $word .= $syllables[mt_rand(0, count($syllables) - 1)];
        }
        $vocabulary[] = $word;
    }
    $vocabulary = array_values(array_unique($vocabulary));
    $chats = intdiv($messages, PER_CHAT);
    $now = time();
    $rows = [];
    for ($c = 0; $c < $chats; $c++) {
        $started = $now - 25 * 86400 + intdiv($c * 25 * 86400, $chats);
        $texts = [];
        for ($m = 0; $m < PER_CHAT; $m++) {
            $words = [];
            for ($n = mt_rand(5, 15); $n > 0; $n--) {
                // Common words first in the vocabulary come up far more often.
                $words[] = $vocabulary[(int)(count($vocabulary) * (mt_rand() / mt_getrandmax()) ** 3)];
            }
            if ($m === 3 && $c % intdiv($chats, 10) === 0) {
                $words[] = 'quagga';
            }
            $texts[] = ucfirst(implode(' ', $words)) . '.';
        }
        $rows[] = ['visitor' => 'visitor ' . $c, 'addr' => '10.' . ($c % 200) . '.' . intdiv($c, 200) % 250 . '.7',
            'started' => $started, 'texts' => $texts];
    }
    return $rows;
}

// Puts the store straight into a published script's database, as the
// script itself would have kept it.
function fill(PDO $db, array $rows): void
{
    $kind = $db->getAttribute(PDO::ATTR_DRIVER_NAME);
    $db->beginTransaction();
    $conv = $db->prepare("INSERT INTO conversations (token, visitor, state, started, last_activity, addr, msgs, bytes,
        visitor_id, page_url, page_title) VALUES (?, ?, 'closed', ?, ?, ?, ?, ?, ?, ?, ?)" . ($kind === 'pgsql' ? ' RETURNING id' : ''));
    foreach ($rows as $n => $r) {
        $bytes = array_sum(array_map('strlen', $r['texts'])) + 100 * count($r['texts']);
        $conv->execute([bin2hex(random_bytes(16)), $r['visitor'], $r['started'], $r['started'] + 600, $r['addr'],
            count($r['texts']), $bytes, 'bench-visitor-' . $n, 'https://shop.example/page' . ($n % 50), 'Page ' . ($n % 50)]);
        $id = $kind === 'pgsql' ? (int)$conv->fetchColumn() : (int)$db->lastInsertId();
        $conv->closeCursor();
        $values = [];
        $args = [];
        foreach ($r['texts'] as $m => $text) {
            $values[] = '(?, ?, ?, ?)';
            array_push($args, $id, $m % 2 ? 'operator' : 'visitor', $text, $r['started'] + 30 * $m);
        }
        $db->prepare('INSERT INTO messages (conv, sender, body, sent) VALUES ' . implode(', ', $values))->execute($args);
    }
    $db->exec('UPDATE conversations SET last_msg = (SELECT MAX(m.id) FROM messages m WHERE m.conv = conversations.id)');
    $db->exec("UPDATE meta SET value = (SELECT SUM(bytes) FROM conversations) WHERE name = 'bytes'");
    $db->commit();
    if ($kind === 'pgsql') {
        $db->exec('ANALYZE');  // as the server's autovacuum does by itself
    } elseif ($kind === 'sqlite') {
        $db->exec('PRAGMA optimize');
    }
}

function median(array $v): float
{
    sort($v);
    $n = count($v);
    return $n % 2 ? $v[intdiv($n, 2)] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2;
}

// Each search, and the floor, asked in rounds; the medians in milliseconds
// and the number of chats each search found.
function measure(string $url, string $key, array $searches, int $rounds): array
{
    $times = [];
    $found = [];
    $asks = ['floor' => ['a' => 'canned']] + array_map(fn($f) => ['a' => 'search'] + $f, $searches);
    for ($round = 0; $round < $rounds + 1; $round++) {
        foreach ($asks as $name => $fields) {
            $start = hrtime(true);
            [$r] = http_call($url, $fields + ['key' => $key]);
            $ms = (hrtime(true) - $start) / 1e6;
            if (($r['ok'] ?? false) !== true) {
                fwrite(STDERR, "the search \"$name\" failed: " . json_encode($r) . "\n");
                exit(1);
            }
            $found[$name] = $r['total'] ?? null;
            if ($round > 0) {  // the first round warms up
                $times[$name][] = $ms;
            }
        }
    }
    return [array_map('median', $times), $found];
}

$rows = store_rows($messages);
$now = time();
$searches = [
    'a rare word' => ['q' => 'quagga'],
    'a common word' => ['q' => 'order'],
    'two words' => ['q' => 'parcel refund'],
    'a word and a name' => ['q' => 'delivery', 'visitor' => 'visitor 12'],
    'an address' => ['addr' => '10.7.'],
    'five days' => ['from' => $now - 10 * 86400, 'to' => $now - 5 * 86400],
];
$worst = 0.0;
$failed = [];
foreach (['sqlite', 'mariadb', 'postgres'] as $kind) {
    $server = $kind === 'sqlite' ? null : new DbServer($kind);
    $site = new Site(2);
    $settings = $server === null ? [] : ['DATABASE' => $server->database('search'), 'DATABASE_USER' => $server->user,
        'DATABASE_PASSWORD' => $server->password];
    file_put_contents($site->dir . '/B.php', configure(publish_script($template, 'op', 'pw'), $settings));
    $url = $site->url('B.php');
    $key = api($url, ['a' => 'login', 'user' => 'op', 'pass' => 'pw'])['key'] ?? '';
    $db = $server !== null ? $server->pdo('search') : new PDO('sqlite:' . (glob($site->dir . '/rivuvivo_data/B_*.sqlite')[0] ?? ''));
    $db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);
    $filled = hrtime(true);
    fill($db, $rows);
    $stored = (int)$db->query('SELECT COUNT(*) FROM messages')->fetchColumn();
    printf("%s: %d messages in %d chats stored in %.1f s\n", $kind, $stored, count($rows), (hrtime(true) - $filled) / 1e9);
    // The script takes the words of the chats closed since into its index
    // with the next searches, as on a site where the operator searches now
    // and then; the benchmark measures the searches after that.
    $indexed = hrtime(true);
    $pending = "SELECT COUNT(*) FROM conversations WHERE words_kept = 0 AND state = 'closed'";
    while ((int)$db->query($pending)->fetchColumn() > 0) {
        http_call($url, ['a' => 'search', 'key' => $key, 'q' => 'warm']);
    }
    printf("%s: their words taken into the index in %.1f s\n", $kind, (hrtime(true) - $indexed) / 1e9);
    [$medians, $found] = measure($url, $key, $searches, $rounds);
    report($kind, $medians, $found, true);
    if ($kind === 'sqlite') {
        // Where PHP's SQLite lacks FTS5 the script searches the texts themselves.
        foreach (['DROP TABLE chat_words', 'DROP VIEW chat_text', "UPDATE meta SET value = 0 WHERE name = 'textsearch'"] as $q) {
            $db->exec($q);
        }
        [$medians, $found] = measure($url, $key, $searches, $rounds);
        report('sqlite without FTS5', $medians, $found, false);
    }
    $db = null;
    $site->stop();
    if ($server !== null) {
        $server->stop();
    }
}

// Prints the medians of one database; with $goal its slowest counts against the goal.
function report(string $name, array $medians, array $found, bool $goal): void
{
    global $worst, $failed;
    $floor = $medians['floor'];
    unset($medians['floor']);
    foreach ($medians as $search => $ms) {
        printf("  %-20s %-18s median %7.2f ms  (%d chats found)\n", $name, $search, $ms, $found[$search]);
    }
    $slowest = max($medians);
    if ($goal) {
        $worst = max($worst, $slowest);
        if ($slowest > GOAL_MS) {
            $failed[] = $name;
        }
    }
    printf("  %-20s slowest search %.2f ms (%s), floor (the canned replies' list) %.2f ms\n", $name, $slowest,
        $goal ? sprintf('goal: at most %.0f', GOAL_MS) : 'for comparison, no goal', $floor);
}

printf("history search over %d stored messages, with each database's text search: slowest median %.2f ms"
    . " (goal: at most %.0f ms)%s\n", $messages, $worst,
    GOAL_MS, $failed === [] ? '' : '; over it: ' . implode(', ', $failed));
exit($quick || $failed === [] ? 0 : 1);
