<?php
// Load benchmark of the chat server script behind nginx and php-fpm, both
// started here on 127.0.0.1 in a throw-away folder: VISITORS chatting visitors
// each poll once a second and send a message now and then, one operator lists
// the conversations, reads and answers every visitor message, for SECONDS
// seconds. Beside them IDLE page views whose visitors never write ask about
// the operator as the light chat does: by GET, when the page opens (the views
// come in over the first minute) and once a minute after. Meanwhile a bare
// PHP script that answers a constant JSON of the poll answer's size is asked
// through the same server in the same run.
//
// It reports poll, send, console and idle times (median, 95th percentile),
// the requests that failed, whether any message was lost or stored twice,
// how many requests of the idle page views reached PHP per view and minute,
// and the poll's median over the bare script's. Goals: no failure, the
// chatting visitors' polls at most 100 ms at the 95th percentile, at most one
// PHP request per idle page view and minute.
//
//   php bench_chatload.php PATH/TO/chat.php [VISITORS] [SECONDS] [IDLE] [--two-pools] [--nginx-cache]
//
// --two-pools: two php-fpm pools behind nginx's upstream, sharing one MariaDB
// server started for the run (a site grown past one web server), instead of
// one pool with SQLite. --nginx-cache: nginx keeps the presence answers for
// the seconds they allow, as the README shows. Defaults: 200 visitors, 180 s,
// 10000 idle page views. With RIVU_BENCH_QUICK=1 it runs 20 visitors and 200
// idle views for 5 seconds and asserts no figure: the test command uses that
// to prove the benchmark still works.

require __DIR__ . '/../../tests/php/testlib.php';
require __DIR__ . '/../../tests/php/dbserver.php';
require __DIR__ . '/../../tests/php/webserver.php';

$options = array_values(array_filter($argv, fn($a) => str_starts_with($a, '--')));
$plain = array_values(array_filter($argv, fn($a) => !str_starts_with($a, '--')));
$template = @file_get_contents($plain[1] ?? '');
if ($template === false || array_diff($options, ['--two-pools', '--nginx-cache']) !== []) {
    fwrite(STDERR, "usage: php bench_chatload.php PATH/TO/chat.php [VISITORS] [SECONDS] [IDLE] [--two-pools] [--nginx-cache]\n");
    exit(2);
}
$quick = getenv('RIVU_BENCH_QUICK') === '1';
$twoPools = in_array('--two-pools', $options, true);
$nginxCache = in_array('--nginx-cache', $options, true);
$visitorCount = $quick ? 20 : max(1, (int)($plain[2] ?? 200));
$seconds = $quick ? 5 : max(5, (int)($plain[3] ?? 180));
$idleCount = $quick ? 200 : max(0, (int)($plain[4] ?? 10000));
const SEND_EVERY = 10.0;     // a visitor sends about this often, in seconds
const IDLE_EVERY = 65.0;     // an idle page view asks about the operator this often, in seconds: the
                             // light chat looks every 5 s whether a minute has passed
const IDLE_ARRIVAL = 60.0;   // the idle page views come in over this many seconds
const BARE_PER_SECOND = 50;  // requests to the bare script
const IN_FLIGHT = 48;        // most requests open at once, as a browser crowd of this size keeps
const TIMEOUT = 10;          // a request without an answer after this many seconds has failed

foreach (['nginx' => '/usr/sbin/nginx', 'php-fpm' => '/usr/sbin/php-fpm8.2'] as $name => $path) {
    if (!is_executable($path)) {
        fwrite(STDERR, "$name is not installed ($path)\n");
        exit(1);
    }
}

// ---- many requests at once -------------------------------------------------

// Requests run side by side through one curl multi handle, whose connections
// are kept alive; each finished request calls its callback with the decoded
// answer (null when it failed) and its time in milliseconds.
final class Crowd
{
    private $multi;
    private array $waiting = [];   // [url, fields, headers, callback]
    private array $running = [];   // id => [handle, start, callback]

    public function __construct()
    {
        $this->multi = curl_multi_init();
        curl_multi_setopt($this->multi, CURLMOPT_MAXCONNECTS, IN_FLIGHT * 2);
    }

    public function post(string $url, array $fields, array $headers, callable $done): void
    {
        $this->waiting[] = [$url, $fields, $headers, $done];
    }

    // A GET of $url (the fields in its address).
    public function get(string $url, array $headers, callable $done): void
    {
        $this->waiting[] = [$url, null, $headers, $done];
    }

    public function busy(): int
    {
        return count($this->waiting) + count($this->running);
    }

    // Starts what waits, as far as the limit allows, and collects what finished.
    public function step(float $wait = 0.005): void
    {
        while (count($this->running) < IN_FLIGHT && $this->waiting) {
            [$url, $fields, $headers, $done] = array_shift($this->waiting);
            $h = curl_init($url);
            curl_setopt_array($h, [CURLOPT_RETURNTRANSFER => true, CURLOPT_TIMEOUT => TIMEOUT,
                CURLOPT_HTTPHEADER => $headers]);
            if ($fields !== null) {
                curl_setopt_array($h, [CURLOPT_POST => true, CURLOPT_POSTFIELDS => http_build_query($fields)]);
            }
            curl_multi_add_handle($this->multi, $h);
            $this->running[(int)$h] = [$h, hrtime(true), $done];
        }
        curl_multi_exec($this->multi, $active);
        if ($this->running) {
            curl_multi_select($this->multi, $wait);
            curl_multi_exec($this->multi, $active);
        } else {
            usleep((int)($wait * 1e6));
        }
        while ($info = curl_multi_info_read($this->multi)) {
            $h = $info['handle'];
            [, $start, $done] = $this->running[(int)$h];
            unset($this->running[(int)$h]);
            $ms = (hrtime(true) - $start) / 1e6;
            $body = curl_multi_getcontent($h);
            $ok = $info['result'] === CURLE_OK && curl_getinfo($h, CURLINFO_RESPONSE_CODE) === 200;
            curl_multi_remove_handle($this->multi, $h);
            curl_close($h);
            $done($ok ? json_decode((string)$body, true) : null, $ms, $ok ? strlen((string)$body) : 0);
        }
    }
}

function percentile(array $v, float $p): float
{
    if (!$v) {
        return NAN;
    }
    sort($v);
    return $v[min(count($v) - 1, (int)floor($p * (count($v) - 1) + 0.5))];
}

// ---- the run -----------------------------------------------------------------

// Two web servers share one database server; one keeps its SQLite file.
$database = $twoPools ? new DbServer('mariadb') : null;
$web = new WebServer($twoPools ? 2 : 1, $nginxCache, $seconds + 300);
// Every visitor comes from an address of its own, forwarded by the proxy at
// 127.0.0.1, as on a site behind a load balancer.
$settings = ['TRUSTED_PROXIES' => '127.0.0.1'];
if ($database !== null) {
    $settings += ['DATABASE' => $database->database('load'), 'DATABASE_USER' => $database->user,
        'DATABASE_PASSWORD' => $database->password];
}
file_put_contents($web->site . '/chat.php', configure(publish_script($template, 'op', 'pw'), $settings));
$url = $web->url('chat.php');
$crowd = new Crowd();
$stats = ['poll' => [], 'send' => [], 'console' => [], 'bare' => [], 'idle' => []];
$failures = ['poll' => 0, 'send' => 0, 'console' => 0, 'bare' => 0, 'open' => 0, 'idle' => 0];
$refusals = [];

function finish_all(Crowd $crowd, float $limit): void
{
    $end = microtime(true) + $limit;
    while ($crowd->busy() > 0 && microtime(true) < $end) {
        $crowd->step();
    }
}

$login = api($url, ['a' => 'login', 'user' => 'op', 'pass' => 'pw']);
if (($login['ok'] ?? false) !== true) {
    fwrite(STDERR, 'the operator cannot log in: ' . json_encode($login) . "\n" . $web->log());
    exit(1);
}
$key = $login['key'];
// The README's nginx rule keeps the database beside the script from being fetched.
$files = glob($web->site . '/rivuvivo_data/chat_*.sqlite');
[, $raw, $headers] = http_call($web->url('rivuvivo_data/' . basename($files[0] ?? 'none')), [], 'GET');
if ($database === null
    && (count($files) !== 1 || str_starts_with($raw, 'SQLite') || !preg_match('#^HTTP/\S+ 403#', $headers[0] ?? ''))) {
    fwrite(STDERR, "the database can be fetched through nginx: " . ($headers[0] ?? 'no answer') . "\n");
    exit(1);
}

$visitors = [];
for ($i = 0; $i < $visitorCount; $i++) {
    $addr = '10.' . intdiv($i, 65536) % 256 . '.' . intdiv($i, 256) % 256 . '.' . $i % 256;
    $crowd->post($url, ['a' => 'open', 'name' => "visitor $i"], ["X-Forwarded-For: $addr"],
        function ($r) use (&$visitors, &$failures, $i, $addr) {
            if (($r['ok'] ?? false) !== true) {
                $failures['open']++;
                return;
            }
            $visitors[$i] = ['conv' => $r['conv'], 'token' => $r['token'], 'addr' => $addr, 'since' => 0,
                'seen' => [], 'sent' => [], 'acked' => [], 'polling' => false, 'sending' => null, 'next' => 0];
        });
}
finish_all($crowd, 60);
if (count($visitors) !== $visitorCount) {
    fwrite(STDERR, count($visitors) . " of $visitorCount visitors could open a chat\n" . $web->log());
    exit(1);
}

// The bare script answers what a poll answers, in size: measured on a poll
// that carries one message, the most common answer that is not empty.
$v0 = &$visitors[0];
api($url, ['a' => 'send', 'conv' => $v0['conv'], 'token' => $v0['token'], 'text' => 'warm-up message', 'sid' => 'warmup-0001'],
    ["X-Forwarded-For: {$v0['addr']}"]);
[, $sample] = http_call($url, ['a' => 'poll', 'conv' => $v0['conv'], 'token' => $v0['token'], 'since' => 0]);
$v0['sent']['warmup-0001'] = 'warm-up message';
$v0['acked']['warmup-0001'] = true;
unset($v0);
$bareBody = json_encode(['ok' => true, 'online' => true, 'state' => 'open', 'messages' => [['id' => 1, 'from' => 'visitor',
    'text' => str_repeat('x', max(0, strlen($sample) - 94)), 'time' => time()]]]);
file_put_contents($web->site . '/bare.php', "<?php\nheader('Content-Type: application/json; charset=utf-8');\n"
    . "header('Cache-Control: no-store, no-cache, must-revalidate');\nheader('X-Content-Type-Options: nosniff');\n"
    . 'echo ' . var_export($bareBody, true) . ";\n");
$bareUrl = $web->url('bare.php');
// PHP's opcode cache leaves alone a file changed within the last two seconds:
// wait, so both scripts run from the cache as on a working site.
sleep(3);

// Before the load: one request at a time, poll and bare script in turn, for
// what each costs when nothing waits.
$rest = ['poll' => [], 'bare' => []];
$v0 = $visitors[0];
for ($n = 0; $n < ($quick ? 20 : 300); $n++) {
    foreach (['poll' => ["$url?k=rest", ['a' => 'poll', 'conv' => $v0['conv'], 'token' => $v0['token'], 'since' => 1]],
        'bare' => ["$bareUrl?k=rest", ['a' => 'poll']]] as $kind => [$u, $f]) {
        $crowd->post($u, $f, [], function ($r, $ms) use (&$rest, $kind) {
            $rest[$kind][] = $ms;
        });
        finish_all($crowd, 10);
    }
}

$operator = ['seen' => [], 'reading' => [], 'answered' => [], 'listing' => 0, 'nextList' => 0.0];
$sendCount = 0;

function poll_visitor(int $i): void
{
    global $crowd, $url, $visitors, $stats, $failures;
    $v = &$visitors[$i];
    $v['polling'] = true;
    $crowd->post("$url?k=poll", ['a' => 'poll', 'conv' => $v['conv'], 'token' => $v['token'], 'since' => $v['since']],
        ["X-Forwarded-For: {$v['addr']}"], function ($r, $ms) use ($i) {
            global $visitors, $stats, $failures, $measuring;
            $v = &$visitors[$i];
            $v['polling'] = false;
            if ($measuring) {
                $stats['poll'][] = $ms;
            }
            if (($r['ok'] ?? false) !== true) {
                $failures['poll']++;
                return;
            }
            foreach ($r['messages'] as $m) {
                if ($m['id'] > $v['since']) {
                    $v['seen'][] = $m['id'];
                    $v['since'] = $m['id'];
                }
            }
        });
}

function send_visitor(int $i, string $sid, string $text): void
{
    global $crowd, $url, $visitors;
    $v = &$visitors[$i];
    $v['sending'] = $sid;
    $v['sent'][$sid] = $text;
    $crowd->post("$url?k=send", ['a' => 'send', 'conv' => $v['conv'], 'token' => $v['token'], 'text' => $text, 'sid' => $sid],
        ["X-Forwarded-For: {$v['addr']}"], function ($r, $ms) use ($i, $sid, $text) {
            global $visitors, $stats, $failures, $refusals, $measuring;
            $v = &$visitors[$i];
            if ($measuring) {
                $stats['send'][] = $ms;
            }
            if (($r['ok'] ?? false) === true) {
                $v['acked'][$sid] = true;
                $v['sending'] = null;
                return;
            }
            // No answer or a refusal: sent again with the same id, as the
            // chat movie does, a moment later.
            $failures['send']++;
            $error = $r['error'] ?? 'no answer';
            $refusals[$error] = ($refusals[$error] ?? 0) + 1;
            $v['retryAt'] = microtime(true) + 1.0;
        });
}

function console_call(array $fields, callable $then): void
{
    global $crowd, $url, $key;
    $crowd->post("$url?k=console", $fields + ['key' => $key], [], function ($r, $ms) use ($then) {
        global $stats, $failures, $measuring;
        if ($measuring) {
            $stats['console'][] = $ms;
        }
        if (($r['ok'] ?? false) !== true) {
            $failures['console']++;
            $r = null;
        }
        $then($r);  // null when it failed
    });
}

// The operator: lists every page once a second; reads each conversation with
// news and answers the visitor's newest message.
function operator_step(float $now): void
{
    global $operator;
    if ($operator['listing'] > 0 || $now < $operator['nextList']) {
        return;
    }
    $operator['nextList'] = $now + 1.0;
    $operator['listing'] = 1;
    console_call(['a' => 'list', 'page' => 0], 'operator_listed');
}

function operator_listed(?array $r): void
{
    global $operator;
    $operator['listing']--;
    if ($r === null) {
        return;
    }
    if ($r['page'] === 0) {
        for ($p = 1; $p < $r['pages']; $p++) {
            $operator['listing']++;
            console_call(['a' => 'list', 'page' => $p], 'operator_listed');
        }
    }
    foreach ($r['conversations'] as $c) {
        $conv = $c['conv'];
        if ($c['lastId'] > ($operator['seen'][$conv] ?? 0) && empty($operator['reading'][$conv])) {
            $operator['reading'][$conv] = true;
            console_call(['a' => 'read', 'conv' => $conv, 'since' => $operator['seen'][$conv] ?? 0],
                function ($r) use ($conv) {
                    global $operator;
                    $operator['reading'][$conv] = false;
                    if ($r === null) {
                        return;
                    }
                    $lastVisitor = 0;
                    foreach ($r['messages'] as $m) {
                        $operator['seen'][$conv] = max($operator['seen'][$conv] ?? 0, $m['id']);
                        if ($m['from'] === 'visitor') {
                            $lastVisitor = $m['id'];
                        }
                    }
                    if ($lastVisitor > 0) {
                        operator_answer($conv, "answer to $lastVisitor");
                    }
                });
        }
    }
}

function operator_answer(int $conv, string $text): void
{
    global $operator;
    $sid = 'op-' . $conv . '-' . md5($text);
    $operator['answered'][$conv][$sid] = $text;
    console_call(['a' => 'answer', 'conv' => $conv, 'text' => $text, 'sid' => $sid], function ($r) {
    });
}

// An idle page view asks about the operator, by GET as the light chat does.
function ask_idle(): void
{
    global $crowd, $url;
    global $idleAsked, $steadyFrom;
    if (microtime(true) >= $steadyFrom) {
        $idleAsked++;
    }
    $crowd->get("$url?a=status&k=idle", [], function ($r, $ms) {
        global $stats, $failures, $measuring;
        if ($measuring) {
            $stats['idle'][] = $ms;
        }
        if (($r['ok'] ?? false) !== true) {
            $failures['idle']++;
        }
    });
}

// The load: polls once a second per visitor (spread over the second), sends
// about every SEND_EVERY seconds, the bare script BARE_PER_SECOND times a
// second; the idle page views come in over the first IDLE_ARRIVAL seconds and
// ask once at once and once every IDLE_EVERY seconds.
$measuring = true;
$start = microtime(true);
$end = $start + $seconds;
// What each visitor does next, earliest first: [time, visitor, 'poll' or 'send'].
$events = new SplPriorityQueue();
$events->setExtractFlags(SplPriorityQueue::EXTR_DATA);
$at = fn(float $t) => -(int)($t * 1e6);
foreach ($visitors as $i => $v) {
    $t = $start + mt_rand(0, 999) / 1000;
    $events->insert([$t, $i, 'poll'], $at($t));
    $t = $start + mt_rand(0, (int)(SEND_EVERY * 1000)) / 1000;
    $events->insert([$t, $i, 'send'], $at($t));
}
// What the idle page views cost once all of them are there: their minutes
// on the page and the requests they make from then on.
$arrival = min(IDLE_ARRIVAL, $seconds / 2);
$steadyFrom = $start + $arrival;
$idleMinutes = $idleCount * ($end - $steadyFrom) / 60;
$idleAsked = 0;
for ($i = 0; $i < $idleCount; $i++) {
    $t = $start + $arrival * $i / max(1, $idleCount);
    $events->insert([$t, $i, 'idle'], $at($t));
}
$nextBare = $start;
$late = 0;
while (($now = microtime(true)) < $end) {
    while (!$events->isEmpty() && $events->top()[0] <= $now) {
        [$t, $i, $what] = $events->extract();
        if ($what === 'idle') {
            ask_idle();
            $events->insert([$t + IDLE_EVERY, $i, 'idle'], $at($t + IDLE_EVERY));
            continue;
        }
        $v = $visitors[$i];
        if ($what === 'poll') {
            if (!$v['polling']) {
                poll_visitor($i);
            } else {
                $late++;
            }
            $events->insert([$t + 1.0, $i, 'poll'], $at($t + 1.0));
        } elseif ($v['sending'] !== null) {
            // Still sending: sent again with the same id once its pause is over.
            if (isset($v['retryAt']) && $now >= $v['retryAt']) {
                unset($visitors[$i]['retryAt']);
                send_visitor($i, $v['sending'], $v['sent'][$v['sending']]);
            }
            $events->insert([$now + 0.25, $i, 'send'], $at($now + 0.25));
        } else {
            $sendCount++;
            send_visitor($i, sprintf('v%05d-%06d', $i, $sendCount), "message $sendCount from visitor $i");
            $next = $now + SEND_EVERY * (0.5 + mt_rand(0, 1000) / 1000);
            $events->insert([$next, $i, 'send'], $at($next));
        }
    }
    while ($now >= $nextBare) {
        $crowd->post("$bareUrl?k=bare", ['a' => 'poll'], [], function ($r, $ms) use (&$stats, &$failures) {
            $stats['bare'][] = $ms;
            if (($r['ok'] ?? false) !== true) {
                $failures['bare']++;
            }
        });
        $nextBare += 1.0 / BARE_PER_SECOND;
    }
    operator_step($now);
    $crowd->step(0.002);
}
$elapsed = microtime(true) - $start;

// Let every send finish (retried as needed), the operator answer the last of
// them, and every visitor poll what is left.
$measuring = false;
$drain = microtime(true) + 30;
while (microtime(true) < $drain) {
    $pending = 0;
    foreach ($visitors as $i => $v) {
        if ($v['sending'] !== null) {
            $pending++;
            if (isset($v['retryAt']) && microtime(true) >= $v['retryAt']) {
                unset($visitors[$i]['retryAt']);
                send_visitor($i, $v['sending'], $v['sent'][$v['sending']]);
            }
        }
    }
    operator_step(microtime(true));
    $crowd->step(0.002);
    if ($pending === 0 && microtime(true) > $end + 4) {
        break;
    }
}
finish_all($crowd, 20);
foreach (array_keys($visitors) as $i) {
    poll_visitor($i);
}
finish_all($crowd, 30);
foreach (array_keys($visitors) as $i) {
    do {
        $before = $visitors[$i]['since'];
        poll_visitor($i);
        finish_all($crowd, 10);
    } while ($visitors[$i]['since'] !== $before);
}

// What is stored, read by the operator from the start of each conversation.
$lost = $duplicated = $unacked = $answersLost = $answersDuplicated = $pollGaps = 0;
foreach ($visitors as $i => $v) {
    $stored = [];
    $since = 0;
    do {
        $r = api($url, ['a' => 'read', 'key' => $key, 'conv' => $v['conv'], 'since' => $since]);
        foreach ($r['messages'] ?? [] as $m) {
            $stored[] = $m;
            $since = $m['id'];
        }
    } while (!empty($r['messages']));
    $texts = array_count_values(array_map(fn($m) => $m['from'] . ':' . $m['text'], $stored));
    foreach ($v['sent'] as $sid => $text) {
        $n = $texts["visitor:$text"] ?? 0;
        if (!isset($v['acked'][$sid])) {
            $unacked++;
        } elseif ($n === 0) {
            $lost++;
        }
        if ($n > 1) {
            $duplicated += $n - 1;
        }
    }
    foreach ($operator['answered'][$v['conv']] ?? [] as $text) {
        $n = $texts["operator:$text"] ?? 0;
        $answersLost += $n === 0 ? 1 : 0;
        $answersDuplicated += max(0, $n - 1);
    }
    // The visitor's polls saw every stored message once, in order.
    if (array_column($stored, 'id') !== $v['seen']) {
        $pollGaps++;
    }
}
[$serverTimes, $reached, $byPool] = $web->times($steadyFrom);
$web->stop();
$database = null;

$answers = array_sum(array_map('count', $operator['answered']));
$sends = array_sum(array_map(fn($v) => count($v['sent']), $visitors));
printf("%d chatting visitors and %d idle page views, %.1f s, nginx%s + %s on 127.0.0.1, %s\n", $visitorCount,
    $idleCount, $elapsed, $nginxCache ? ' (keeping the presence answers)' : '',
    $twoPools ? 'two php-fpm pools (8 workers each) behind its upstream' : 'php-fpm (8 workers)',
    $twoPools ? 'one MariaDB for both' : 'SQLite');
echo "  times at the client (from sending to the whole answer) and in nginx (\$request_time, the whole run):\n";
foreach (['poll', 'send', 'console', 'bare', 'idle'] as $kind) {
    $srv = $serverTimes[$kind] ?? [];
    printf("  %-8s %6d requests  client p50 %7.2f ms  p95 %7.2f ms | server p50 %6.2f ms  p95 %6.2f ms | failed %d\n",
        $kind, count($stats[$kind]), percentile($stats[$kind], 0.5), percentile($stats[$kind], 0.95),
        percentile($srv, 0.5), percentile($srv, 0.95), $failures[$kind]);
}
printf("  messages: %d sent by visitors, %d answers by the operator; lost %d, stored twice %d, never acknowledged %d;"
    . " answers lost %d, stored twice %d; visitors whose polls missed or repeated a message %d\n",
    $sends, $answers, $lost, $duplicated, $unacked, $answersLost, $answersDuplicated, $pollGaps);
if ($refusals) {
    echo '  send refusals (each sent again): ' . json_encode($refusals) . "\n";
}
printf("  polls started late (the one before still running): %d; poll answer %d bytes, bare answer %d bytes\n",
    $late, strlen($sample), strlen($bareBody));
printf("  one request at a time before the load: poll p50 %.2f ms, bare p50 %.2f ms, ratio %.2f\n",
    percentile($rest['poll'], 0.5), percentile($rest['bare'], 0.5),
    percentile($rest['poll'], 0.5) / percentile($rest['bare'], 0.5));
$clientRatio = percentile($stats['poll'], 0.5) / percentile($stats['bare'], 0.5);
$ratio = percentile($serverTimes['poll'] ?? [], 0.5) / max(0.001, percentile($serverTimes['bare'] ?? [], 0.5));
if ($twoPools) {
    echo '  requests answered by each pool: ' . json_encode($byPool) . "\n";
}
printf("poll median / bare script median: %.2f in nginx%s, %.2f at the client\n", $ratio,
    $idleCount === 0 ? ' (goal: at most 1.50)' : '', $clientRatio);
$idleRate = $idleMinutes > 0 ? $idleAsked / $idleMinutes : 0.0;
$phpRate = $idleMinutes > 0 ? ($reached['idle'] ?? 0) / $idleMinutes : 0.0;
$failed = array_sum($failures);
$pollP95 = percentile($stats['poll'], 0.95);
printf("idle page views, once all are there: %.2f requests a view and minute, %.3f reaching PHP (goal: at most 1)\n",
    $idleRate, $phpRate);
printf("failed requests: %d (goal: none); chatting visitors' polls p95 %.1f ms (goal: at most 100 ms)\n",
    $failed, $pollP95);

$sound = $lost === 0 && $duplicated === 0 && $unacked === 0 && $answersLost === 0 && $answersDuplicated === 0
    && $pollGaps === 0 && $failures['console'] === 0;
if (!$sound) {
    echo "FAIL: messages were lost or repeated, or console requests failed\n";
}
if ($quick) {
    exit($sound ? 0 : 1);
}
$goals = $failed === 0 && $pollP95 <= 100 && $phpRate <= 1 && ($idleCount > 0 || $ratio <= 1.5);
exit($sound && $goals ? 0 : 1);
