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

// A page of this script's own host, or one of the origins set above. The
// page's port is the one its origin names, else its scheme's default; the
// script's own is the one in the Host header. A web server may pass the host
// without its port (nginx's $host, which Debian's fastcgi_params sends as
// HTTP_HOST): the port it took the request on counts then, and so do the
// default ports, which a browser leaves out of the Host header itself. The
// default ports of http and https stand for each other.
function rivu_site_origin(string $origin): bool
{
    $allowed = array_filter(array_map('trim', explode(',', (string)rivu_setting('ALLOWED_ORIGINS'))));
    $parts = parse_url($origin) ?: [];
    $page = strtolower($parts['host'] ?? '');
    $pagePort = $parts['port'] ?? (strtolower($parts['scheme'] ?? '') === 'https' ? 443 : 80);
    $same = false;
    if ($page !== '' && preg_match('/^(\[[0-9a-f:.]+\]|[^:\[\]]+)(?::([0-9]{1,5}))?$/',
        strtolower((string)($_SERVER['HTTP_HOST'] ?? '')), $own)) {
        $ports = isset($own[2]) ? [(int)$own[2]] : [];
        $served = (string)($_SERVER['SERVER_PORT'] ?? '');
        if ($ports === [] && ctype_digit($served)) {
            $ports[] = (int)$served;
        }
        if (!isset($own[2]) || array_intersect($ports, [80, 443]) !== []) {
            array_push($ports, 80, 443);
        }
        $same = $own[1] === $page && in_array($pagePort, $ports, true);
    }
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
