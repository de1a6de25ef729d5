<?php
// The chat server script of the program folder (php/chat.php) against its
// sources (resources/program/php/src/): byte for byte what joining them gives
// now, and valid PHP; each source valid PHP of its own that only defines, the
// settings and the dispatcher apart; only the dispatcher sends; and every
// action of the protocol still in the table of actions, with its handler, and
// in the map of actions at the top of the script.
//
//   php joined_test.php PROGRAM/php/chat.php CMAKE

require __DIR__ . '/testlib.php';

const PHP_DIR = __DIR__ . '/../../resources/program/php/';

// The actions of the protocol as the script had them when its sources were
// split: a public protocol, added to, never renamed.
const PROTOCOL = ['status', 'open', 'send', 'poll', 'email', 'login', 'list', 'read', 'answer', 'close',
    'closeempty', 'closed', 'block', 'blocked', 'unblock', 'canned', 'cannedsave', 'canneddelete', 'search',
    'export', 'erase', 'presence', 'logout'];

[, $script, $cmake] = $argv + [null, '', 'cmake'];
$t = new Tally();

// ---------------------------------------------------------------------------
$t->start('the program folder\'s script is its sources joined now');
$joined = tempnam(sys_get_temp_dir(), 'rivu-joined');
exec(escapeshellarg($cmake) . ' -DOUTPUT=' . escapeshellarg($joined) . ' -P ' . escapeshellarg(PHP_DIR . 'join.cmake')
    . ' 2>&1', $out, $rc);
$t->same(0, $rc, 'the sources join', $out);
$ours = (string)@file_get_contents($script);
$fresh = (string)file_get_contents($joined);
unlink($joined);
$differs = null;
if ($ours !== $fresh) {
    $a = explode("\n", $ours);
    $b = explode("\n", $fresh);
    for ($i = 0; $i < max(count($a), count($b)) && ($a[$i] ?? null) === ($b[$i] ?? null); $i++) {
    }
    $differs = ['line' => $i + 1, 'program folder' => $a[$i] ?? '(end)', 'joined now' => $b[$i] ?? '(end)'];
}
$t->check($ours !== '' && $ours === $fresh, "$script is byte for byte the sources joined now", $differs);
exec(escapeshellarg(PHP_BINARY) . ' -l ' . escapeshellarg($script) . ' 2>&1', $lint, $rc);
$t->same(0, $rc, 'the script is valid PHP');
$t->check(str_starts_with($ours, "<?php\n// Marrowind Rivu Vivo chat server.\n")
    && preg_match('/^\$THE_ADMIN_USER = .*\n\$THE_ADMIN_PASS = /m', $ours) === 1,
    'the script opens with the login lines, as publishing reads them');

// ---------------------------------------------------------------------------
$t->start('each source is PHP of its own, listed once in order');
$names = [];
foreach (file(PHP_DIR . 'src/parts.txt', FILE_IGNORE_NEW_LINES) as $line) {
    $line = trim($line);
    if ($line !== '' && $line[0] !== '#') {
        $names[] = $line;
    }
}
$present = array_map('basename', glob(PHP_DIR . 'src/*.php'));
sort($present);
$listed = $names;
sort($listed);
$t->same($present, $listed, 'every source of src/ is listed once, and only those');
$t->same(['settings.php', 'dispatch.php'], [$names[0] ?? null, end($names)], 'the settings first, the dispatcher last');
foreach ($names as $name) {
    exec(escapeshellarg(PHP_BINARY) . ' -l ' . escapeshellarg(PHP_DIR . "src/$name") . ' 2>&1', $lint, $rc);
    $t->same(0, $rc, "$name is valid PHP on its own");
}

// ---------------------------------------------------------------------------
$t->start('the sources only define; only the dispatcher sends and ends');
// What loading sources prints and which variables they leave behind (here:
// the variables of this function).
function load_sources(array $names): array
{
    ob_start();
    foreach ($names as $name) {
        require PHP_DIR . 'src/' . $name;
    }
    return [ob_get_clean(), array_values(array_diff(array_keys(get_defined_vars()), ['names', 'name']))];
}
$defining = array_slice($names, 1, -1);
$t->same(['', []], load_sources($defining), 'loading every source between the settings and the dispatcher prints'
    . ' nothing and sets no variable');
foreach ($names as $name) {
    $acts = [];
    foreach (token_get_all((string)file_get_contents(PHP_DIR . "src/$name")) as $token) {
        if (is_array($token) && in_array($token[0], [T_ECHO, T_PRINT, T_EXIT, T_INLINE_HTML, T_CLOSE_TAG], true)) {
            $acts[] = token_name($token[0]) . ' on line ' . $token[2];
        }
    }
    if ($name !== 'dispatch.php') {
        $t->same([], $acts, "$name neither sends nor ends the request (no echo, print, exit, text outside PHP)");
    }
}

// ---------------------------------------------------------------------------
$t->start('every action of the protocol is in the table of actions and in the map');
$t->check(defined('RIVU_ACTIONS'), 'the table of actions is defined by the sources');
$table = defined('RIVU_ACTIONS') ? RIVU_ACTIONS : [];
foreach (PROTOCOL as $action) {
    $t->check(isset($table[$action]), "the action \"$action\" is in the table");
}
foreach ($table as $action => [$handler, $who]) {
    $t->check(function_exists($handler) && in_array($who, [RIVU_ANYONE_BY_GET, RIVU_ANYONE, RIVU_OPERATOR], true),
        "the action \"$action\" has a handler, $handler, and says who may ask");
}
$t->same(['', 'poll', 'status'], (function () use ($table) {
    $get = array_keys(array_filter($table, fn($row) => $row[1] === RIVU_ANYONE_BY_GET));
    sort($get);
    return $get;
})(), 'only the status and the poll may be asked by GET');
$map = preg_match('#^// Visitor actions:.*?(?=^// The operator\'s desk itself)#ms', $ours, $m) ? $m[0] : '';
$t->check($map !== '', 'the script opens with the map of actions');
foreach (array_filter(array_keys($table), 'strlen') as $action) {
    $t->check(preg_match('#(?:actions:\s+|\|\s+|^//\s+)' . preg_quote($action, '#') . '(?=\s|$)#m', $map) === 1,
        "the map names the action \"$action\"");
}

exit($t->finish());
