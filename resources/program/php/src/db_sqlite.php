<?php
// ---------------------------------------------------------------------------
// SQLite: a file of the script's own, made on first use; nothing to set up.

final class RivuSqliteDb extends RivuDb
{
    public const ID_COLUMN = 'INTEGER PRIMARY KEY AUTOINCREMENT';
    public const INT = 'INTEGER';
    public const REAL = 'REAL';
    public const TABLE_OPTIONS = '';
    public const BODY_BYTES = 'LENGTH(CAST(body AS BLOB))';
    public const WORDS_KEY = 'rowid';
    public const WORDS_JOIN = ' AND ';

    public function __construct(PDO $pdo)
    {
        parent::__construct($pdo);
        // With the write-ahead log a commit need not wait for the disk: a
        // crash of PHP or of the web server loses nothing, only a power cut
        // may lose the last moment's messages.
        $this->pdo->exec('PRAGMA synchronous = NORMAL');
    }

    // SQLite takes the write lock at the start, so writers queue.
    protected function begin(): void
    {
        $this->pdo->exec('BEGIN IMMEDIATE');
        $this->writing = true;
    }

    protected function commit(): void
    {
        $this->pdo->exec('COMMIT');
        $this->writing = false;
    }

    protected function rollback(): void
    {
        $this->writing = false;
        $this->pdo->exec('ROLLBACK');
    }

    // SQLite's transactions are taken whole: no row needs a lock of its own.
    public function forUpdate(): string
    {
        return '';
    }

    public function textHolds(string $column): string
    {
        return "$column LIKE ? ESCAPE '!'";
    }

    // The file keeps its version in SQLite's own "user_version".
    public function bringUpToDate(): void
    {
        if ((int)$this->value('PRAGMA user_version') >= RIVU_SCHEMA_VERSION) {
            return;
        }
        $this->pdo->exec('PRAGMA journal_mode = WAL');
        $this->write(function (RivuDb $db) {
            $version = (int)$db->value('PRAGMA user_version');
            if ($version < RIVU_SCHEMA_VERSION) {
                if ($version < 4) {
                    rivu_upgrade_sqlite($db, $version);
                }
                if ($version < 5) {
                    rivu_upgrade_to_5($db);
                }
                rivu_upgrade_to_6($db);
                $db->pdo->exec('PRAGMA user_version = ' . RIVU_SCHEMA_VERSION);
            }
        });
    }

    // An FTS5 table whose documents are the chats (their messages joined,
    // read from a view when FTS5 needs them), with no positions kept, as only
    // words are looked for. False when this PHP's SQLite lacks FTS5.
    public function makeWordIndex(): bool
    {
        $this->pdo->exec("CREATE VIEW chat_text AS SELECT conv AS id, group_concat(body, ' ') AS words FROM messages
        GROUP BY conv");
        try {
            $this->pdo->exec("CREATE VIRTUAL TABLE chat_words USING fts5(words, content='chat_text', content_rowid='id',
            detail=none)");
        } catch (PDOException $e) {
            $this->pdo->exec('DROP VIEW chat_text');
            return false;
        }
        return true;
    }

    public function keepWords(string $in): void
    {
        $this->run("INSERT INTO chat_words (rowid, words) SELECT conv, group_concat(body, ' ') FROM messages
            WHERE conv IN ($in) GROUP BY conv");
    }

    // The index reads the words it deletes from the messages, which must
    // still be there.
    public function forgetWords(string $in): void
    {
        if ((int)$this->value("SELECT value FROM meta WHERE name = 'textsearch'") === 1) {
            $this->run("DELETE FROM chat_words WHERE rowid IN (SELECT id FROM conversations WHERE id IN ($in)
            AND words_kept = 1)");
        }
    }

    public function wordTerm(string $word): ?string
    {
        return '"' . $word . '"*';
    }

    public function wordsMatch(): string
    {
        return 'chat_words MATCH ?';
    }

    // SQLite overwrites what it deletes and leaves none of it in its log, so
    // nothing of the chats stays in the file.
    public function eraseForGood(callable $work)
    {
        $index = (int)$this->value("SELECT value FROM meta WHERE name = 'textsearch'") === 1;
        $this->pdo->exec('PRAGMA secure_delete = ON');
        try {
            $result = $this->write(function (RivuDb $db) use ($work, $index) {
                $result = $work($db);
                if ($index) {
                    $db->run("INSERT INTO chat_words (chat_words) VALUES ('optimize')");
                }
                return $result;
            });
        } finally {
            $this->pdo->exec('PRAGMA secure_delete = OFF');
        }
        $this->rows('PRAGMA wal_checkpoint(TRUNCATE)');
        return $result;
    }
}

// The database file in $dir for this script: "<script name>_<random>.sqlite",
// made up on first use so nobody can guess its address. A database of an
// earlier version without the random part is taken over. With $ownOnly a
// database (or journal) this script's user did not make is never taken: that
// folder is one others could have written to before.
function rivu_database_in(string $dir, bool $ownOnly = false, bool $locked = false): string
{
    $prefix = basename(__FILE__, '.php') . '_';
    $ours = function (string $path) use ($ownOnly): bool {
        foreach (['', '-wal', '-shm', '-journal'] as $part) {
            if ($ownOnly && (is_link($path . $part) || (file_exists($path . $part) && !rivu_owned($path . $part)))) {
                return false;
            }
        }
        return true;
    };
    foreach (@scandir($dir) ?: [] as $entry) {
        if (strncmp($entry, $prefix, strlen($prefix)) === 0 && substr($entry, -7) === '.sqlite'
            && preg_match('/^[0-9a-f]{32}$/', substr($entry, strlen($prefix), -7))) {
            if (!$ours($dir . DIRECTORY_SEPARATOR . $entry)) {
                rivu_no_data_folder("it holds a database $dir/$entry that the web server's user did not make");
            }
            return $dir . DIRECTORY_SEPARATOR . $entry;
        }
    }
    if (!$locked) {
        // Requests that find no database at the same moment make one between
        // them: the first to hold the folder's lock makes it, the others find it.
        $lock = @fopen($dir . DIRECTORY_SEPARATOR . $prefix . 'lock', 'c');
        if ($lock !== false && flock($lock, LOCK_EX)) {
            try {
                return rivu_database_in($dir, $ownOnly, true);
            } finally {
                flock($lock, LOCK_UN);
                fclose($lock);
            }
        }
    }
    $path = $dir . DIRECTORY_SEPARATOR . $prefix . bin2hex(random_bytes(16)) . '.sqlite';
    $old = $dir . DIRECTORY_SEPARATOR . basename(__FILE__, '.php') . '.sqlite';
    if (is_file($old)) {
        if (!$ours($old)) {
            rivu_no_data_folder("it holds a database $old that the web server's user did not make");
        }
        @rename($old, $path);
        foreach (['-wal', '-shm'] as $part) {
            if (is_file($old . $part)) {
                @rename($old . $part, $path . $part);
            }
        }
    } elseif ($locked && ($made = @fopen($path, 'x')) !== false) {
        fclose($made);
    }
    return $path;
}

// The user PHP runs as: the owner of what it makes.
function rivu_own_user(): ?int
{
    if (function_exists('posix_geteuid')) {
        return posix_geteuid();
    }
    $probe = @tempnam(sys_get_temp_dir(), 'rivu');
    if ($probe === false) {
        return null;
    }
    $owner = @fileowner($probe);
    @unlink($probe);
    return $owner === false ? null : $owner;
}

function rivu_owned(string $path): bool
{
    $owner = @fileowner($path);
    return $owner !== false && $owner === rivu_own_user();
}

// Neither beside the script nor in the temporary folder can the chats be
// kept safely: the server's log says why, the caller what to do.
function rivu_no_data_folder(string $why): void
{
    error_log('Rivu Vivo chat server: the temporary folder cannot keep the chats safely (' . $why . '); '
        . 'set $RIVU_DATA_FOLDER at the top of ' . __FILE__ . ' to a folder the web server may write to.');
    rivu_fail('datafolder', 'The chat server cannot keep its messages: the folder of its script cannot be '
        . 'written to. Set $RIVU_DATA_FOLDER at the top of the script to a folder the web server may write to.');
}

// The folder that keeps the database: the one set above; else beside the
// script when the web server may write there; otherwise a folder of its own
// in the system's temporary folder. Its name can be worked out by anybody on
// the machine, so it is used only when it belongs to the web server's user
// and nobody else may enter it.
function rivu_data_path(): string
{
    $set = (string)rivu_setting('DATA_FOLDER');
    if ($set !== '') {
        if (!is_dir($set)) {
            @mkdir($set, 0770, true);
        }
        if (!is_dir($set) || !is_writable($set)) {
            throw new RuntimeException("the data folder $set cannot be written to");
        }
        return rivu_database_in(rtrim($set, '/\\'));
    }
    $dir = __DIR__ . DIRECTORY_SEPARATOR . 'rivuvivo_data';
    if (!is_dir($dir)) {
        @mkdir($dir, 0770);
    }
    if (is_dir($dir) && is_writable($dir)) {
        if (!file_exists($dir . '/.htaccess')) {
            @file_put_contents($dir . '/.htaccess',
                "Require all denied\n<IfModule !mod_authz_core.c>\nDeny from all\n</IfModule>\n");
        }
        if (!file_exists($dir . '/index.html')) {
            @file_put_contents($dir . '/index.html', '');
        }
        return rivu_database_in($dir);
    }
    $dir = sys_get_temp_dir() . DIRECTORY_SEPARATOR . 'rivuvivo_' . substr(sha1(__FILE__), 0, 16);
    if (!file_exists($dir) && !is_link($dir) && @mkdir($dir, 0700)) {
        @chmod($dir, 0700);  // whatever the umask
    }
    clearstatcache();
    if (is_link($dir) || !is_dir($dir)) {
        rivu_no_data_folder("$dir is not a folder");
    }
    if (!rivu_owned($dir)) {
        rivu_no_data_folder("$dir belongs to another user");
    }
    if ((fileperms($dir) & 0777) !== 0700) {
        rivu_no_data_folder(sprintf('others may enter %s (mode %o)', $dir, fileperms($dir) & 0777));
    }
    return rivu_database_in($dir, true);
}
