<?php
// ---------------------------------------------------------------------------
// PostgreSQL: one database several web servers share.

final class RivuPgsqlDb extends RivuDb
{
    public const ID_COLUMN = 'BIGSERIAL PRIMARY KEY';
    public const INT = 'BIGINT';
    public const REAL = 'DOUBLE PRECISION';
    public const TABLE_OPTIONS = '';
    public const BODY_BYTES = 'OCTET_LENGTH(body)';
    public const WORDS_KEY = 'conv';
    public const WORDS_JOIN = ' & ';

    public function insert(string $sql, array $args): int
    {
        return (int)$this->value($sql . ' RETURNING id', $args);
    }

    public function textHolds(string $column): string
    {
        return "$column ILIKE ? ESCAPE '!'";
    }

    public function someRow(string $condition): string
    {
        return "bool_or($condition)";
    }

    protected function lockSchema(bool $take): void
    {
        $this->value($take ? 'SELECT pg_advisory_lock(74837201)' : 'SELECT pg_advisory_unlock(74837201)');
    }

    // PostgreSQL makes and changes tables inside a transaction: an upgrade
    // is done whole or not at all.
    protected function upgradeWhole(callable $work): void
    {
        $this->write(function () use ($work) {
            $work();
        });
    }

    public function hasTable(string $table): bool
    {
        return $this->value('SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema()
            AND table_name = ?', [$table]) !== null;
    }

    public function hasColumn(string $table, string $column): bool
    {
        return $this->value('SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema()
            AND table_name = ? AND column_name = ?', [$table, $column]) !== null;
    }

    public function hasIndex(string $table, string $index): bool
    {
        return $this->value('SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND tablename = ?
            AND indexname = ?', [$table, $index]) !== null;
    }

    public function makeWordIndex(): bool
    {
        $this->pdo->exec('CREATE TABLE chat_words (conv BIGINT NOT NULL PRIMARY KEY, words tsvector NOT NULL)');
        $this->pdo->exec('CREATE INDEX chat_words_text ON chat_words USING GIN (words)');
        return true;
    }

    public function keepWords(string $in): void
    {
        $this->run("INSERT INTO chat_words (conv, words) SELECT conv, strip(to_tsvector('simple', string_agg(body, ' ')))
            FROM messages WHERE conv IN ($in) GROUP BY conv ON CONFLICT (conv) DO NOTHING");
    }

    public function wordTerm(string $word): ?string
    {
        return $word . ':*';
    }

    public function wordsMatch(): string
    {
        return "words @@ to_tsquery('simple', ?)";
    }
}
