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
