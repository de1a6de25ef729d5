<?php
// ---------------------------------------------------------------------------
// The operator's sessions and login, and the limits that keep guessing and
// flooding out: the login lock-out and budget, the token buckets of sends.

const RIVU_PRESENCE_SECONDS = 30;     // the operator counts as present this long after the console's last poll
const RIVU_SESSION_SECONDS = 3600;    // an operator key that has not been used this long is forgotten
const RIVU_MAX_FAILURES = 5;          // failed logins from one address before it is locked out
const RIVU_LOCKOUT_SECONDS = 300;     // how long a locked-out address waits
const RIVU_ALL_ADDRESSES = '*';       // the failures of all addresses together

// An operator is present while a desk that is not set to away polls.
const RIVU_PRESENT = 'SELECT 1 FROM sessions WHERE last_seen >= ? AND away = 0 LIMIT 1';

function rivu_operator_present(RivuDb $db): bool
{
    return $db->value(RIVU_PRESENT, [time() - RIVU_PRESENCE_SECONDS]) !== null;
}

function rivu_key_hash(string $key): string
{
    return hash('sha256', $key);
}

// Counts a login attempt from $addr at $now before its password is looked
// at, in one write with the check, so logins sent all at once cannot slip
// past the limits: the address's failures (RIVU_MAX_FAILURES within
// RIVU_LOCKOUT_SECONDS), and those of all addresses together
// ($RIVU_MAX_LOGIN_FAILURES), which an operator signed in already
// ($signedIn) is not held by. Gives the seconds to wait, 0 when the
// password may be looked at (the attempt then counts as a failure until
// the login succeeds).
function rivu_count_login(RivuDb $db, string $addr, int $now, bool $signedIn): int
{
    return $db->write(function (RivuDb $db) use ($addr, $now, $signedIn) {
        $f = $db->lockRow('failures', 'addr', $addr, ['count' => 0, 'last' => 0]);
        $count = (int)$f['last'] <= $now - RIVU_LOCKOUT_SECONDS ? 0 : (int)$f['count'];
        if ($count >= RIVU_MAX_FAILURES) {
            return RIVU_LOCKOUT_SECONDS - ($now - (int)$f['last']);
        }
        if (!$signedIn) {
            // One row for everybody ("*" is no address): its count runs
            // from the first failure of the window, kept in "last".
            $all = $db->lockRow('failures', 'addr', RIVU_ALL_ADDRESSES, ['count' => 0, 'last' => $now]);
            $expired = (int)$all['last'] <= $now - RIVU_LOCKOUT_SECONDS;
            $window = $expired ? $now : (int)$all['last'];
            $total = $expired ? 0 : (int)$all['count'];
            if ($total >= (int)rivu_setting('MAX_LOGIN_FAILURES')) {
                return max(1, RIVU_LOCKOUT_SECONDS - ($now - $window));
            }
            $db->run('UPDATE failures SET count = ?, last = ? WHERE addr = ?', [$total + 1, $window, RIVU_ALL_ADDRESSES]);
        }
        $db->run('UPDATE failures SET count = ?, last = ? WHERE addr = ?', [$count + 1, $now, $addr]);
        return 0;
    });
}

// The operator's login: a new key for the desk, and what happened while
// nobody was signed in.
function rivu_login(RivuDb $db, string $adminUser, string $adminPass): array
{
    $addr = rivu_client_address();
    $now = time();
    $user = rivu_param('user');
    $pass = rivu_param('pass');
    // An operator signed in already (a console signing in again, a second
    // window) brings its key and is not held by the failures of others.
    $given = rivu_param('key');
    $signedIn = $given !== '' && $db->value('SELECT 1 FROM sessions WHERE skey = ? AND last_seen >= ?',
        [rivu_key_hash($given), $now - RIVU_SESSION_SECONDS]) !== null;
    $wait = rivu_count_login($db, $addr, $now, $signedIn);
    if ($wait > 0) {
        rivu_fail('throttled', 'Too many failed logins. Try again in ' . $wait . ' seconds.', ['retry' => $wait]);
    }
    // Both values are compared through their hashes, so the time taken tells
    // nothing about their length or how much of them matched.
    $userOk = hash_equals(hash('sha256', $adminUser), hash('sha256', $user));
    $passOk = hash_equals(hash('sha256', $adminPass), hash('sha256', $pass));
    if (!$userOk || !$passOk || $adminPass === '') {
        rivu_fail('badlogin', 'Wrong user name or password.');
    }
    $key = bin2hex(random_bytes(20));
    $db->write(function (RivuDb $db) use ($addr, $now, $key, $signedIn) {
        $db->run('DELETE FROM failures WHERE addr = ?', [$addr]);
        if (!$signedIn) {
            // The operator's own login is no failure of the window.
            $db->run('UPDATE failures SET count = count - 1 WHERE addr = ? AND count > 0', [RIVU_ALL_ADDRESSES]);
        }
        $db->run('DELETE FROM sessions WHERE last_seen < ?', [$now - RIVU_SESSION_SECONDS]);
        $db->run('INSERT INTO sessions (skey, last_seen) VALUES (?, ?)', [rivu_key_hash($key), $now]);
    });
    // What happened while nobody was signed in.
    $counts = rivu_list_counts($db);
    return ['ok' => true, 'key' => $key, 'user' => $adminUser, 'waiting' => $counts['waiting'],
        'offline' => $counts['offline']];
}

// Checks the operator's key and marks the operator present; the key's hash.
function rivu_operator(RivuDb $db): string
{
    $given = rivu_param('key');
    $key = rivu_key_hash($given);
    $now = time();
    $seen = $db->value('SELECT last_seen FROM sessions WHERE skey = ?', [$key]);
    if ($given === '' || $seen === null || $now - (int)$seen > RIVU_SESSION_SECONDS) {
        rivu_fail('nologin', 'Please log in again.');
    }
    if ((int)$seen !== $now) {
        $db->write(function (RivuDb $db) use ($key, $now) {
            $db->run('UPDATE sessions SET last_seen = ? WHERE skey = ?', [$now, $key]);
        });
    }
    return $key;
}

// A steady rate with a burst: $tokens were left at $at; one is taken now.
// Gives [allowed, tokens left, seconds until the next one].
function rivu_take_token(float $tokens, float $at, float $rate, float $burst, float $now): array
{
    $tokens = min($burst, $tokens + max(0.0, $now - $at) * $rate);
    if ($tokens < 1.0) {
        return [false, $tokens, (int)ceil((1.0 - $tokens) / max($rate, 1e-6))];
    }
    return [true, $tokens - 1.0, 0];
}
