<?php
// ---------------------------------------------------------------------------
// Who may talk to the script: pages of this site, the origins set at the top,
// and the designer's own browser, known by its mark.

// Browsers send the page's origin with every request a page makes. A page of
// this site and an origin set above may talk to the script; a page of any
// other site is refused, so it can neither read the answers nor act in its
// visitors' names. A local page ("null" or "file://" as browsers name it) is
// the designer's own browser only when it carries the designer's mark: any
// site can make a page of its own send "null" (a sandboxed frame, a data:
// page). A browser asks first whether the mark may be sent (a preflight);
// that question is answered here (the answer is given back to send), the
// request that follows is checked.
function rivu_check_origin(): ?array
{
    $origin = (string)($_SERVER['HTTP_ORIGIN'] ?? '');
    $preflight = ($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'OPTIONS';
    if ($origin === '') {
        if ($preflight) {
            rivu_fail('post', 'This script takes POST and GET requests only.');
        }
        return null;
    }
    $local = $origin === 'null' || str_starts_with(strtolower($origin), 'file:');
    if ($local ? !$preflight && !rivu_program_marked() : !rivu_site_origin($origin)) {
        rivu_fail('origin', 'This chat does not take requests from pages of ' . $origin . '.');
    }
    header('Access-Control-Allow-Origin: ' . $origin);
    header('Vary: Origin');
    if ($preflight) {
        header('Access-Control-Allow-Methods: POST, GET');
        header('Access-Control-Allow-Headers: X-Rivu-Program');
        header('Access-Control-Max-Age: 600');
        return ['ok' => true];
    }
    return null;
}

// A page of this script's own host, or one of the origins set above.
function rivu_site_origin(string $origin): bool
{
    $allowed = array_filter(array_map('trim', explode(',', (string)rivu_setting('ALLOWED_ORIGINS'))));
    $host = strtolower((string)($_SERVER['HTTP_HOST'] ?? ''));
    $parts = parse_url($origin);
    $authority = strtolower(($parts['host'] ?? '') . (isset($parts['port']) ? ':' . $parts['port'] : ''));
    $same = $host !== '' && ($authority === $host
        || (!isset($parts['port']) && preg_replace('/:(80|443)$/', '', $host) === $authority));
    return $same || in_array(rtrim($origin, '/'), array_map(fn($o) => rtrim($o, '/'), $allowed), true);
}

// The designer's mark on the requests of its own browser: the operator
// password's HMAC of a fixed text, which only who knows the password can make.
// A script without a password has no mark.
function rivu_program_marked(): bool
{
    $given = (string)($_SERVER['HTTP_X_RIVU_PROGRAM'] ?? '');
    $pass = rivu_login_value('THE_ADMIN_PASS', (string)($GLOBALS['THE_ADMIN_PASS'] ?? ''));
    if ($pass === '' || $given === '') {
        return false;
    }
    // The program may not know which of its recent passwords the script on
    // the site has (a new one saved, not yet uploaded): it sends the marks of
    // a few, separated by commas.
    $mark = hash_hmac('sha256', 'rivuvivo-program', $pass);
    foreach (array_slice(explode(',', $given), 0, 4) as $one) {
        if (hash_equals($mark, strtolower(trim($one)))) {
            return true;
        }
    }
    return false;
}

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
