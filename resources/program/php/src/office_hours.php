<?php
// ---------------------------------------------------------------------------
// The office hours ($RIVU_OFFICE_HOURS in $RIVU_TIME_ZONE): when visitors are
// answered, and what their chat is told of the operator.

const RIVU_DAYS = ['mon' => 1, 'tue' => 2, 'wed' => 3, 'thu' => 4, 'fri' => 5, 'sat' => 6, 'sun' => 7];

// The time zone of the office hours: the one set above, else the web server's.
function rivu_time_zone(): DateTimeZone
{
    $name = trim((string)rivu_setting('TIME_ZONE'));
    if ($name !== '') {
        try {
            return new DateTimeZone($name);
        } catch (Exception $e) {
            error_log('Rivu Vivo chat server: $RIVU_TIME_ZONE = \'' . $name . '\' is no time zone; the server\'s is used.');
        }
    }
    return new DateTimeZone(date_default_timezone_get());
}

// The office hours set above, read once per request (rivu_office_spans_of).
function rivu_office_spans(): ?array
{
    static $spans = false;
    if ($spans === false) {
        $spans = rivu_office_spans_of((string)rivu_setting('OFFICE_HOURS'));
    }
    return $spans;
}

// Office hours as spans [first day, last day, from, to] (days 1 Monday to
// 7 Sunday, minutes since midnight; "to" not after "from" runs past
// midnight); null for always, none for never. Hours that cannot be read are
// told to the server's log and taken as always: a typing error never shuts
// the chat.
function rivu_office_spans_of(string $setting): ?array
{
    $text = strtolower(trim($setting));
    if ($text === '' || $text === 'always') {
        return null;
    }
    if ($text === 'never') {
        return [];
    }
    $spans = [];
    foreach (explode(',', $text) as $part) {
        $day = '(mon|tue|wed|thu|fri|sat|sun)[a-z]*';
        if (!preg_match("/^\\s*(?:$day(?:\\s*-\\s*$day)?\\s+)?([0-9]{1,2}):([0-9]{2})\\s*-\\s*([0-9]{1,2}):([0-9]{2})\\s*$/",
            $part, $m) || (int)$m[4] > 59 || (int)$m[6] > 59 || (int)$m[3] * 60 + (int)$m[4] > 1440
            || (int)$m[5] * 60 + (int)$m[6] > 1440) {
            error_log('Rivu Vivo chat server: $RIVU_OFFICE_HOURS cannot be read at "' . trim($part)
                . '"; visitors are answered at any time.');
            return null;
        }
        $first = $m[1] === '' ? 1 : RIVU_DAYS[$m[1]];
        $last = $m[1] === '' ? 7 : ($m[2] === '' ? $first : RIVU_DAYS[$m[2]]);
        $spans[] = [$first, $last, (int)$m[3] * 60 + (int)$m[4], (int)$m[5] * 60 + (int)$m[6]];
    }
    return $spans;
}

// Whether $day (1 to 7) is in the days from $first to $last (Fri-Mon wraps).
function rivu_day_in(int $day, int $first, int $last): bool
{
    return $first <= $last ? $day >= $first && $day <= $last : $day >= $first || $day <= $last;
}

// Whether the unix time $now is within the office hours set above.
function rivu_office_open(int $now): bool
{
    $spans = rivu_office_spans();
    return $spans === null || rivu_office_open_at($spans, $now, rivu_time_zone());
}

// Whether the unix time $now is within the $spans (rivu_office_spans_of) in
// the time zone $zone.
function rivu_office_open_at(array $spans, int $now, DateTimeZone $zone): bool
{
    $t = (new DateTimeImmutable('@' . $now))->setTimezone($zone);
    $day = (int)$t->format('N');
    $yesterday = $day === 1 ? 7 : $day - 1;
    $minute = (int)$t->format('G') * 60 + (int)$t->format('i');
    foreach ($spans as [$first, $last, $from, $to]) {
        $overnight = $to <= $from;
        if (rivu_day_in($day, $first, $last) && $minute >= $from && ($overnight || $minute < $to)) {
            return true;
        }
        if ($overnight && rivu_day_in($yesterday, $first, $last) && $minute < $to) {
            return true;
        }
    }
    return false;
}

// What the visitors' chat is told of the operator: online only when an
// operator is present within the office hours. With office hours set, also
// whether they are closed now and what they are, to show.
function rivu_presence(bool $present): array
{
    $open = rivu_office_open(time());
    $answer = ['online' => $present && $open];
    $spans = rivu_office_spans();
    if ($spans !== null) {
        $answer['closed'] = !$open;
        $answer['hours'] = $spans === [] ? '' : trim((string)rivu_setting('OFFICE_HOURS')) . ' ('
            . rivu_time_zone()->getName() . ')';
    }
    return $answer;
}
