<?php
// ---------------------------------------------------------------------------
// Everything below is the server side of a published chat: the chat movie of
// the visitors and the operator console both talk to this script. Requests are
// form fields sent by POST, the field "a" naming the action (the visitor's
// status and poll may also be asked by GET); every answer is a JSON object
// with "ok" true or false, and a refusal carries "error" and a "message" to show.
//
// Visitor actions:  status | open [name] [vid url title ref lang tz zone] | send conv token text [sid]
//                   poll conv token [since] [typing] [url title]
//                   email conv token email (the address for the answer; empty: none)
// Operator actions: login user pass [key] | list key [page] [since] | read key conv [since] [typing]
//                   answer key conv text [sid] | close key conv | closeempty key
//                   closed key [page] | block key conv | blocked key | unblock key addr
//                   canned key | cannedsave key [id] name text | canneddelete key id
//                   search key [q] [visitor] [addr] [from] [to] [page] | export key conv | erase key conv
//                   presence key status (online or away) | logout key
// The operator's desk itself, a page for any browser, is served at <script>.php?desk.

// ---------------------------------------------------------------------------
// The request and its answer. A request's fields are read through
// rivu_param(); an action answers by returning an array (sent as JSON) or a
// RivuPage; a refusal anywhere is rivu_fail(), which ends the action there.
// The dispatcher (the last of the script) sends what comes back.

// The protocol's fields: a POST carrying one of them in its address is refused.
const RIVU_FIELDS = ['a', 'name', 'conv', 'token', 'text', 'sid', 'since', 'user', 'pass', 'key', 'page', 'status',
    'addr', 'email'];

// A setting at the top of the script ($RIVU_<name>); null when it is missing.
function rivu_setting(string $name)
{
    return $GLOBALS['RIVU_' . $name] ?? null;
}

// The fields of the request: the body of a POST, the query of a GET.
function rivu_fields(): array
{
    return ($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'POST' ? $_POST : $_GET;
}

// A text field; a field sent as a list or under a name with brackets is refused.
function rivu_param(string $name): string
{
    $v = rivu_fields()[$name] ?? '';
    if (!is_string($v)) {
        rivu_fail('badfield', 'The field "' . $name . '" must be plain text.');
    }
    return $v;
}

function rivu_int_param(string $name): int
{
    $v = rivu_param($name);
    if ($v !== '' && !preg_match('/^[0-9]{1,18}$/', $v)) {
        rivu_fail('badfield', 'The field "' . $name . '" must be a whole number.');
    }
    return (int)$v;
}

// A refused request: what the caller is told, {"ok": false, "error": ...,
// "message": ...} and any extra fields ("retry": seconds to wait).
final class RivuRefusal extends Exception
{
    public string $error;
    public array $extra;

    public function __construct(string $error, string $message, array $extra = [])
    {
        parent::__construct($message);
        $this->error = $error;
        $this->extra = $extra;
    }

    public function answer(): array
    {
        return array_merge(['ok' => false, 'error' => $this->error, 'message' => $this->getMessage()], $this->extra);
    }
}

// Refuses the request: nothing more of the action runs (a write under way is
// undone), and the dispatcher answers with the refusal.
function rivu_fail(string $error, string $message, array $extra = []): void
{
    throw new RivuRefusal($error, $message, $extra);
}

// An answer that is not JSON (the desk page): its header lines and its body.
final class RivuPage
{
    public array $headers;
    public string $body;

    public function __construct(array $headers, string $body)
    {
        $this->headers = $headers;
        $this->body = $body;
    }
}

// A request PHP could not take whole reaches the script with fewer fields or
// none: a body larger than post_max_size, more fields than max_input_vars.
function rivu_check_request(): void
{
    $method = $_SERVER['REQUEST_METHOD'] ?? 'GET';
    $last = error_get_last();
    $startup = $last !== null ? (string)$last['message'] : '';
    $length = (int)($_SERVER['CONTENT_LENGTH'] ?? 0);
    if (str_contains($startup, 'Input variables exceeded')
        || str_contains($startup, 'POST Content-Length')
        || ($method === 'POST' && $length > 0 && $_POST === [])) {
        rivu_fail('badrequest', 'The request was too large or had too many fields, and was not read.');
    }
    if ($method === 'POST' && array_intersect_key($_GET, array_flip(RIVU_FIELDS)) !== []) {
        // A field in the address ends up in the server's access log.
        rivu_fail('post', 'Send the fields in the body of the request, not in its address.');
    }
    if ($method !== 'POST' && $method !== 'GET' && $method !== 'HEAD' && $method !== 'OPTIONS') {
        rivu_fail('post', 'This script takes POST and GET requests only.');
    }
}
