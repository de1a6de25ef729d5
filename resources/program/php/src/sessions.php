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
// ($signedIn) is not held by. $addr may also be the key of a device
// ("device:<id>"), counted as an address is. Gives the seconds to wait, 0
// when the password may be looked at (the attempt then counts as a failure
// until the login succeeds).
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

// The operator's login ("user", "pass"; "device", the token of a device
// that signed in before; "label", what to call a new device): a new key for
// the desk, the device token to keep (a new one when none or another's was
// given), who signed in, and what happened while nobody was signed in. A
// device of the account signing in is held only by its own failed logins,
// so other people's failures (at its address, or of all addresses) never
// keep it out; every other login is counted as rivu_count_login says. A
// refusal tells how many tries are left before a pause ("left").
function rivu_login(RivuDb $db): array
{
    $addr = rivu_client_address();
    $now = time();
    $user = rivu_param('user');
    $pass = rivu_param('pass');
    rivu_check_script_login($db);
    // An operator signed in already (a console signing in again, a second
    // window) brings its key and is not held by the failures of others.
    $given = rivu_param('key');
    $signedIn = $given !== '' && $db->value('SELECT 1 FROM sessions WHERE skey = ? AND last_seen >= ?',
        [rivu_key_hash($given), $now - RIVU_SESSION_SECONDS]) !== null;
    $token = rivu_param('device');
    $device = rivu_device_of($db, $token);
    $known = $device !== null && (int)$device['enabled'] === 1
        && hash_equals(hash('sha256', (string)$device['login']), hash('sha256', $user));
    $counted = $known ? 'device:' . (int)$device['id'] : $addr;
    $wait = rivu_count_login($db, $counted, $now, $signedIn || $known);
    if ($wait > 0) {
        rivu_fail('throttled', 'Too many failed logins. Try again in ' . $wait . ' seconds.', ['retry' => $wait]);
    }
    // The password is checked as long for a name no account has.
    $account = $db->row('SELECT id, login, name, role, pass_hash, enabled FROM operators WHERE login = ?', [$user]);
    $hash = $account !== null && $account['pass_hash'] !== '' ? $account['pass_hash'] : RIVU_NO_ACCOUNT_HASH;
    $right = password_verify($pass, $hash);
    if (!$right || $account === null || $account['pass_hash'] === '' || (int)$account['enabled'] !== 1) {
        $failed = (int)$db->value('SELECT count FROM failures WHERE addr = ?', [$counted]);
        rivu_fail('badlogin', 'Wrong user name or password.', ['left' => max(0, RIVU_MAX_FAILURES - $failed)]);
    }
    $key = bin2hex(random_bytes(20));
    $id = (int)$account['id'];
    $label = rivu_device_label();
    $token = $db->write(function (RivuDb $db) use ($addr, $now, $key, $signedIn, $known, $counted, $device, $id,
            $token, $label) {
        $db->run('DELETE FROM failures WHERE addr = ?', [$counted]);
        if (!$signedIn && !$known) {
            // The operator's own login is no failure of the window.
            $db->run('UPDATE failures SET count = count - 1 WHERE addr = ? AND count > 0', [RIVU_ALL_ADDRESSES]);
        }
        if ($known) {
            $deviceId = (int)$device['id'];
            $db->run('UPDATE devices SET last_used = ?, last_addr = ? WHERE id = ?', [$now, $addr, $deviceId]);
        } else {
            [$deviceId, $token] = rivu_new_device($db, $id, $label, $addr, $now);
        }
        $db->run('DELETE FROM sessions WHERE last_seen < ?', [$now - RIVU_SESSION_SECONDS]);
        $db->run('INSERT INTO sessions (skey, last_seen, operator, device, started) VALUES (?, ?, ?, ?, ?)',
            [rivu_key_hash($key), $now, $id, $deviceId, $now]);
        return $token;
    });
    // What happened while nobody was signed in.
    $counts = rivu_list_counts($db);
    return ['ok' => true, 'key' => $key, 'user' => $account['login'], 'name' => $account['name'],
        'role' => $account['role'], 'device' => $token, 'waiting' => $counts['waiting'],
        'offline' => $counts['offline']];
}

// The live session of the key $given, with its account: last_seen, operator,
// device, login, name, role; null when there is none (never given, ended,
// forgotten after an hour unused, its account disabled). The script's login
// lines are followed first when the script changed, so a session a new
// password ended is not taken.
function rivu_session_row(RivuDb $db, string $given): ?array
{
    if ($given === '') {
        return null;
    }
    $key = rivu_key_hash($given);
    $look = fn() => $db->row('SELECT s.last_seen, s.operator, s.device, o.login, o.name, o.role, o.enabled,
        (SELECT value FROM meta WHERE name = ?) AS stamp
        FROM sessions s JOIN operators o ON o.id = s.operator WHERE s.skey = ?', [rivu_stamp_name(), $key]);
    $row = $look();
    if ($row !== null && (int)$row['stamp'] !== rivu_script_stamp()) {
        rivu_check_script_login($db, $row['stamp']);
        $row = $look();
    }
    if ($row === null || (int)$row['enabled'] !== 1 || time() - (int)$row['last_seen'] > RIVU_SESSION_SECONDS) {
        return null;
    }
    return $row;
}

// Checks the operator's key and marks the operator present. Gives the
// operator signed in, as every desk action is handed it: their account's
// "id", "login", "name" and "role", and the desk's own "session" (the key's
// hash) and "device" (the id of the device it signed in from).
function rivu_operator(RivuDb $db): array
{
    $given = rivu_param('key');
    $row = rivu_session_row($db, $given);
    if ($row === null) {
        rivu_fail('nologin', 'Please log in again.');
    }
    $key = rivu_key_hash($given);
    $now = time();
    if ((int)$row['last_seen'] !== $now) {
        $db->write(function (RivuDb $db) use ($key, $now) {
            $db->run('UPDATE sessions SET last_seen = ? WHERE skey = ?', [$now, $key]);
        });
    }
    return ['id' => (int)$row['operator'], 'login' => $row['login'], 'name' => $row['name'], 'role' => $row['role'],
        'session' => $key, 'device' => (int)$row['device']];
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
