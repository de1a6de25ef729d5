<?php
// ---------------------------------------------------------------------------
// The operator's desk for any browser, at <script>.php?desk.

// The page of the operator's desk: the desk script beside this script signs
// in with what the operator types; nothing of the login is in the page.
function rivu_desk_page(): RivuPage
{
    $nonce = base64_encode(random_bytes(18));
    $headers = [
        'Content-Type: text/html; charset=utf-8',
        'Cache-Control: no-store',
        'X-Content-Type-Options: nosniff',
        'X-Frame-Options: DENY',
        'Referrer-Policy: no-referrer',
        "Content-Security-Policy: default-src 'none'; script-src 'nonce-$nonce'; style-src 'nonce-$nonce'; "
            . "connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'",
    ];
    $file = __DIR__ . '/lightchat/rivudesk.js';
    $missing = 'The desk script lightchat/rivudesk.js is missing beside this chat script. Copy the folder'
        . ' "lightchat" from the program folder next to ' . basename(__FILE__) . '.';
    $present = is_file($file);
    $note = $present ? 'Loading the operator desk...' : $missing;
    $h = fn(string $text) => htmlspecialchars($text, ENT_QUOTES | ENT_HTML5, 'UTF-8');
    $page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        . "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        . "<title>Rivu Vivo operator desk</title>\n<link rel=\"icon\" href=\"data:,\">\n"
        . "<style nonce=\"$nonce\">html,body{margin:0;height:100%;font:14px/1.4 system-ui,Arial,sans-serif}"
        . "#rivu-desk-note{margin:1em}</style>\n</head>\n<body>\n"
        . "<div id=\"rivu-desk\" data-rivu-desk=\"signin\">\n<p id=\"rivu-desk-note\" role=\"alert\">" . $h($note) . "</p>\n"
        . "<noscript><p>The operator desk needs JavaScript.</p></noscript>\n</div>\n";
    if ($present) {
        // Says so on the page when the script is there but cannot be loaded.
        $page .= "<script nonce=\"$nonce\">window.addEventListener('error', function (e) {"
            . "if (e.target && e.target.tagName === 'SCRIPT') {"
            . "document.getElementById('rivu-desk-note').textContent = " . json_encode($missing, JSON_HEX_TAG) . ";}"
            . "}, true);</script>\n"
            . "<script nonce=\"$nonce\" src=\"lightchat/rivudesk.js?v=" . (int)@filemtime($file) . "\"></script>\n";
    }
    return new RivuPage($headers, $page . "</body>\n</html>\n");
}
