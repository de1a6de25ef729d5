<?php
// nginx and php-fpm, from the Debian packages, started on a free port of
// 127.0.0.1 in a throw-away folder and ended with the object: the web server
// the README recommends for the chat script, set up with the README's own
// lines (read out of README.md, so what the README tells a site's owner is
// what runs here: Debian's fastcgi_params included as written, the data
// folder denied, .php passed to php-fpm, and nginx's copy of the presence
// answers when asked for). The load benchmark and the tests that need the
// real pair use it.
//
// Run by itself it serves the browser journeys, which are not PHP:
//
//   php webserver.php --serve SITE [--port PORT] [--database mariadb|postgres --script NAME.php]
//
// serves the folder SITE on PORT (else a free one), with the chats of the
// site's script NAME.php in a database server started for the run when
// asked (the script's $RIVU_DATABASE set as a site's owner sets it), prints
// one line of JSON {"port": ...} once it answers, then takes commands on its
// standard input, one a line, each answered with one line: "lock" (the
// messages table locked against writes, as a long write of another request
// would hold it; "locked" once it is), "unlock" ("unlocked"), "log" (PHP's
// log, as a JSON string). It ends, with everything it started, when its
// standard input closes.

require_once __DIR__ . '/testlib.php';
require_once __DIR__ . '/dbserver.php';

final class WebServer
{
    public string $dir;
    public string $site;
    public int $port;
    private array $procs = [];

    // $pools php-fpm pools (8 workers each) behind nginx's upstream; with
    // $cache nginx keeps the answers that allow it, as the README shows.
    // The servers are ended after $seconds should this run die first. The
    // site is the folder $site, else a new one in the server's own folder.
    public function __construct(int $pools = 1, bool $cache = false, int $seconds = 900, ?string $site = null,
        ?int $port = null)
    {
        $this->dir = sys_get_temp_dir() . '/rivu-web-' . getmypid() . '-' . bin2hex(random_bytes(3));
        $this->site = $site ?? $this->dir . '/site';
        mkdir($this->dir, 0755, true);
        if ($site === null) {
            mkdir($this->site, 0755);
        }
        $this->port = $port ?? free_port();
        $me = posix_getpwuid(posix_geteuid())['name'];
        $group = posix_getgrgid(posix_getegid())['name'];
        $root = posix_geteuid() === 0;
        $upstream = [];
        for ($p = 1; $p <= $pools; $p++) {
            file_put_contents("{$this->dir}/fpm$p.conf", implode("\n", [
                '[global]',
                "pid = {$this->dir}/fpm$p.pid",
                "error_log = {$this->dir}/fpm$p.log",
                'daemonize = no',
                "[chat$p]",
                $root ? "user = $me\ngroup = $group" : '',
                "listen = {$this->dir}/fpm$p.sock",
                'pm = static',
                'pm.max_children = 8',
                'pm.max_requests = 0',
                'catch_workers_output = yes',
                'php_admin_value[error_log] = ' . $this->dir . '/php.log',
                'php_admin_flag[log_errors] = on',
                'php_admin_value[opcache.enable] = 1',
            ]) . "\n");
            $upstream[] = "    server unix:{$this->dir}/fpm$p.sock;";
        }
        $readme = self::readmeLines();
        // "include fastcgi_params;" as written: Debian's file beside the configuration.
        symlink('/etc/nginx/fastcgi_params', $this->dir . '/fastcgi_params');
        $locations = array_map(fn($l) => str_replace('unix:/run/php/php8.2-fpm.sock', 'chat', $l), $readme['locations']);
        if ($cache) {
            // The cache's lines go into the location of .php, before its end.
            array_splice($locations, -1, 0, $readme['cache']);
        }
        file_put_contents($this->dir . '/nginx.conf', implode("\n", array_merge([
            $root ? "user $me $group;" : '',
            'worker_processes 1;',
            'daemon off;',
            "pid {$this->dir}/nginx.pid;",
            "error_log {$this->dir}/nginx-error.log warn;",
            'events { worker_connections 4096; }',
            'http {',
            // The server's own time for each request, by the kind the client
            // names in "k", and the pool that answered ("-": nginx itself).
            "  log_format bench '\$arg_k \$request_time \$upstream_response_time \$status \$upstream_addr \$msec';",
            "  access_log {$this->dir}/access.log bench;",
            "  client_body_temp_path {$this->dir}/tmp-body;",
            "  fastcgi_temp_path {$this->dir}/tmp-fastcgi;",
            "  proxy_temp_path {$this->dir}/tmp-proxy;",
            "  uwsgi_temp_path {$this->dir}/tmp-uwsgi;",
            "  scgi_temp_path {$this->dir}/tmp-scgi;",
            $cache ? str_replace('/var/cache/nginx/rivuvivo', $this->dir . '/cache', $readme['cachePath']) : '',
            '  keepalive_requests 100000;',
            '  upstream chat {',
        ], $upstream, [
            '  }',
            "  server {",
            "    listen 127.0.0.1:{$this->port};",
            "    root {$this->site};",
        ], $locations, [
            '  }',
            '}',
        ])) . "\n");
        // 'timeout' puts each server in a process group of its own and ends
        // it should this run die first.
        for ($p = 1; $p <= $pools; $p++) {
            $this->spawn(array_merge(['timeout', (string)$seconds, '/usr/sbin/php-fpm8.2', '-F', '-y',
                "{$this->dir}/fpm$p.conf"], $root ? ['-R'] : []));
        }
        $this->spawn(['timeout', (string)$seconds, '/usr/sbin/nginx', '-c', $this->dir . '/nginx.conf', '-p', $this->dir]);
        file_put_contents($this->site . '/ping.php', '<?php echo "pong";');
        $deadline = microtime(true) + 15;
        $answered = 0;
        while (microtime(true) < $deadline && $answered < 2 * $pools) {
            $answered = @file_get_contents($this->url('ping.php')) === 'pong' ? $answered + 1 : 0;
            usleep(50000);
        }
        if ($answered >= 2 * $pools) {
            return;
        }
        $logs = '';
        foreach (glob($this->dir . '/*.log') as $log) {
            $logs .= basename($log) . ":\n" . file_get_contents($log);
        }
        $this->stop();
        throw new RuntimeException("nginx with php-fpm did not start\n$logs");
    }

    // The README's nginx lines for the chat script: the two locations (the
    // data folder denied, .php to php-fpm), the cache's line for http { }
    // and its lines for the location of .php. Indented as in the README.
    public static function readmeLines(): array
    {
        $lines = file(__DIR__ . '/../../README.md', FILE_IGNORE_NEW_LINES);
        $at = fn(string $pattern, int $from = 0) => array_keys(array_filter(array_slice($lines, $from, null, true),
            fn($l) => preg_match($pattern, $l) === 1))[0] ?? null;
        $first = $at('/^\s*location ~ \/rivuvivo_data\/ /');
        $php = $first === null ? null : $at('/^\s*location ~ \\\\\.php\$ \{/', $first);
        $end = $php === null ? null : $at('/^\s*\}\s*$/', $php);
        $cachePath = $at('/^\s*fastcgi_cache_path /');
        $cacheFrom = $cachePath === null ? null : $at('/^\s*# in the location ~ \\\\\.php\$/', $cachePath);
        if ($end === null || $cacheFrom === null) {
            throw new RuntimeException('the README has no nginx lines for the chat script');
        }
        $cache = [];
        for ($i = $cacheFrom + 1; isset($lines[$i]) && trim($lines[$i]) !== ''; $i++) {
            $cache[] = $lines[$i];
        }
        return ['locations' => array_slice($lines, $first, $end - $first + 1), 'cachePath' => $lines[$cachePath],
            'cache' => $cache];
    }

    private function spawn(array $cmd): void
    {
        $this->procs[] = proc_open($cmd, [0 => ['file', '/dev/null', 'r'], 1 => ['file', $this->dir . '/out.log', 'a'],
            2 => ['file', $this->dir . '/out.log', 'a']], $pipes);
    }

    public function url(string $file): string
    {
        return "http://127.0.0.1:{$this->port}/$file";
    }

    // What the scripts wrote to PHP's log.
    public function log(): string
    {
        return (string)@file_get_contents($this->dir . '/php.log');
    }

    // The server's time of each request, in milliseconds, by the kind named
    // in the address; how many of each kind reached PHP from the unix time
    // $from on; and how many requests each pool answered.
    public function times(float $from): array
    {
        $times = $reached = $pools = [];
        foreach (file($this->dir . '/access.log', FILE_IGNORE_NEW_LINES) ?: [] as $line) {
            $f = explode(' ', $line);
            if (count($f) >= 6 && $f[0] !== '-' && $f[0] !== '') {
                $times[$f[0]][] = (float)$f[1] * 1000;
                if ($f[4] !== '-') {
                    if ((float)$f[5] >= $from) {
                        $reached[$f[0]] = ($reached[$f[0]] ?? 0) + 1;
                    }
                    $pools[basename($f[4])] = ($pools[basename($f[4])] ?? 0) + 1;
                }
            }
        }
        return [$times, $reached, $pools];
    }

    public function stop(): void
    {
        foreach ($this->procs as $p) {
            $s = proc_get_status($p);
            if ($s['running']) {
                posix_kill(-(int)$s['pid'], SIGTERM);
            }
        }
        foreach ($this->procs as $p) {
            proc_close($p);
        }
        $this->procs = [];
        if (is_dir($this->dir)) {
            remove_tree($this->dir);
        }
    }

    public function __destruct()
    {
        $this->stop();
    }
}

// A lock on the messages table that keeps every other request from writing a
// message (reading goes on), held by a connection of its own until released.
final class WriteLock
{
    private PDO $pdo;
    private string $kind;

    public function __construct(DbServer $server, string $database)
    {
        $this->kind = $server->kind;
        $this->pdo = $server->pdo($database);
        if ($this->kind === 'mariadb') {
            $this->pdo->exec('LOCK TABLES messages READ');
        } else {
            $this->pdo->beginTransaction();
            $this->pdo->exec('LOCK TABLE messages IN SHARE MODE');
        }
    }

    public function release(): void
    {
        if ($this->kind === 'mariadb') {
            $this->pdo->exec('UNLOCK TABLES');
        } elseif ($this->pdo->inTransaction()) {
            $this->pdo->commit();
        }
    }
}

if (realpath($_SERVER['SCRIPT_FILENAME'] ?? '') === __FILE__ && ($argv[1] ?? '') === '--serve') {
    $options = [];
    for ($i = 3; $i + 1 < count($argv); $i += 2) {
        $options[ltrim($argv[$i], '-')] = $argv[$i + 1];
    }
    $site = realpath($argv[2] ?? '') ?: '';
    $kind = $options['database'] ?? '';
    $database = $kind === '' ? null : new DbServer($kind);
    if ($database !== null) {
        $script = $site . '/' . basename($options['script'] ?? 'chat.php');
        file_put_contents($script, configure((string)file_get_contents($script), ['DATABASE' => $database->database('chat'),
            'DATABASE_USER' => $database->user, 'DATABASE_PASSWORD' => $database->password]));
    }
    $web = new WebServer(1, false, 900, $site, isset($options['port']) ? (int)$options['port'] : null);
    echo json_encode(['port' => $web->port]), "\n";
    $lock = null;
    while (($line = fgets(STDIN)) !== false) {
        $command = trim($line);
        if ($command === 'lock' && $database !== null && $lock === null) {
            $lock = new WriteLock($database, 'chat');
            echo "locked\n";
        } elseif ($command === 'unlock' && $lock !== null) {
            $lock->release();
            $lock = null;
            echo "unlocked\n";
        } elseif ($command === 'log') {
            echo json_encode($web->log()), "\n";
        } else {
            echo "unknown\n";
        }
    }
    $lock?->release();
    $web->stop();
    $database?->stop();
}
