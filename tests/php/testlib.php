<?php
// Small helpers shared by the chat server's script tests: a throw-away site
// folder served by PHP's own web server, an HTTP client with time limits, and
// a tally of checks that ends the run with a non-zero exit code on failure.

final class Tally
{
    public int $passed = 0;
    public int $failed = 0;
    private string $case = '';

    public function start(string $case): void
    {
        $this->case = $case;
        echo "-- $case\n";
    }

    public function check(bool $ok, string $what, $detail = null): void
    {
        if ($ok) {
            $this->passed++;
            return;
        }
        $this->failed++;
        echo "FAIL [{$this->case}] $what" . ($detail === null ? '' : ': ' . var_export($detail, true)) . "\n";
    }

    public function same($expected, $actual, string $what): void
    {
        $this->check($expected === $actual, $what, ['expected' => $expected, 'actual' => $actual]);
    }

    public function finish(): int
    {
        echo "{$this->passed} passed, {$this->failed} failed\n";
        return $this->failed === 0 ? 0 : 1;
    }
}

function free_port(): int
{
    $s = stream_socket_server('tcp://127.0.0.1:0', $errno, $errstr);
    if ($s === false) {
        throw new RuntimeException("no free port: $errstr");
    }
    $name = stream_socket_get_name($s, false);
    fclose($s);
    return (int)substr($name, strrpos($name, ':') + 1);
}

function remove_tree(string $dir): void
{
    if (!is_dir($dir)) {
        return;
    }
    foreach (new RecursiveIteratorIterator(new RecursiveDirectoryIterator($dir, FilesystemIterator::SKIP_DOTS),
        RecursiveIteratorIterator::CHILD_FIRST) as $f) {
        $f->isDir() ? rmdir($f->getPathname()) : unlink($f->getPathname());
    }
    rmdir($dir);
}

// PHP's built-in web server on a free port of 127.0.0.1, serving one folder
// with several workers so that requests really run side by side; as $user
// when given (the test then runs as root), as a web server's own user would;
// started through the command $wrap when given (its arguments first, then
// the server's command line).
final class Site
{
    public string $dir;
    public int $port;
    private $proc;

    public function __construct(int $workers = 4, array $ini = [], ?string $user = null, array $wrap = [])
    {
        $this->dir = sys_get_temp_dir() . '/rivu-chat-' . getmypid() . '-' . bin2hex(random_bytes(4));
        mkdir($this->dir);
        $this->port = free_port();
        $env = getenv();
        $env['PHP_CLI_SERVER_WORKERS'] = (string)$workers;
        $log = $this->dir . '.log';
        $cmd = ['timeout', '600'];
        if ($user !== null) {
            array_push($cmd, 'runuser', '-u', $user, '--');
        }
        array_push($cmd, ...$wrap);
        $cmd[] = PHP_BINARY;
        foreach ($ini as $name => $value) {
            array_push($cmd, '-d', "$name=$value");
        }
        array_push($cmd, '-S', '127.0.0.1:' . $this->port, '-t', $this->dir);
        $this->proc = proc_open($cmd,
            [0 => ['file', '/dev/null', 'r'], 1 => ['file', $log, 'a'], 2 => ['file', $log, 'a']], $pipes, $this->dir, $env);
        $deadline = microtime(true) + 10;
        while (microtime(true) < $deadline) {
            $c = @fsockopen('127.0.0.1', $this->port, $errno, $errstr, 0.2);
            if ($c) {
                fclose($c);
                return;
            }
            usleep(50000);
        }
        $this->stop();
        throw new RuntimeException('the web server did not start');
    }

    // The process of the server (under 'timeout', which started it).
    public function pid(): int
    {
        $parent = proc_get_status($this->proc)['pid'];
        $children = trim((string)@file_get_contents("/proc/$parent/task/$parent/children"));
        return (int)(explode(' ', $children)[0] ?? 0);
    }

    // What the server and the scripts wrote to their log.
    public function log(): string
    {
        return (string)@file_get_contents($this->dir . '.log');
    }

    public function url(string $file): string
    {
        return 'http://127.0.0.1:' . $this->port . '/' . $file;
    }

    public function stop(): void
    {
        if ($this->proc) {
            $status = proc_get_status($this->proc);
            // 'timeout' gives the server a process group of its own, shared with the
            // workers it forks, and ends that group by itself should this run die.
            if ($status['running']) {
                posix_kill(-(int)$status['pid'], 15);
            }
            proc_close($this->proc);
            $this->proc = null;
        }
        remove_tree($this->dir);
        @unlink($this->dir . '.log');
    }

    public function __destruct()
    {
        $this->stop();
    }
}

// One request; returns [decoded JSON or null, raw body, response headers].
// $headers are extra request header lines ("Origin: ...").
function http_call(string $url, array $fields, string $method = 'POST', array $headers = []): array
{
    $body = http_build_query($fields);
    $opts = ['http' => ['method' => $method, 'timeout' => 20, 'ignore_errors' => true,
        'header' => "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n"
            . implode('', array_map(fn($h) => "$h\r\n", $headers))]];
    if ($method === 'POST') {
        $opts['http']['content'] = $body;
    } else {
        $url .= '?' . $body;
    }
    $raw = @file_get_contents($url, false, stream_context_create($opts));
    $headers = $http_response_header ?? [];
    return [$raw === false ? null : json_decode($raw, true), (string)$raw, $headers];
}

function api(string $url, array $fields, array $headers = []): array
{
    return http_call($url, $fields, 'POST', $headers)[0] ?? ['ok' => null, 'error' => 'no answer'];
}

// Sets the script's own settings (the "$RIVU_NAME = value;" lines at its top).
function configure(string $script, array $settings): string
{
    foreach ($settings as $name => $value) {
        $script = preg_replace('/^(\$RIVU_' . $name . ' = ).*?;/m', '${1}' . str_replace(['\\', '$'], ['\\\\', '\\$'],
            var_export($value, true)) . ';', $script, 1, $count);
        if ($count !== 1) {
            global $t;
            $t->check(false, "the script has the setting $name");
        }
    }
    return $script;
}

// The two login assignments found the way the designer finds them:
// case-insensitive, lazy, dot matching line breaks, first match wins.
const USER_PATTERN = '/\$THE_ADMIN_USER\s+=\s+\'(.*)\'/isU';
const PASS_PATTERN = '/\$THE_ADMIN_PASS\s+=\s+\'(.*)\'/isU';

function find_login(string $script): array
{
    $user = preg_match(USER_PATTERN, $script, $m) ? $m[1] : null;
    $pass = preg_match(PASS_PATTERN, $script, $m) ? $m[1] : null;
    return [$user, $pass];
}

// Puts a value in the place of the first match's group 1, as publishing does.
function put_value(string $pattern, string $script, string $value): string
{
    if (!preg_match($pattern, $script, $m, PREG_OFFSET_CAPTURE)) {
        return $script;
    }
    [$old, $pos] = $m[1];
    return substr($script, 0, $pos) . $value . substr($script, $pos + strlen($old));
}

// The script as a publish writes it: lines joined with CR LF, the login put in.
function publish_script(string $template, string $user, string $pass): string
{
    $lines = preg_split('/\r\n|\n|\r/', $template);
    if (end($lines) === '') {
        array_pop($lines);
    }
    $text = implode("\r\n", $lines);
    $text = put_value(USER_PATTERN, $text, $user);
    return put_value(PASS_PATTERN, $text, $pass);
}

// The e-mails a stand-in sendmail (sendmail_standin.php) kept in $folder,
// oldest first, each as ['headers' => [[name, value], ...] in their order,
// 'subject' decoded, 'body' decoded from quoted-printable, 'raw' as sent].
function kept_mails(string $folder): array
{
    $files = glob($folder . '/*.eml') ?: [];
    sort($files);
    $mails = [];
    foreach ($files as $file) {
        $raw = (string)file_get_contents($file);
        [$head, $body] = array_pad(preg_split('/\r?\n\r?\n/', $raw, 2), 2, '');
        $headers = [];
        foreach (preg_split('/\r?\n(?![ \t])/', $head) as $line) {
            [$name, $value] = array_pad(explode(':', $line, 2), 2, '');
            $headers[] = [$name, trim(preg_replace('/\r?\n[ \t]+/', ' ', $value))];
        }
        $subject = array_values(array_filter($headers, fn($h) => strcasecmp($h[0], 'Subject') === 0))[0][1] ?? '';
        $mails[] = ['headers' => $headers, 'subject' => (string)iconv_mime_decode($subject, 0, 'UTF-8'),
            'body' => quoted_printable_decode($body), 'raw' => $raw];
    }
    return $mails;
}

// The value of header $name in a kept e-mail; null when it has none.
function mail_header(array $mail, string $name): ?string
{
    foreach ($mail['headers'] as [$n, $v]) {
        if (strcasecmp($n, $name) === 0) {
            return $v;
        }
    }
    return null;
}
