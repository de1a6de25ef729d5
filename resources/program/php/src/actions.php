<?php
// ---------------------------------------------------------------------------
// The actions of the protocol, each with its handler: the one table the
// dispatcher goes by (the map at the top of request.php says what each takes).
//
// A new action: its handler in the file of its group (visitor_actions.php,
// desk_actions.php, history.php, canned.php), a function of the database
// that returns the answer (an array, sent as JSON) and refuses with
// rivu_fail(); one row below; a line in the map of actions.

// Who may ask for an action.
const RIVU_ANYONE_BY_GET = 'anyone, GET too';  // visitors, also by GET (the answer a proxy may keep)
const RIVU_ANYONE = 'anyone';                  // visitors and the login, by POST
const RIVU_OPERATOR = 'operator';              // the signed-in operator, by POST: the key is checked first

// Every action: its name => [handler, who may ask]. A handler is called with
// the database; an operator's also with the hash of the desk's key after it.
const RIVU_ACTIONS = [
    '' => ['rivu_status', RIVU_ANYONE_BY_GET],  // a request without fields
    'status' => ['rivu_status', RIVU_ANYONE_BY_GET],
    'open' => ['rivu_visitor_open', RIVU_ANYONE],
    'send' => ['rivu_visitor_send', RIVU_ANYONE],
    'poll' => ['rivu_visitor_poll', RIVU_ANYONE_BY_GET],
    'email' => ['rivu_visitor_email', RIVU_ANYONE],
    'login' => ['rivu_desk_login', RIVU_ANYONE],
    'list' => ['rivu_desk_list', RIVU_OPERATOR],
    'read' => ['rivu_desk_read', RIVU_OPERATOR],
    'answer' => ['rivu_desk_answer', RIVU_OPERATOR],
    'close' => ['rivu_desk_close', RIVU_OPERATOR],
    'closeempty' => ['rivu_desk_close_empty', RIVU_OPERATOR],
    'block' => ['rivu_desk_block', RIVU_OPERATOR],
    'blocked' => ['rivu_desk_blocked', RIVU_OPERATOR],
    'unblock' => ['rivu_desk_unblock', RIVU_OPERATOR],
    'presence' => ['rivu_desk_presence', RIVU_OPERATOR],
    'logout' => ['rivu_desk_logout', RIVU_OPERATOR],
    'closed' => ['rivu_desk_closed', RIVU_OPERATOR],
    'search' => ['rivu_desk_search', RIVU_OPERATOR],
    'export' => ['rivu_desk_export', RIVU_OPERATOR],
    'erase' => ['rivu_desk_erase', RIVU_OPERATOR],
    'canned' => ['rivu_canned_replies', RIVU_OPERATOR],
    'cannedsave' => ['rivu_canned_save', RIVU_OPERATOR],
    'canneddelete' => ['rivu_canned_delete', RIVU_OPERATOR],
];
