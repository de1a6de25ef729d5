<?php
// ---------------------------------------------------------------------------
// The dispatcher, the only code of the script that acts: it checks the
// request, finds the action in RIVU_ACTIONS (actions.php), runs its handler
// and sends the one answer the handler returns, or the refusal it threw.

// The answer to the request: what its action's handler returns, or the
// refusal thrown on the way. An error nobody expected is written to the
// server's log and answered as the server's; a database with no room left
// is told as such, so the visitor and the operator know that nothing new
// can be kept now (the chats keep what they could not send and try again).
function rivu_answer(): array
{
    try {
        rivu_check_request();
        $preflight = rivu_check_origin();
        if ($preflight !== null) {
            return $preflight;
        }
        $method = $_SERVER['REQUEST_METHOD'] ?? 'GET';
        $action = rivu_param('a');
        $entry = RIVU_ACTIONS[$action] ?? null;
        if ($method !== 'POST' && ($entry === null || $entry[1] !== RIVU_ANYONE_BY_GET)) {
            rivu_fail('post', 'This action is taken by POST only.');
        }
        if ($action === '' && rivu_fields() !== []) {
            rivu_fail('badaction', 'The request does not say what to do.');
        }
        $db = rivu_open_db();
        rivu_allow_local($db, $action);
        if ($entry === null) {
            rivu_fail('badaction', 'Unknown action.');
        }
        [$handler, $who] = $entry;
        return $who === RIVU_OPERATOR ? $handler($db, rivu_operator($db)) : $handler($db);
    } catch (RivuRefusal $refusal) {
        return $refusal->answer();
    } catch (Throwable $e) {
        error_log('Rivu Vivo chat server: ' . $e->getMessage());
        if (rivu_database_full($e)) {
            return (new RivuRefusal('cannotstore', RIVU_CANNOT_STORE))->answer();
        }
        return (new RivuRefusal('server', 'The chat server could not handle the request.'))->answer();
    }
}

// Sends an answer: a page with its own header lines, or JSON.
function rivu_send($answer): void
{
    if ($answer instanceof RivuPage) {
        foreach ($answer->headers as $line) {
            header($line);
        }
        echo $answer->body;
        return;
    }
    // The tag and quote escapes keep the answer inert should anything ever
    // show it as HTML; the decoded texts are unchanged.
    echo json_encode($answer, JSON_HEX_TAG | JSON_HEX_AMP | JSON_HEX_APOS | JSON_HEX_QUOT | JSON_UNESCAPED_UNICODE);
}

function rivu_main(): void
{
    if (($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'GET' && array_keys($_GET) === ['desk']) {
        rivu_send(rivu_desk_page());
        return;
    }
    header('Content-Type: application/json; charset=utf-8');
    header('Cache-Control: no-store, no-cache, must-revalidate');
    header('X-Content-Type-Options: nosniff');
    rivu_send(rivu_answer());
}

rivu_main();
