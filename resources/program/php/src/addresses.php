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
// network, an IPv4 address mapped into IPv6 as it is), or what of one was
// typed, for a search by address.
function rivu_address_key(string $typed): string
{
    if (filter_var($typed, FILTER_VALIDATE_IP, FILTER_FLAG_IPV6)) {
        $bytes = inet_pton($typed);
        if ($bytes !== false && substr($bytes, 0, 12) !== "\0\0\0\0\0\0\0\0\0\0\xff\xff") {
            return bin2hex(substr($bytes, 0, 8)) . '::/64';
        }
    }
    return $typed;
}
