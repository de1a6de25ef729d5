<?php
// ---------------------------------------------------------------------------
// MariaDB and MySQL: one database several web servers share.

// Words MariaDB's FULLTEXT leaves out of its index (InnoDB's own list); such
// a word, and one shorter than three letters, is looked for in the texts.
const RIVU_FULLTEXT_SKIPS = ['a', 'about', 'an', 'are', 'as', 'at', 'be', 'by', 'com', 'de', 'en', 'for', 'from',
    'how', 'i', 'in', 'is', 'it', 'la', 'of', 'on', 'or', 'that', 'the', 'this', 'to', 'was', 'what', 'when', 'where',
    'who', 'will', 'with', 'und', 'www'];

final class RivuMysqlDb extends RivuDb
{
    public const ID_COLUMN = 'BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY';
    public const INT = 'BIGINT';
    public const REAL = 'DOUBLE';
    public const TABLE_OPTIONS = ' ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin';
    public const BODY_BYTES = 'OCTET_LENGTH(body)';
    public const WORDS_KEY = 'conv';
    public const WORDS_JOIN = ' ';

    public function __construct(PDO $pdo)
    {
        parent::__construct($pdo);
        // Locks only on the rows read for update, none on the gaps between them.
        $this->pdo->exec('SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED');
    }

    // MariaDB's texts compare case by case.
    public function textHolds(string $column): string
    {
        return "LOWER($column) LIKE LOWER(?) ESCAPE '!'";
    }

    protected function lockSchema(bool $take): void
    {
        $this->value($take ? "SELECT GET_LOCK('rivuvivo_schema', 60)" : "SELECT RELEASE_LOCK('rivuvivo_schema')");
    }

    // Words are found whatever their case: the documents compare case-blind.
    public function makeWordIndex(): bool
    {
        $this->pdo->exec('CREATE TABLE chat_words (conv BIGINT NOT NULL PRIMARY KEY,
            words MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci NOT NULL,
            FULLTEXT KEY chat_words_text (words)) ENGINE=InnoDB');
        return true;
    }

    public function keepWords(string $in): void
    {
        $this->pdo->exec('SET SESSION group_concat_max_len = 16777216');
        $this->run("INSERT IGNORE INTO chat_words (conv, words) SELECT conv, GROUP_CONCAT(body ORDER BY id SEPARATOR ' ')
            FROM messages WHERE conv IN ($in) GROUP BY conv");
    }

    // MariaDB leaves short and very common words out of its index.
    public function wordTerm(string $word): ?string
    {
        if (!preg_match('/^.{3}/u', $word) || in_array(strtolower($word), RIVU_FULLTEXT_SKIPS, true)) {
            return null;
        }
        return '+' . $word . '*';
    }

    public function wordsMatch(): string
    {
        return 'MATCH (words) AGAINST (? IN BOOLEAN MODE)';
    }
}
