<?php
// ---------------------------------------------------------------------------
// The e-mail to the site's owner ($RIVU_NOTIFY_EMAIL) for each message left
// while nobody could answer, with the visitor's address for the answer.

const RIVU_NOTIFY_HOLD_SECONDS = 120;    // a message left waits this long for the visitor's address
const RIVU_NOTIFY_BATCH = 20;            // chats whose messages one request e-mails at most

// The addresses messages left are e-mailed to; empty for none.
function rivu_notify_addresses(): array
{
    $to = [];
    foreach (explode(',', (string)rivu_setting('NOTIFY_EMAIL')) as $one) {
        $one = trim($one);
        if ($one === '') {
            continue;
        }
        if (rivu_plausible_email($one)) {
            $to[] = $one;
        } else {
            error_log('Rivu Vivo chat server: $RIVU_NOTIFY_EMAIL holds "' . $one . '", which is no e-mail address.');
        }
    }
    return $to;
}

// An address of the form name@host.domain, nothing before or after it.
function rivu_plausible_email(string $address): bool
{
    return strlen($address) <= 254 && !preg_match('/[\x00-\x20\x7F<>,;"]/', $address)
        && filter_var($address, FILTER_VALIDATE_EMAIL) !== false;
}

// The address the visitor gives for the answer; empty: none.
function rivu_email_param(): string
{
    $address = trim(rivu_param('email'));
    if ($address !== '' && !rivu_plausible_email($address)) {
        rivu_fail('bademail', 'This does not look like an e-mail address. Please check it.');
    }
    return $address;
}

// A message of the visitor's written while nobody could answer ($id, in the
// caller's transaction): it is held for the e-mail to the owner until the
// visitor has said where the answer should go, at most a little while. With
// nothing held before, every earlier message of the chat is dealt with.
// (MySQL sets the columns one after the other: "notified" looks at the
// "notify_at" before, so it comes first.)
function rivu_hold_notice(RivuDb $db, int $conv, int $id, int $now): void
{
    if (trim((string)rivu_setting('NOTIFY_EMAIL')) === '') {
        return;
    }
    $db->run('UPDATE conversations SET notified = CASE WHEN notify_at = 0 THEN ? ELSE notified END,
        notify_at = CASE WHEN email_set = 1 THEN ? WHEN notify_at > 0 THEN notify_at ELSE ? END,
        notify_upto = ? WHERE id = ?', [$id - 1, $now, $now + RIVU_NOTIFY_HOLD_SECONDS, $id, $conv]);
}

// The visitor's answer to "where may we send the answer?": kept with the
// chat (the desk shows it), and the messages held for it are e-mailed now.
function rivu_take_email(RivuDb $db, int $conv, string $address): void
{
    $now = time();
    $db->write(function (RivuDb $db) use ($conv, $address, $now) {
        $db->run('UPDATE conversations SET email = ?, email_set = 1,
            notify_at = CASE WHEN notify_at > 0 THEN ? ELSE 0 END WHERE id = ?', [$address, $now, $conv]);
    });
    rivu_send_notices_due($db, $now);
}

// When the first held messages are due (a unix time), null when none is held.
const RIVU_NOTICE_DUE = 'SELECT notify_at FROM conversations WHERE notify_at > 0 ORDER BY notify_at LIMIT 1';

// E-mails the messages left whose time has come ($due: what RIVU_NOTICE_DUE
// gave), one e-mail for each message. The messages of a chat are taken by one
// request only; an e-mail that cannot be sent is told to the server's log.
function rivu_send_notices_due(RivuDb $db, $due): void
{
    $now = time();
    if ($due === null || (int)$due > $now) {
        return;
    }
    $to = rivu_notify_addresses();
    foreach ($db->rows('SELECT id FROM conversations WHERE notify_at > 0 AND notify_at <= ? ORDER BY notify_at LIMIT '
        . RIVU_NOTIFY_BATCH, [$now]) as $row) {
        $chat = $db->write(function (RivuDb $db) use ($row, $now) {
            $c = $db->row('SELECT id, visitor, email, notified, notify_upto, notify_at FROM conversations WHERE id = ?'
                . $db->forUpdate(), [(int)$row['id']]);
            if ($c === null || (int)$c['notify_at'] <= 0 || (int)$c['notify_at'] > $now) {
                return null;  // another request took them
            }
            $db->run('UPDATE conversations SET notify_at = 0, notified = notify_upto WHERE id = ?', [(int)$c['id']]);
            $c['messages'] = $db->rows("SELECT id, body, sent FROM messages WHERE conv = ? AND sender = 'visitor'
                AND id > ? AND id <= ? ORDER BY id", [(int)$c['id'], (int)$c['notified'], (int)$c['notify_upto']]);
            return $c;
        });
        foreach ($chat === null || $to === [] ? [] : $chat['messages'] as $m) {
            rivu_mail_notice($to, $chat, $m);
        }
    }
}

// A header text in MIME encoded words of at most 45 bytes each (whole
// characters): any text, and no line break can get in.
function rivu_mime_header(string $text): string
{
    $words = [''];
    foreach (preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY) as $char) {
        if (strlen(end($words)) + strlen($char) > 45) {
            $words[] = '';
        }
        $words[count($words) - 1] .= $char;
    }
    return implode(' ', array_map(fn($w) => '=?UTF-8?B?' . base64_encode($w) . '?=', $words));
}

// The e-mail about one message left. What the visitor wrote is only ever in
// the body (quoted-printable); the visitor's address, checked, is the
// Reply-To, so answering the e-mail answers the visitor.
function rivu_mail_notice(array $to, array $chat, array $m): void
{
    $who = $chat['visitor'] !== '' ? $chat['visitor'] : 'Visitor ' . $chat['id'];
    $email = (string)$chat['email'];
    $written = (new DateTimeImmutable('@' . (int)$m['sent']))->setTimezone(rivu_time_zone());
    $body = implode("\n", [
        'A visitor left a message in the chat while nobody could answer.',
        '',
        'Visitor: ' . $who,
        'E-mail for the answer: ' . ($email !== '' ? $email : '(none given)'),
        'Written: ' . $written->format('D, j M Y H:i T'),
        'Chat: ' . $chat['id'] . ' (in the operator desk)',
        '',
        $m['body'],
        '',
    ]);
    $headers = ['MIME-Version' => '1.0', 'Content-Type' => 'text/plain; charset=UTF-8',
        'Content-Transfer-Encoding' => 'quoted-printable'];
    if ($email !== '' && rivu_plausible_email($email)) {
        $headers['Reply-To'] = $email;
    }
    $sent = @mail(implode(', ', $to), rivu_mime_header('Chat message left by ' . $who),
        quoted_printable_encode(str_replace("\n", "\r\n", $body)), $headers);
    if (!$sent) {
        error_log('Rivu Vivo chat server: the e-mail about message ' . $m['id'] . ' of chat ' . $chat['id']
            . ' could not be sent (PHP\'s mail()).');
    }
}
