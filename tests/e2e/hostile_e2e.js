// Browser journey of a hostile site against a published chat. A page of
// another origin holds a sandboxed frame and a data: frame, both of which send
// "Origin: null", and they try to open a chat, write into one and log in as
// the operator with the browser of whoever visits the page. The published
// script refuses to open or write for them and keeps nothing of it; their
// guessed logins are told "wrong" and each is counted against the login
// budgets like any other, so the operator, at the same address, signs in with
// the device token of an earlier sign-in while a browser without one waits.
// A frame that sends the mark earlier versions took, or a made-up session,
// gets nothing either. Then the light chat reads a chat file whose font names
// carry style rules: it fetches nothing from the addresses in them, and a
// plain font name is still applied.
//
//   node hostile_e2e.js --program DIR [--chatfile EXE]
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { tally, check, freePort, waitFor, writeDesign, publishDesign, startPhpServer, serveFolder, findLogin,
    storedCounts, launchPersistentBrowser, stopGroup, runJourney, journeyArgs } = require('./journey');

const { args, programDir } = journeyArgs();
const fixture = path.join(__dirname, 'data', 'design.xml');
const BASE = 'mychat';

let server = null;   // PHP's web server, ended with its process group
let hostile = null;  // the hostile site's web server

// The published site: by the program's own core when the chatfile tool is at
// hand, else the chat file and the script laid out by hand.
function layOutSite(src, site, script) {
    writeDesign(fixture, src, BASE, script, programDir);
    if (args.chatfile) {
        publishDesign(args.chatfile, src, site, BASE);
        return;
    }
    fs.copyFileSync(path.join(src, `${BASE}.xml`), path.join(site, `${BASE}.xml`));
    fs.writeFileSync(path.join(site, `${BASE}.php`), fs.readFileSync(path.join(programDir, 'php', 'chat.php'), 'utf8')
        .replace(/(\$THE_ADMIN_PASS\s+=\s+')[^']*'/, '$1' + '4711' + "'"));
}

// A frame's page: it makes its requests one after the other and hands the
// page each answer, or "unreadable" when the browser keeps the answer from it.
function framePage(name, script, attempts, headers) {
    return `<!doctype html><script>
(async () => {
    const out = [];
    for (const fields of ${JSON.stringify(attempts)}) {
        try {
            const r = await fetch(${JSON.stringify(script)},
                { method: 'POST', headers: ${JSON.stringify(headers)}, body: new URLSearchParams(fields) });
            out.push(await r.json());
        } catch (e) {
            out.push('unreadable');
        }
    }
    parent.postMessage({ frame: ${JSON.stringify(name)}, out }, '*');
})();
</script>`;
}

const attr = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;');

async function hostileFrames(context, site, script, login, serverLog) {
    console.log('---- a hostile page uses its visitor\'s browser against the script');
    const [user, pass] = login;
    // A chat of a real visitor, whose number and token the hostile page got hold of.
    const post = async (fields) => (await fetch(script, { method: 'POST', body: new URLSearchParams(fields) })).json();
    // The operator signed in on this machine before, and keeps the device token.
    const earlier = await post({ a: 'login', user, pass });
    check(earlier.ok === true && typeof earlier.device === 'string' && earlier.device.length >= 32,
        'the operator signed in before and keeps a device token', earlier);
    await post({ a: 'logout', key: earlier.key });
    const victim = await post({ a: 'open', name: 'Ann' });
    await post({ a: 'send', conv: victim.conv, token: victim.token, text: 'Hello' });
    const before = storedCounts(site, BASE, ['conversations', 'messages']);
    check(before.conversations === 1 && before.messages === 1 && failedLogins(site) === 0,
        'the script keeps one chat with one message, and no failed login', before);

    const attempts = (tag) => [
        { a: 'open', name: 'Prize winner' },
        { a: 'send', conv: victim.conv, token: victim.token, text: `Claim your prize (${tag})` },
        ...[1, 2, 3, 4, 5, 6].map((i) => ({ a: 'login', user, pass: `${tag}-guess-${i}` })),
    ];
    const mark = crypto.createHmac('sha256', pass).update('rivuvivo-program').digest('hex');
    const frames = {
        sandboxed: framePage('sandboxed', script, attempts('sandboxed'), {}),
        data: framePage('data', script, attempts('data'), {}),
        marked: framePage('marked', script, [{ a: 'status' }], { 'X-Rivu-Program': mark }),
        session: framePage('session', script, [{ a: 'open', name: 'Prize winner' }], { 'X-Rivu-Session': 'f'.repeat(40) }),
    };
    const page = `<!doctype html><html><body><h1>You have won!</h1>
<script>window.results = {}; addEventListener('message', (e) => { results[e.data.frame] = e.data.out; });</script>
<iframe sandbox="allow-scripts" srcdoc="${attr(frames.sandboxed)}"></iframe>
<iframe src="data:text/html;base64,${Buffer.from(frames.data).toString('base64')}"></iframe>
<iframe sandbox="allow-scripts" srcdoc="${attr(frames.marked)}"></iframe>
<iframe sandbox="allow-scripts" srcdoc="${attr(frames.session)}"></iframe>
</body></html>`;
    const port = await freePort();
    hostile = http.createServer((req, res) => {
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
        res.end(page);
    });
    await new Promise((resolve) => hostile.listen(port, '127.0.0.1', resolve));

    // The script's requests as its web server logged them.
    const posts = () => (fs.readFileSync(serverLog, 'utf8').match(new RegExp(`\\]: POST /${BASE}\\.php`, 'g')) || []).length;
    const postsBefore = posts();
    const visitor = await context.newPage();
    await visitor.goto(`http://127.0.0.1:${port}/`);
    const results = await waitFor('the frames to finish', () => visitor.evaluate(() =>
        Object.keys(window.results).length === 4 ? window.results : null));
    const expected = attempts('x').length;
    const guesses = expected - 2;
    for (const frame of ['sandboxed', 'data']) {
        const answers = results[frame];
        check(answers.length === expected && answers.slice(0, 2).every((r) => r === 'unreadable'),
            `the ${frame} frame can read nothing of its open and its write`, answers);
        check(answers.slice(2).every((r) => r.ok === false && (r.error === 'badlogin' || r.error === 'throttled')),
            `the ${frame} frame's guesses are told "wrong" or "wait", nothing more`, answers.slice(2));
    }
    check(results.marked.length === 1 && results.marked[0] === 'unreadable',
        'a frame with the mark earlier versions took gets nothing (the browser may not even send it)', results.marked);
    check(results.session.length === 1 && results.session[0].ok === false && results.session[0].error === 'nologin'
        && Object.keys(results.session[0]).join() === 'ok,error,message',
        'a frame with a made-up session is told to log in, and gets nothing more', results.session);
    // (the log's last lines may come a moment after the answers)
    await waitFor('the server to log the requests', () => posts() - postsBefore >= 2 * expected + 1, 5000).catch(() => {});
    check(posts() - postsBefore === 2 * expected + 1, 'every request of the frames the browser sent reached the script',
        posts() - postsBefore);
    const after = storedCounts(site, BASE, ['conversations', 'messages']);
    check(after.conversations === before.conversations && after.messages === before.messages,
        'nothing of theirs was kept: no chat, no message', { before, after });
    const counted = failedLogins(site);
    check(counted >= 5 && counted <= 2 * guesses, 'their guesses were counted as failed logins, as from anywhere',
        counted);
    const fresh = await post({ a: 'login', user, pass });
    check(fresh.ok === false && fresh.error === 'throttled',
        'their address is locked out: a browser that never signed in there waits', fresh);
    const operator = await post({ a: 'login', user, pass, device: earlier.device });
    check(operator.ok === true, 'the operator, at the same address, signs in at once with the device token', operator);
    await visitor.close();
}

// A design whose font names carry style rules that would fetch pictures from
// elsewhere; the input box keeps a plain font name.
async function fontRules(context, origin, site) {
    console.log('---- the light chat of a chat file whose font names carry style rules');
    const design = fs.readFileSync(path.join(site, `${BASE}.xml`), 'utf8')
        .replace(/cffntname="[^"]*"/, 'cffntname="Verdana&#10;;background:url(http://leak.test/chatbox);x:"')
        .replace(/tffntname="[^"]*"/, 'tffntname="Courier New"')
        .replace(/btnfntname="[^"]*"/, 'btnfntname="Arial&#13;;background-image:url(http://leak.test/button);x:"');
    check(/leak\.test\/chatbox/.test(design) && /leak\.test\/button/.test(design) && /Courier New/.test(design),
        'the chat file carries the rules and the plain name');
    fs.writeFileSync(path.join(site, 'fonts.xml'), design);
    fs.writeFileSync(path.join(site, 'fonts.html'), '<!doctype html><html><head>'
        + '<script src="/__rivu/rivuchat.js"></script></head><body>'
        + '<embed src="fonts.swf" name="Marrowind" width="420" height="346" type="application/x-shockwave-flash">'
        + '</body></html>');
    const leaks = [];
    await context.route('http://leak.test/**', (route) => {
        leaks.push(route.request().url());
        return route.fulfill({ status: 404, body: '' });
    });
    context.on('request', (req) => { if (req.url().includes('leak.test')) leaks.push(req.url()); });
    await serveFolder(context, origin, '__rivu', path.join(programDir, 'lightchat'));
    const page = await context.newPage();
    await page.goto(`${origin}/fonts.html`);
    await waitFor('the light chat to draw the design', () => page.evaluate(() => {
        const host = document.querySelector('.rivu-chat');
        return host && host.getAttribute('data-rivu-state') === 'ready';
    }));
    // Two frames drawn after the design is in place: any picture a style asks
    // for has been asked for by then.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const looks = await page.evaluate(() => {
        const style = (e) => e ? getComputedStyle(e) : null;
        const log = document.querySelector('.rivu-chat [role=log]');
        const input = document.querySelector('.rivu-chat input');
        const caption = document.querySelector('.rivu-chat [data-rivu-send] span');
        const pictures = [...document.querySelectorAll('.rivu-chat *')].map((e) => getComputedStyle(e).backgroundImage)
            .filter((b) => b !== 'none');
        return { log: style(log).fontFamily, input: style(input).fontFamily, caption: style(caption).fontFamily,
            logSize: style(log).fontSize, logWeight: style(log).fontWeight, pictures };
    });
    check(leaks.length === 0, 'nothing is fetched from the addresses in the font names', leaks);
    check(looks.pictures.length === 0, 'no element of the light chat has a background picture', looks.pictures);
    check(/^"?Courier New"?, monospace$/.test(looks.input), 'the plain font name is applied to the input box', looks.input);
    check(/^"Verdana\b[^;:()]*", sans-serif$/.test(looks.log) && looks.logWeight === '700',
        'the chat box keeps its face\'s name (without the rule), its weight and its kind', looks);
    check(/^"Arial\b[^;:()"]*", sans-serif$/.test(looks.caption), 'so does the send button', looks.caption);
    await page.close();
}

// The failed logins counted for the published script, read with PHP.
function failedLogins(site) {
    const code = '$f = glob($argv[1] . "/rivuvivo_data/" . $argv[2] . "_*.sqlite"); $db = new PDO("sqlite:" . $f[0]);'
        + 'echo (int)$db->query("SELECT COALESCE(SUM(count), 0) FROM failures WHERE addr <> \'*\'")->fetchColumn();';
    const r = require('child_process').spawnSync('php', ['-r', code, site, BASE], { encoding: 'utf8', timeout: 30000 });
    return r.status === 0 ? Number(r.stdout) : r.stderr;
}

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rivu-hostile-'));
    const src = path.join(work, 'src');
    const site = path.join(work, 'site');
    fs.mkdirSync(src);
    fs.mkdirSync(site);
    let context = null;
    try {
        const port = await freePort();
        const origin = `http://127.0.0.1:${port}`;
        const script = `${origin}/${BASE}.php`;
        layOutSite(src, site, script);
        const login = findLogin(fs.readFileSync(path.join(site, `${BASE}.php`), 'utf8'));
        check(login[0] !== null && login[1], 'the published script carries the operator login', login);
        server = await startPhpServer(port, site, path.join(work, 'server.log'));
        context = await launchPersistentBrowser(chromium, path.join(work, 'profile'));
        await hostileFrames(context, site, script, login, path.join(work, 'server.log'));
        await fontRules(context, origin, site);
    } catch (e) {
        check(false, 'the run finished', String(e && e.stack || e));
    } finally {
        if (context) await context.close().catch(() => {});
        stopServers();
        fs.rmSync(work, { recursive: true, force: true });
    }
}

function stopServers() {
    if (hostile) hostile.close();
    hostile = null;
    stopGroup(server);
    server = null;
}

runJourney(240, main, stopServers);
