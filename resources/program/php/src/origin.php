<?php
// ---------------------------------------------------------------------------
// Who may talk to the script: pages of this site, the origins set at the top,
// and local pages (the designer's own browser) that bring an operator's session.

// Browsers send the page's origin with every request a page makes. A page of
// this site and an origin set above may talk to the script; a page of any
// other site is refused, so it can neither read the answers nor act in its
// visitors' names. A local page ("null" or "file://" as browsers name it) is
// answered only when it brings the session of an operator signed in: any
// site can make a page of its own send "null" (a sandboxed frame, a data:
// page), and such a page has none. The session comes in the field "key" (the
// desk's actions) or in the header X-Rivu-Session (the visitor's actions the
// designer's preview makes); only "login" needs none, and it counts against
// the login budgets as from anywhere else. That check needs the database:
// rivu_allow_local() makes it. A browser asks first whether the header may
// be sent (a preflight); that question is answered here (the answer is given
// back to send).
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
    if (rivu_local_origin($origin)) {
        if (!$preflight) {
            return null;  // answered once its session is known (rivu_allow_local)
        }
    } elseif (!rivu_site_origin($origin)) {
        rivu_fail('origin', 'This chat does not take requests from pages of ' . $origin . '.');
    }
    rivu_allow_origin($origin);
    if ($preflight) {
        header('Access-Control-Allow-Methods: POST, GET');
        header('Access-Control-Allow-Headers: X-Rivu-Session');
        header('Access-Control-Max-Age: 600');
        return ['ok' => true];
    }
    return null;
}

// Lets the page of $origin read the answer.
function rivu_allow_origin(string $origin): void
{
    header('Access-Control-Allow-Origin: ' . $origin);
    header('Vary: Origin');
}

// A local page, as browsers name its origin: "null" or a file:// address.
function rivu_local_origin(string $origin): bool
{
    return $origin === 'null' || str_starts_with(strtolower($origin), 'file:');
}

// The request of a local page for $action, once the database is open: it is
// taken (and its answer may be read) only with a live operator's session, or
// for the login itself. Without any session its answer cannot be read; one
// that brings a session the script does not know (any more) is told so, and
// nothing else, so the program's desk knows to sign in again.
function rivu_allow_local(RivuDb $db, string $action): void
{
    $origin = (string)($_SERVER['HTTP_ORIGIN'] ?? '');
    if ($origin === '' || !rivu_local_origin($origin)) {
        return;
    }
    $given = (string)($_SERVER['HTTP_X_RIVU_SESSION'] ?? '');
    if ($given === '') {
        $given = rivu_param('key');
    }
    if ($action !== 'login') {
        if ($given === '') {
            rivu_fail('origin', 'This chat does not take requests from pages of ' . $origin
                . ' without an operator signed in.');
        }
        if (rivu_session_row($db, $given) === null) {
            rivu_allow_origin($origin);
            rivu_fail('nologin', 'Please log in again.');
        }
    }
    rivu_allow_origin($origin);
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
