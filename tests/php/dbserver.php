<?php
// A throw-away database server for the chat server's script tests: MariaDB or
// PostgreSQL from the Debian packages, started in a temporary folder on a free
// port of 127.0.0.1 and ended with the object. PostgreSQL refuses to run as
// root, so under root it runs as the "postgres" user the package made.

require_once __DIR__ . '/testlib.php';

final class DbServer
{
    public string $kind;      // mariadb or postgres
    public string $dsn;       // the server, without a database
    public string $user;
    public string $password = '';
    private string $dir;
    private int $port;
    private $proc = null;

    public function __construct(string $kind)
    {
        $this->kind = $kind;
        $this->dir = sys_get_temp_dir() . '/rivu-db-' . $kind . '-' . getmypid() . '-' . bin2hex(random_bytes(3));
        mkdir($this->dir, 0755);
        $this->port = free_port();
        try {
            $kind === 'mariadb' ? $this->startMariaDb() : $this->startPostgres();
        } catch (Throwable $e) {
            $this->stop();
            throw $e;
        }
    }

    // A server program, also where /usr/sbin is not on the PATH of a user.
    private static function program(string $name): string
    {
        foreach (['/usr/sbin/', '/usr/bin/'] as $dir) {
            if (is_executable($dir . $name)) {
                return $dir . $name;
            }
        }
        return $name;
    }

    private function run(array $cmd, string $what): void
    {
        $log = $this->dir . '/setup.log';
        $p = proc_open($cmd, [0 => ['file', '/dev/null', 'r'], 1 => ['file', $log, 'a'], 2 => ['file', $log, 'a']], $pipes);
        if (proc_close($p) !== 0) {
            throw new RuntimeException("$what failed:\n" . @file_get_contents($log));
        }
    }

    private function spawn(array $cmd): void
    {
        $log = $this->dir . '/server.log';
        // 'timeout' gives the server a process group of its own and ends it
        // should this run die first.
        $this->proc = proc_open(array_merge(['timeout', '900'], $cmd),
            [0 => ['file', '/dev/null', 'r'], 1 => ['file', $log, 'a'], 2 => ['file', $log, 'a']], $pipes);
    }

    private function waitForConnection(string $dsn, ?string $user, ?string $password): PDO
    {
        $deadline = microtime(true) + 60;
        $last = '';
        while (microtime(true) < $deadline) {
            try {
                return new PDO($dsn, $user, $password, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
            } catch (PDOException $e) {
                $last = $e->getMessage();
            }
            if (!proc_get_status($this->proc)['running']) {
                break;
            }
            usleep(200000);
        }
        throw new RuntimeException("the {$this->kind} server did not start ($last):\n"
            . @file_get_contents($this->dir . '/server.log'));
    }

    private function startMariaDb(): void
    {
        $me = posix_getpwuid(posix_geteuid())['name'];
        $data = $this->dir . '/data';
        // Temporary tables go to the run's own folder: named after the
        // process, they could meet those of a server of another run in /tmp.
        $this->run([self::program('mariadb-install-db'), '--no-defaults', '--datadir=' . $data, '--user=' . $me,
            '--auth-root-authentication-method=normal', '--skip-test-db', '--skip-name-resolve',
            '--tmpdir=' . $this->dir], 'mariadb-install-db');
        $this->spawn([self::program('mariadbd'), '--no-defaults', '--datadir=' . $data, '--user=' . $me,
            '--tmpdir=' . $this->dir,
            '--socket=' . $this->dir . '/mysqld.sock', '--pid-file=' . $this->dir . '/mysqld.pid',
            '--port=' . $this->port, '--bind-address=127.0.0.1', '--skip-name-resolve', '--skip-log-bin',
            '--innodb-buffer-pool-size=64M', '--innodb-flush-log-at-trx-commit=2', '--max-connections=300']);
        $root = $this->waitForConnection('mysql:host=127.0.0.1;port=' . $this->port, 'root', '');
        $root->exec("CREATE USER 'rivu'@'127.0.0.1' IDENTIFIED BY 'rivu-pw'");
        $root->exec("GRANT ALL ON `rivu\\_%`.* TO 'rivu'@'127.0.0.1'");
        $this->dsn = 'mysql:host=127.0.0.1;port=' . $this->port . ';charset=utf8mb4';
        $this->user = 'rivu';
        $this->password = 'rivu-pw';
    }

    private function startPostgres(): void
    {
        $bin = glob('/usr/lib/postgresql/*/bin')[0] ?? '';
        if ($bin === '') {
            throw new RuntimeException('PostgreSQL is not installed');
        }
        $as = [];
        if (posix_geteuid() === 0) {
            $this->run(['chown', '-R', 'postgres:postgres', $this->dir], 'chown');
            $as = ['runuser', '-u', 'postgres', '--'];
        }
        $data = $this->dir . '/data';
        file_put_contents($this->dir . '/pw', "rivu-pw\n");
        $this->run(array_merge($as, [$bin . '/initdb', '-D', $data, '-U', 'rivu', '--auth=scram-sha-256',
            '--pwfile=' . $this->dir . '/pw', '--no-sync', '-E', 'UTF8', '--locale=C']), 'initdb');
        $this->spawn(array_merge($as, [$bin . '/postgres', '-D', $data, '-p', (string)$this->port,
            '-k', $this->dir, '-c', 'listen_addresses=127.0.0.1', '-c', 'fsync=off',
            '-c', 'synchronous_commit=off', '-c', 'max_connections=300', '-c', 'shared_buffers=64MB']));
        $admin = $this->waitForConnection('pgsql:host=127.0.0.1;port=' . $this->port . ';dbname=postgres', 'rivu', 'rivu-pw');
        $this->dsn = 'pgsql:host=127.0.0.1;port=' . $this->port;
        $this->user = 'rivu';
        $this->password = 'rivu-pw';
    }

    // Makes the empty database rivu_NAME; its data source.
    public function database(string $name): string
    {
        $this->pdo()->exec('CREATE DATABASE rivu_' . $name . ($this->kind === 'mariadb' ? ' CHARACTER SET utf8mb4' : ''));
        return $this->dsn . ';dbname=rivu_' . $name;
    }

    public function pdo(string $name = ''): PDO
    {
        $db = $name !== '' ? 'rivu_' . $name : ($this->kind === 'postgres' ? 'postgres' : '');
        return new PDO($this->dsn . ($db === '' ? '' : ';dbname=' . $db), $this->user, $this->password,
            [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
    }

    public function stop(): void
    {
        if ($this->proc) {
            $status = proc_get_status($this->proc);
            if ($status['running']) {
                // SIGINT is PostgreSQL's fast shutdown; MariaDB shuts down on SIGTERM.
                posix_kill(-(int)$status['pid'], $this->kind === 'postgres' ? SIGINT : SIGTERM);
                $deadline = microtime(true) + 20;
                while (proc_get_status($this->proc)['running'] && microtime(true) < $deadline) {
                    usleep(100000);
                }
                if (proc_get_status($this->proc)['running']) {
                    posix_kill(-(int)$status['pid'], SIGKILL);
                }
            }
            proc_close($this->proc);
            $this->proc = null;
        }
        remove_tree($this->dir);
    }

    public function __destruct()
    {
        $this->stop();
    }
}
