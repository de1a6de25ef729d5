<?php
// ---------------------------------------------------------------------------
// The e-mail to the site's owner ($RIVU_NOTIFY_EMAIL) about messages left
// while nobody could answer, with the visitor's address for the answer. A
// chat's messages wait a little for that address; then one e-mail tells
// what was left, and the next one about that chat goes ten minutes later at
// the earliest, with all left since. The e-mails of an hour are counted
// against $RIVU_MAX_NOTIFY_PER_HOUR: beyond it the messages are only counted,
// and one e-mail at the end of the hour says how many more were left
// (nothing left is lost: the desk has every one).

const RIVU_NOTIFY_HOLD_SECONDS = 120;    // a message left waits this long for the visitor's address
const RIVU_NOTIFY_GAP_SECONDS = 600;     // one e-mail per chat at most this often
const RIVU_NOTIFY_HOUR_SECONDS = 3600;   // the hour the e-mails are counted in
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
            rivu_log_once('notify', 'Rivu Vivo chat server: $RIVU_NOTIFY_EMAIL holds "' . $one
                . '", which is no e-mail address.');
        }
    }
    return $to;
}

// A plain address, name@host.domain: letters, digits and ". _ + ' -" before
// the @, a host name after it, nothing before or after it. Nothing that
// means more in a mailto: link or a header ("?", "&", "=", "%", blanks,
// brackets) gets in.
function rivu_plausible_email(string $address): bool
{
    $label = '[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?';
    return strlen($address) <= 254 && preg_match("/^[A-Za-z0-9._+'-]{1,64}@$label(?:\\.$label)+\$/D", $address)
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
// visitor has said where the answer should go, at most a little while, and
// until ten minutes after the last e-mail about the chat. With nothing held
// before, every earlier message of the chat is dealt with. (MySQL sets the
// columns one after the other: "notified" looks at the "notify_at" before,
// so it comes first.)
function rivu_hold_notice(RivuDb $db, int $conv, int $id, int $now): void
{
    if (trim((string)rivu_setting('NOTIFY_EMAIL')) === '') {
        return;
    }
    $gap = RIVU_NOTIFY_GAP_SECONDS;
    $held = $now + RIVU_NOTIFY_HOLD_SECONDS;
    $db->run('UPDATE conversations SET notified = CASE WHEN notify_at = 0 THEN ? ELSE notified END,
        notify_at = CASE WHEN notify_at > 0 THEN notify_at
            WHEN email_set = 1 THEN CASE WHEN mailed_at + ? > ? THEN mailed_at + ? ELSE ? END
            ELSE CASE WHEN mailed_at + ? > ? THEN mailed_at + ? ELSE ? END END,
        notify_upto = ? WHERE id = ?', [$id - 1, $gap, $now, $gap, $now, $gap, $held, $gap, $held, $id, $conv]);
}

// The visitor's answer to "where may we send the answer?": kept with the
// chat (the desk shows it), and the messages held for it are e-mailed now
// (or ten minutes after the chat's last e-mail).
function rivu_take_email(RivuDb $db, int $conv, string $address): void
{
    $now = time();
    $gap = RIVU_NOTIFY_GAP_SECONDS;
    $db->write(function (RivuDb $db) use ($conv, $address, $now, $gap) {
        $db->run('UPDATE conversations SET email = ?, email_set = 1, notify_at = CASE WHEN notify_at = 0 THEN 0
            WHEN mailed_at + ? > ? THEN mailed_at + ? ELSE ? END WHERE id = ?', [$address, $gap, $now, $gap, $now, $conv]);
    });
    rivu_send_notices_due($db, $now, $db->value(RIVU_DIGEST_DUE));
}

// When the first held messages are due (a unix time), null when none is held.
const RIVU_NOTICE_DUE = 'SELECT notify_at FROM conversations WHERE notify_at > 0 ORDER BY notify_at LIMIT 1';
// When the e-mail saying how many more messages were left is due, null when none is.
const RIVU_DIGEST_DUE = "SELECT value FROM meta WHERE name = 'digestat' AND value > 0";

// E-mails what was left whose time has come ($due, $digest: what
// RIVU_NOTICE_DUE and RIVU_DIGEST_DUE gave): one e-mail for each chat, with
// its messages left since the last one, and the hour's count when due. The
// messages of a chat are taken by one request only; an e-mail that cannot be
// sent is told to the server's log.
function rivu_send_notices_due(RivuDb $db, $due, $digest = null): void
{
    $now = time();
    $dueChats = $due !== null && (int)$due <= $now;
    $dueDigest = $digest !== null && (int)$digest > 0 && (int)$digest <= $now;
    if (!$dueChats && !$dueDigest) {
        return;
    }
    $to = rivu_notify_addresses();
    if ($dueDigest) {
        $more = $db->write(function (RivuDb $db) use ($now, $to) {
            $at = (int)$db->value("SELECT value FROM meta WHERE name = 'digestat'" . $db->forUpdate());
            if ($at <= 0 || $at > $now) {
                return 0;  // another request took it
            }
            $more = (int)$db->value("SELECT value FROM meta WHERE name = 'mailmissed'");
            $db->run("UPDATE meta SET value = 0 WHERE name IN ('digestat', 'mailmissed')");
            if ($to === [] || $more === 0) {
                return 0;
            }
            rivu_take_mail_slot($db, $now, 0, true);  // the first e-mail of the new hour
            return $more;
        });
        if ($more > 0) {
            rivu_mail_digest($to, $more);
        }
    }
    if (!$dueChats) {
        return;
    }
    foreach ($db->rows('SELECT id FROM conversations WHERE notify_at > 0 AND notify_at <= ? ORDER BY notify_at LIMIT '
        . RIVU_NOTIFY_BATCH, [$now]) as $row) {
        $chat = $db->write(function (RivuDb $db) use ($row, $now, $to) {
            $c = $db->row('SELECT id, visitor, email, notified, notify_upto, notify_at FROM conversations WHERE id = ?'
                . $db->forUpdate(), [(int)$row['id']]);
            if ($c === null || (int)$c['notify_at'] <= 0 || (int)$c['notify_at'] > $now) {
                return null;  // another request took them
            }
            $db->run('UPDATE conversations SET notify_at = 0, notified = notify_upto, mailed_at = ? WHERE id = ?',
                [$now, (int)$c['id']]);
            $c['messages'] = $db->rows("SELECT id, body, sent FROM messages WHERE conv = ? AND sender = 'visitor'
                AND id > ? AND id <= ? ORDER BY id", [(int)$c['id'], (int)$c['notified'], (int)$c['notify_upto']]);
            $c['mail'] = $to !== [] && $c['messages'] !== [] && rivu_take_mail_slot($db, $now, count($c['messages']));
            return $c;
        });
        if ($chat !== null && $chat['mail']) {
            rivu_mail_notice($to, $chat, $chat['messages']);
        }
    }
}

// One e-mail of the hour, in the caller's transaction: true while the hour
// has e-mails left ($always: taken in any case); otherwise its $messages are
// counted for the e-mail at the end of the hour, and false.
function rivu_take_mail_slot(RivuDb $db, int $now, int $messages, bool $always = false): bool
{
    $hour = (int)$db->value("SELECT value FROM meta WHERE name = 'mailhour'" . $db->forUpdate());
    if ($hour <= $now - RIVU_NOTIFY_HOUR_SECONDS) {
        $hour = $now;
        $db->run("UPDATE meta SET value = CASE WHEN name = 'mailhour' THEN ? ELSE 0 END
            WHERE name IN ('mailhour', 'mailcount')", [$now]);
    }
    $cap = max(1, (int)(rivu_setting('MAX_NOTIFY_PER_HOUR') ?? 20));
    if ($always || (int)$db->value("SELECT value FROM meta WHERE name = 'mailcount'") < $cap) {
        $db->run("UPDATE meta SET value = value + 1 WHERE name = 'mailcount'");
        return true;
    }
    $db->run("UPDATE meta SET value = value + ? WHERE name = 'mailmissed'", [$messages]);
    $db->run("UPDATE meta SET value = ? WHERE name = 'digestat' AND value = 0", [$hour + RIVU_NOTIFY_HOUR_SECONDS]);
    return false;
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

// The e-mail about what one chat left ($messages, in order). What the
// visitor wrote is only ever in the body (quoted-printable); the visitor's
// address, checked, is the Reply-To, so answering the e-mail answers the
// visitor.
function rivu_mail_notice(array $to, array $chat, array $messages): void
{
    $who = $chat['visitor'] !== '' ? $chat['visitor'] : 'Visitor ' . $chat['id'];
    $email = (string)$chat['email'];
    $count = count($messages);
    $lines = [
        $count === 1 ? 'A visitor left a message in the chat while nobody could answer.'
            : "A visitor left $count messages in the chat while nobody could answer.",
        '',
        'Visitor: ' . $who,
        'E-mail for the answer: ' . ($email !== '' ? $email : '(none given)'),
        'Chat: ' . $chat['id'] . ' (in the operator desk)',
    ];
    foreach ($messages as $m) {
        $written = (new DateTimeImmutable('@' . (int)$m['sent']))->setTimezone(rivu_time_zone());
        array_push($lines, '', 'Written: ' . $written->format('D, j M Y H:i T'), '', $m['body']);
    }
    $lines[] = '';
    $headers = ['MIME-Version' => '1.0', 'Content-Type' => 'text/plain; charset=UTF-8',
        'Content-Transfer-Encoding' => 'quoted-printable'];
    if ($email !== '' && rivu_plausible_email($email)) {
        $headers['Reply-To'] = $email;
    }
    $subject = ($count === 1 ? 'Chat message left by ' : "$count chat messages left by ") . $who;
    $sent = @mail(implode(', ', $to), rivu_mime_header($subject),
        quoted_printable_encode(str_replace("\n", "\r\n", implode("\n", $lines))), $headers);
    if (!$sent) {
        error_log('Rivu Vivo chat server: the e-mail about chat ' . $chat['id'] . ' could not be sent (PHP\'s mail()).');
    }
}

// The e-mail at the end of an hour whose e-mails ran out: how many more
// messages were left meanwhile.
function rivu_mail_digest(array $to, int $more): void
{
    $cap = max(1, (int)(rivu_setting('MAX_NOTIFY_PER_HOUR') ?? 20));
    $text = ($more === 1 ? '1 more message was left' : "$more more messages were left")
        . ' in the chat while nobody could answer, beyond the ' . $cap . ' e-mails an hour this chat sends.'
        . "\n\nRead them in the operator desk: nothing left is lost.\n";
    $headers = ['MIME-Version' => '1.0', 'Content-Type' => 'text/plain; charset=UTF-8',
        'Content-Transfer-Encoding' => 'quoted-printable'];
    $subject = $more === 1 ? '1 more chat message was left' : "$more more chat messages were left";
    if (!@mail(implode(', ', $to), rivu_mime_header($subject), quoted_printable_encode(str_replace("\n", "\r\n", $text)),
        $headers)) {
        error_log('Rivu Vivo chat server: the e-mail about ' . $more . ' more messages left could not be sent (PHP\'s mail()).');
    }
}
