<?php
// ---------------------------------------------------------------------------
// The operators' accounts: each signs in with its login name and password
// (kept only as PHP's password_hash), has a display name, a role ("admin" or
// "operator") and may be disabled. The login lines at the top of this script
// ($THE_ADMIN_USER, $THE_ADMIN_PASS, which the designer writes on every
// save) stand for one administrator's account: it is made from them with the
// tables, and takes their values whenever the script is published with
// others; a new password there ends every session and device of the account.
//
// The devices an account signed in from keep a token of their own (only its
// hash is kept here): a login that brings it is held by that device's failed
// logins alone, never by other people's (see rivu_login).

const RIVU_ADMIN = 'admin';
const RIVU_DEVICES_KEPT = 50;         // devices an account keeps; beyond, the one used longest ago goes
const RIVU_DEVICE_DAYS = 180;         // a device that has not signed in for this long is forgotten
// What a password is checked against when no account has the name given,
// so the answer takes as long either way.
const RIVU_NO_ACCOUNT_HASH = '$2y$10$1QI77iRBl5Q2G0qXHawff.idpVO6p3wnTscKYI5KrgomHUd6d1x2K';

// The operator login exactly as the designer reads it out of this script:
// the raw text between the quotes, so a backslash means the same to both.
function rivu_login_value(string $variable, string $fallback): string
{
    $source = @file_get_contents(__FILE__);
    if ($source !== false && preg_match('/\$' . $variable . '[ \t\n\r\f]+=[ \t\n\r\f]+\'(.*?)\'/is', $source, $m)) {
        return $m[1];
    }
    return $fallback;
}

// A fingerprint of this script's file as it is now: its size, times and
// identity. Publishing writes the file anew, so new login lines change it.
// Looking at it costs one look at the file; the login lines themselves are
// read, and a password checked, only when it changed. (Nothing of the file's
// content goes into it: a fast hash of a file holding the password is one
// of the password.)
function rivu_script_stamp(): int
{
    clearstatcache(true, __FILE__);
    $s = @stat(__FILE__);
    $text = $s === false ? 'none' : implode(':', [$s['size'], $s['mtime'], $s['ctime'], $s['ino'], $s['dev']]);
    return (int)hexdec(substr(hash('sha256', $text), 0, 13));
}

// The row of meta that keeps the fingerprint this web server last followed:
// several web servers sharing one database each have their own copy of the
// script, each with a fingerprint of its own.
function rivu_stamp_name(): string
{
    return 'stamp:' . substr(sha1(php_uname('n') . ' ' . __FILE__), 0, 16);
}

// Makes the account of the script's login lines follow them, in the
// caller's transaction: made when there is none yet (an empty name makes
// none; an empty password signs nobody in), renamed with the lines, given
// their password when it changed, which ends every session and device of
// the account. Keeps $stamp, the file's fingerprint this was done for.
function rivu_follow_script_login(RivuDb $db, int $stamp): void
{
    $user = rivu_login_value('THE_ADMIN_USER', (string)($GLOBALS['THE_ADMIN_USER'] ?? ''));
    $pass = rivu_login_value('THE_ADMIN_PASS', (string)($GLOBALS['THE_ADMIN_PASS'] ?? ''));
    $hash = fn() => $pass === '' ? '' : password_hash($pass, PASSWORD_DEFAULT);
    $now = time();
    $free = fn(string $login) => $login !== '' && strlen($login) <= 60
        && $db->value('SELECT 1 FROM operators WHERE login = ?', [$login]) === null;
    $account = $db->row('SELECT id, login, name, pass_hash FROM operators WHERE from_script = 1' . $db->forUpdate());
    if ($account === null) {
        if ($free($user)) {
            $db->run('INSERT INTO operators (login, name, pass_hash, role, enabled, pass_changed, created, from_script)
                VALUES (?, ?, ?, ?, 1, ?, ?, 1)', [$user, rivu_line($user, 60), $hash(), RIVU_ADMIN, $now, $now]);
        } elseif ($user !== '') {
            error_log('Rivu Vivo chat server: the login name "' . $user . '" at the top of the script is taken by'
                . ' another account, so the script\'s own login signs nobody in.');
        }
    } else {
        $id = (int)$account['id'];
        if ($account['login'] !== $user && $free($user)) {
            $db->run('UPDATE operators SET login = ?, name = CASE WHEN name = ? THEN ? ELSE name END WHERE id = ?',
                [$user, $account['name'], rivu_line($user, 60), $id]);
        }
        $same = $pass === '' ? $account['pass_hash'] === ''
            : $account['pass_hash'] !== '' && password_verify($pass, $account['pass_hash']);
        if (!$same) {
            $db->run('UPDATE operators SET pass_hash = ?, pass_changed = ? WHERE id = ?', [$hash(), $now, $id]);
            rivu_end_account_sessions($db, $id);
        }
    }
    $db->lockRow('meta', 'name', rivu_stamp_name(), ['value' => 0]);
    $db->run('UPDATE meta SET value = ? WHERE name = ?', [$stamp, rivu_stamp_name()]);
}

// Follows the script's login lines when the file changed since it last did;
// $known is the fingerprint the database keeps, when read already.
function rivu_check_script_login(RivuDb $db, $known = null): void
{
    $stamp = rivu_script_stamp();
    $known = $known ?? $db->value('SELECT value FROM meta WHERE name = ?', [rivu_stamp_name()]);
    if ((int)$known === $stamp) {
        return;
    }
    $db->write(function (RivuDb $db) use ($stamp) {
        // Locked, so one request of those that find the change follows it.
        if ((int)$db->lockRow('meta', 'name', rivu_stamp_name(), ['value' => 0])['value'] !== $stamp) {
            rivu_follow_script_login($db, $stamp);
        }
    });
}

// Every session and every device of the account $id end (in the caller's
// transaction): its password changed, or it was disabled.
function rivu_end_account_sessions(RivuDb $db, int $id): void
{
    $db->run('DELETE FROM sessions WHERE operator = ?', [$id]);
    $db->run('DELETE FROM devices WHERE operator = ?', [$id]);
}

function rivu_token_hash(string $token): string
{
    return hash('sha256', $token);
}

// The device a device token stands for, with its account's login and whether
// that is enabled; null for a token that is no device's.
function rivu_device_of(RivuDb $db, string $token): ?array
{
    if ($token === '' || strlen($token) > 128) {
        return null;
    }
    return $db->row('SELECT d.id, d.operator, o.login, o.enabled FROM devices d JOIN operators o ON o.id = d.operator
        WHERE d.token = ?', [rivu_token_hash($token)]);
}

// A new device of the account $operator, in the caller's transaction: its id
// and its token, handed out once. An account keeps RIVU_DEVICES_KEPT of them.
function rivu_new_device(RivuDb $db, int $operator, string $label, string $addr, int $now): array
{
    $token = bin2hex(random_bytes(24));
    $id = $db->insert('INSERT INTO devices (operator, token, label, created, last_used, last_addr)
        VALUES (?, ?, ?, ?, ?, ?)', [$operator, rivu_token_hash($token), $label, $now, $now, $addr]);
    $old = $db->rows('SELECT id FROM devices WHERE operator = ? ORDER BY last_used DESC, id DESC LIMIT 1000 OFFSET '
        . RIVU_DEVICES_KEPT, [$operator]);
    foreach ($old as $row) {
        $db->run('DELETE FROM sessions WHERE device = ?', [(int)$row['id']]);
        $db->run('DELETE FROM devices WHERE id = ?', [(int)$row['id']]);
    }
    return [$id, $token];
}

// What a device is called in the list of devices: the name the desk gives
// ("label"), else the browser it signed in with.
function rivu_device_label(): string
{
    $label = rivu_line(rivu_param('label'), 120);
    return $label !== '' ? $label : rivu_line((string)($_SERVER['HTTP_USER_AGENT'] ?? ''), 120);
}
