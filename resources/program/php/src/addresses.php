<?php
// ---------------------------------------------------------------------------
// The caller's address, as the limits, the lock-out and the blocked
// addresses count it.

// Whether $addr is in the network $net ("192.0.2.0/24", "2001:db8::/32"; an
// address alone is a network of one). IPv4 and IPv6 never match each other.
function rivu_in_network(string $addr, string $net): bool
{
    $bits = null;
    if (str_contains($net, '/')) {
        [$net, $bits] = explode('/', $net, 2);
        $bits = (int)$bits;
    }
    $a = @inet_pton($addr);
    $n = @inet_pton($net);
    if ($a === false || $n === false || strlen($a) !== strlen($n)) {
        return false;
    }
    $bits = $bits ?? strlen($a) * 8;
    $whole = intdiv($bits, 8);
    if (substr($a, 0, $whole) !== substr($n, 0, $whole)) {
        return false;
    }
    $rest = $bits % 8;
    if ($rest === 0) {
        return true;
    }
    $mask = (0xFF << (8 - $rest)) & 0xFF;
    return (ord($a[$whole]) & $mask) === (ord($n[$whole]) & $mask);
}

// Whether $addr is one of the trusted proxies set at the top.
function rivu_trusted(string $addr): bool
{
    foreach (explode(',', (string)rivu_setting('TRUSTED_PROXIES')) as $net) {
        $net = trim($net);
        if ($net !== '' && rivu_in_network($addr, $net)) {
            return true;
        }
    }
    return false;
}

// The caller's address: the connection's, or, when that is a trusted proxy,
// the nearest address the proxies forwarded that is not one of them. IPv6
// callers are counted by their /64 network, as one machine may use any
// address in it.
function rivu_client_address(): string
{
    $addr = (string)($_SERVER['REMOTE_ADDR'] ?? 'unknown');
    if (rivu_trusted($addr)) {
        $hops = array_reverse(array_map('trim', explode(',', (string)($_SERVER['HTTP_X_FORWARDED_FOR'] ?? ''))));
        foreach ($hops as $hop) {
            if (!filter_var($hop, FILTER_VALIDATE_IP)) {
                break;
            }
            $addr = $hop;
            if (!rivu_trusted($hop)) {
                break;
            }
        }
    }
    return substr(rivu_address_key($addr), 0, 64);
}

// A visitor's address as the script keeps it (an IPv6 address by its /64
// network; an IPv4 address mapped into IPv6, as a web server listening on
// both gives it, as the IPv4 address it is), or what of one was typed, for a
// search by address.
function rivu_address_key(string $typed): string
{
    if (filter_var($typed, FILTER_VALIDATE_IP, FILTER_FLAG_IPV6)) {
        $bytes = inet_pton($typed);
        if ($bytes !== false && substr($bytes, 0, 12) === RIVU_MAPPED_PREFIX) {
            return inet_ntop(substr($bytes, 12));
        }
        if ($bytes !== false) {
            return bin2hex(substr($bytes, 0, 8)) . '::/64';
        }
    }
    return $typed;
}

// The first twelve bytes of an IPv4 address mapped into IPv6 (::ffff:a.b.c.d).
const RIVU_MAPPED_PREFIX = "\0\0\0\0\0\0\0\0\0\0\xff\xff";

// The network of an address kept (rivu_address_key) that one owner is
// likely to hold whole, as the operator would type it: an IPv4 address's
// /24 ("203.0.113.0/24"), an IPv6 network's /48 ("2001:db8:1::/48").
function rivu_network_of(string $key): string
{
    if (preg_match('/^([0-9a-f]{12})[0-9a-f]{4}::\/64$/', $key, $m)) {
        return inet_ntop(hex2bin($m[1] . str_repeat('0', 20))) . '/48';
    }
    if (preg_match('/^(\d+\.\d+\.\d+)\.\d+$/', $key, $m)) {
        return $m[1] . '.0/24';
    }
    return $key;
}

// An address or a network typed by the operator ("203.0.113.7",
// "203.0.113.0/24", "2001:db8::/48"), split into its address (an IPv4 one
// mapped into IPv6 as the IPv4 one) and its prefix length; null when it is
// neither.
function rivu_network_parts(string $net): ?array
{
    $bits = null;
    if (str_contains($net, '/')) {
        [$net, $bits] = explode('/', $net, 2);
        if (!preg_match('/^[0-9]{1,3}$/', $bits)) {
            return null;
        }
        $bits = (int)$bits;
    }
    $bytes = @inet_pton(trim($net));
    if ($bytes === false) {
        return null;
    }
    if (strlen($bytes) === 16 && substr($bytes, 0, 12) === RIVU_MAPPED_PREFIX) {
        $bytes = substr($bytes, 12);
        $bits = $bits === null ? null : $bits - 96;
    }
    $bits = $bits ?? strlen($bytes) * 8;
    return $bits < 0 || $bits > strlen($bytes) * 8 ? null : [inet_ntop($bytes), $bits];
}

function rivu_network_valid(string $net): bool
{
    return rivu_network_parts($net) !== null;
}

// Whether the address kept $key (rivu_address_key) is in the network $net
// the operator typed. An IPv6 visitor is kept by their /64, so a network
// narrower than a /64 holds them when it lies in that /64.
function rivu_key_in_network(string $key, string $net): bool
{
    $parts = rivu_network_parts($net);
    if ($parts === null) {
        return false;
    }
    [$address, $bits] = $parts;
    if (preg_match('/^([0-9a-f]{16})::\/64$/', $key, $m)) {
        $key = inet_ntop(hex2bin($m[1] . str_repeat('0', 16)));
        $bits = min($bits, 64);
    }
    return rivu_in_network($key, $address . '/' . $bits);
}
