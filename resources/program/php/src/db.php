<?php
// ---------------------------------------------------------------------------
// The database: SQLite, MariaDB/MySQL or PostgreSQL through one small layer.
// What the three do alike is RivuDb; where they differ (their words for the
// tables' columns, transactions, the history's word index, how the tables are
// made and brought up to date) each has a driver of its own: RivuSqliteDb,
// RivuMysqlDb, RivuPgsqlDb. Every read is fetched whole and its statement
// closed before anything else runs: an SQLite read left open holds a snapshot
// that turns the next write into a failed upgrade which no waiting can mend.

// A write to run again from its start (a row another request made meanwhile).
final class RivuRetry extends Exception
{
}

abstract class RivuDb
{
    // Each driver names its database's words for the tables' columns:
    // ID_COLUMN (a table's own "id"), INT, REAL, TABLE_OPTIONS (after a
    // CREATE TABLE) and BODY_BYTES (a message's size in bytes); and for the
    // history's word index WORDS_KEY (the chat's number in it) and WORDS_JOIN
    // (between the terms of a search).

    public PDO $pdo;
    protected bool $writing = false;

    public function __construct(PDO $pdo)
    {
        $this->pdo = $pdo;
        // The connection outlives the request (it is kept open for the next
        // one): a request that ends in the middle of a write, however it
        // ends, must not leave the write open.
        register_shutdown_function(function () {
            if ($this->writing) {
                try {
                    $this->rollback();
                } catch (Throwable $e) {
                }
            }
        });
    }

    protected function begin(): void
    {
        $this->pdo->beginTransaction();
        $this->writing = true;
    }

    protected function commit(): void
    {
        $this->pdo->commit();
        $this->writing = false;
    }

    protected function rollback(): void
    {
        $this->writing = false;
        if ($this->pdo->inTransaction()) {
            $this->pdo->rollBack();
        }
    }

    // Binds whole numbers as numbers: SQLite would otherwise compare a
    // computed number with the text of one, and a number is always less.
    private function statement(string $sql, array $args): PDOStatement
    {
        $q = $this->pdo->prepare($sql);
        foreach (array_values($args) as $i => $v) {
            $q->bindValue($i + 1, $v, is_int($v) ? PDO::PARAM_INT : ($v === null ? PDO::PARAM_NULL : PDO::PARAM_STR));
        }
        $q->execute();
        return $q;
    }

    public function rows(string $sql, array $args = []): array
    {
        $q = $this->statement($sql, $args);
        $rows = $q->fetchAll(PDO::FETCH_ASSOC);
        $q->closeCursor();
        return $rows;
    }

    public function row(string $sql, array $args = []): ?array
    {
        return $this->rows($sql, $args)[0] ?? null;
    }

    public function value(string $sql, array $args = [])
    {
        $row = $this->row($sql, $args);
        return $row === null ? null : reset($row);
    }

    // Runs a statement that returns no rows; the number of rows it changed.
    public function run(string $sql, array $args = []): int
    {
        $q = $this->statement($sql, $args);
        $n = $q->rowCount();
        $q->closeCursor();
        return $n;
    }

    // Inserts one row into a table with an "id" column; the new id.
    public function insert(string $sql, array $args): int
    {
        $this->run($sql, $args);
        return (int)$this->pdo->lastInsertId();
    }

    // Locks the rows a read returns until the transaction ends.
    public function forUpdate(): string
    {
        return ' FOR UPDATE';
    }

    // The row of $table whose $keyColumn is $key, locked for this
    // transaction; made with $defaults when there is none yet.
    public function lockRow(string $table, string $keyColumn, string $key, array $defaults): array
    {
        $row = $this->row("SELECT * FROM $table WHERE $keyColumn = ?" . $this->forUpdate(), [$key]);
        if ($row !== null) {
            return $row;
        }
        $row = [$keyColumn => $key] + $defaults;
        try {
            $this->run("INSERT INTO $table (" . implode(', ', array_keys($row)) . ') VALUES ('
                . implode(', ', array_fill(0, count($row), '?')) . ')', array_values($row));
        } catch (PDOException $e) {
            if (!str_starts_with((string)$e->getCode(), '23')) {
                throw $e;  // not a key taken meanwhile (a full disk, say)
            }
            throw new RivuRetry('made meanwhile', 0, $e);  // another request made it first: start again
        }
        return $row;
    }

    // Runs $work inside one write transaction. SQLite takes its write lock at
    // the start, so writers queue; on the database servers a transaction that
    // met a deadlock or a row made meanwhile is run again. Whatever $work
    // throws (a refusal too) undoes the write, and is what the caller gets:
    // a write that failed may have ended the transaction itself (SQLite does
    // on a full disk), so a rollback that fails then says nothing new.
    public function write(callable $work)
    {
        for ($attempt = 1; ; $attempt++) {
            $this->begin();
            try {
                $result = $work($this);
                $this->commit();
                return $result;
            } catch (Throwable $e) {
                try {
                    $this->rollback();
                } catch (PDOException $ended) {
                }
                $state = $e instanceof PDOException ? (string)$e->getCode() : '';
                $again = $e instanceof RivuRetry || $state === '40001' || $state === '40P01';
                if (!$again || $attempt >= 8) {
                    throw $e;
                }
                usleep(random_int(1000, 20000) * $attempt);
            }
        }
    }

    // SQL that is true when $column holds the text of the next argument
    // anywhere, whatever its case.
    abstract public function textHolds(string $column): string;

    // SQL for a GROUP BY: true when $condition holds for some row of the group.
    public function someRow(string $condition): string
    {
        return "MAX($condition) = 1";
    }

    // Brings the tables up to date (rivu_schema and the upgrades after it).
    // On the database servers the first request does it, the others wait.
    // Every step of an upgrade looks first whether it is done (a request
    // may end in the middle of one), and the version is set last, so a
    // request after an interrupted upgrade finishes it.
    public function bringUpToDate(): void
    {
        if ($this->version() >= RIVU_SCHEMA_VERSION) {
            return;
        }
        $this->lockSchema(true);
        try {
            $this->upgradeWhole(function () {
                $version = $this->version(true);
                if ($version >= RIVU_SCHEMA_VERSION) {
                    return;
                }
                if (!$this->hasTable('meta')) {
                    foreach (rivu_schema($this) as $sql) {
                        $this->pdo->exec($sql);
                    }
                    $version = 3;  // the tables as they were before the desk's additions
                }
                rivu_upgrade_from($this, max(3, $version));
            });
        } finally {
            $this->lockSchema(false);
        }
    }

    // The version of the tables; 0 while there are none. Asked on every
    // request, so one look-up; inside an upgrade's transaction (where a
    // failed statement would end it) the catalogue is asked first.
    protected function version(bool $careful = false): int
    {
        if ($careful && !$this->hasTable('meta')) {
            return 0;
        }
        try {
            return (int)$this->value("SELECT value FROM meta WHERE name = 'version'");
        } catch (PDOException $e) {
            return 0;  // no tables yet
        }
    }

    // Runs an upgrade; where the database allows it, in one transaction.
    protected function upgradeWhole(callable $work): void
    {
        $work();
    }

    // Takes ($take) or gives back the database server's lock on making and
    // upgrading the tables.
    protected function lockSchema(bool $take): void
    {
    }

    // ---- what the tables hold now, for the upgrades' steps

    abstract public function hasTable(string $table): bool;

    abstract public function hasColumn(string $table, string $column): bool;

    abstract public function hasIndex(string $table, string $index): bool;

    // ---- the history's word index: the words of each closed chat as one
    // document, in the database's own text search, so a search touches each
    // chat once however many of its messages hold a word.

    // Makes the index's table; false when this database has no text search
    // (the history then searches the texts themselves).
    abstract public function makeWordIndex(): bool;

    // Puts the words of the closed chats $in (a list of ids for IN) into it.
    abstract public function keepWords(string $in): void;

    // Takes the words of the chats $in, about to be deleted, out of it.
    public function forgetWords(string $in): void
    {
        $this->run("DELETE FROM chat_words WHERE conv IN ($in)");
    }

    // The search term that finds $word at the start of a word in the index;
    // null when the index leaves such a word out (it is then looked for in
    // the documents' text).
    abstract public function wordTerm(string $word): ?string;

    // SQL on the index's table, true for the documents that hold every term
    // of the next argument (the terms joined with WORDS_JOIN).
    abstract public function wordsMatch(): string;

    // Runs $work, which deletes a visitor's chats for good, in one write.
    public function eraseForGood(callable $work)
    {
        return $this->write($work);
    }
}

// Whether an error of the database (or one it caused) means that it has no
// room to write: a full disk or file system under SQLite ("database or disk
// is full"), MariaDB (a full disk or table) or PostgreSQL (disk_full).
function rivu_database_full(Throwable $e): bool
{
    for (; $e !== null; $e = $e->getPrevious()) {
        if (!$e instanceof PDOException) {
            continue;
        }
        $state = (string)($e->errorInfo[0] ?? $e->getCode());
        $code = (int)($e->errorInfo[1] ?? 0);
        if ($state === '53100' || ($state === 'HY000' && in_array($code, [13, 1021, 1114], true))) {
            return true;
        }
    }
    return false;
}

// The database of this script, its tables up to date: the one set at the top
// ($RIVU_DATABASE), else the SQLite file of the script.
function rivu_open_db(): RivuDb
{
    $dsn = (string)rivu_setting('DATABASE');
    $options = [
        PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
        PDO::ATTR_DEFAULT_FETCH_MODE => PDO::FETCH_ASSOC,
        PDO::ATTR_TIMEOUT => 15,  // wait this long for another request's write to finish
        // Kept open for the next request the same PHP process serves: opening
        // costs more than a visitor's poll itself.
        PDO::ATTR_PERSISTENT => true,
    ];
    if ($dsn === '') {
        $db = new RivuSqliteDb(new PDO('sqlite:' . rivu_data_path(), null, null, $options));
    } else {
        if (str_starts_with($dsn, 'mysql:')) {
            $options[PDO::MYSQL_ATTR_INIT_COMMAND] = 'SET NAMES utf8mb4';
        }
        $pdo = new PDO($dsn, (string)rivu_setting('DATABASE_USER') ?: null,
            (string)rivu_setting('DATABASE_PASSWORD') ?: null, $options);
        $kind = $pdo->getAttribute(PDO::ATTR_DRIVER_NAME);
        if ($kind === 'mysql') {
            $db = new RivuMysqlDb($pdo);
        } elseif ($kind === 'pgsql') {
            $db = new RivuPgsqlDb($pdo);
        } else {
            throw new RuntimeException('the database ' . $kind . ' is not supported');
        }
    }
    $db->bringUpToDate();
    rivu_request_db($db);
    return $db;
}
