// End-to-end test of what the visitor's light chat does when the chat server
// does not answer: every message shows at once, marked "sending…", then as
// sent or "not sent — Retry"; nothing typed is joined to another message or
// lost, a reload keeps what is not sent yet, and when the server answers
// again each message is stored exactly once. A design is published by the
// program's own core (the chatfile tool) into a site folder whose page loads
// the light chat with one script line; the visitors are pages of headless
// Chromium.
//
// --fault down: PHP's web server runs the chat's script (SQLite) and is
// stopped for 15 s and more (the site's pages come on from elsewhere): the
// visitor writes while it is away, moves through the chat with the keyboard
// to the Retry button, writes again, reloads the page, and once the server
// is back presses Retry with the keyboard. Then a tab is closed with a
// message not sent, and a page of the site opened later sends it in the
// closed tab's conversation.
//
// --fault lock --database mariadb|postgres: nginx and php-fpm serve the site
// with the README's lines (tests/php/webserver.php), the chats in a database
// server; two visitors and an operator (who answers every visitor message
// the desk's list tells of, and repeats an answer with its id until it is
// stored) chat while a lock keeps every request from writing a message, as
// a long write would; the lock is held until both chats have run out of
// patience (not sent), and one visitor reloads the page meanwhile. Stalled
// requests still store their message when the lock goes.
//
//   node outbox_e2e.js --program DIR --chatfile EXE --fault down|lock [--database KIND] [--shots DIR]
'use strict';

const fs = require('fs');
const path = require('path');
const readline = require('readline');
const { spawn, spawnSync } = require('child_process');
const { tally, check, freePort, waitFor, checkWithin, writeDesign, publishDesign, startPhpServer, launchBrowser,
    findLogin, useLightChat, stopGroup, runJourney, workFolders, journeyArgs } = require('./journey');

const { args, programDir, shotsDir } = journeyArgs();
const fixture = path.join(__dirname, 'data', 'design.xml');
const helper = path.join(__dirname, '..', 'php', 'webserver.php');
const BASE = 'mychat';
const SENDING = 'sending\u2026';
const NOT_SENT = 'not sent \u2014 Retry';

const stoppers = [];  // what to end when the run is over

// ---- what a visitor's page shows ------------------------------------------------

// The visitor's messages as the page shows them: [{text, state, line}] in order.
function outgoing(page) {
    return page.evaluate(() => [...document.querySelectorAll('.rivu-chat [data-rivu-outgoing]')].map(e => ({
        state: e.getAttribute('data-rivu-state'), line: e.textContent, text: e.firstChild.textContent.replace(/^You: /, ''),
    })));
}

function chatText(page) {
    return page.evaluate(() => {
        const c = document.querySelector('.rivu-chat');
        return c && c.rivuChatText ? c.rivuChatText() : '';
    });
}

// Waits until every message of texts shows in state on page; resolves to what the page shows.
function untilAll(page, texts, state, timeoutMs) {
    return waitFor(`${texts.join(', ')} ${state}`, async () => {
        const shown = await outgoing(page);
        return texts.every(t => shown.some(m => m.text === t && m.state === state)) ? shown : null;
    }, timeoutMs);
}

async function typeMessage(page, text) {
    const input = page.getByRole('textbox', { name: 'Your message' });
    await input.click();
    await input.fill(text);
    await input.press('Enter');
}

async function openChat(context, origin) {
    const page = await context.newPage();
    await page.goto(`${origin}/${BASE}.html`);
    await waitFor('the light chat', () => page.evaluate(() => {
        const c = document.querySelector('.rivu-chat');
        return c && /online/.test(c.rivuStatusText());
    }));
    return page;
}

// The line of text shown at once, marked as being sent, nothing else in it.
async function checkShownSending(page, text) {
    const shown = await waitFor(`${text} shown`, async () => (await outgoing(page)).find(m => m.text === text), 2000);
    check(shown.state === 'sending' && shown.line === `You: ${text} ${SENDING}`,
        `"${text}" shows at once in the conversation, marked "${SENDING}"`, shown);
}

// Each of texts shows once on the page, on a line of its own, and no line of the visitor's joins two of them.
function checkEachOnce(shownText, texts, what) {
    const lines = shownText.split('\n');
    const counts = texts.map(t => lines.filter(l => l === `You: ${t}`).length);
    const joined = lines.filter(l => l.startsWith('You: ') && texts.filter(t => l.includes(t)).length > 1);
    check(counts.every(n => n === 1) && joined.length === 0, `${what}: each message shows once, on a line of its own`,
        { counts, joined, shownText });
}

// ---- the messages as stored ----------------------------------------------------------

// The messages of a conversation as the operator reads them: [{from, text}].
async function storedMessages(script, key, conv) {
    const r = await post(script, { a: 'read', key, conv, since: 0 });
    return r && r.ok ? r.messages.map(m => ({ from: m.from, text: m.text })) : null;
}

async function post(url, fields, timeoutMs = 15000) {
    try {
        const r = await fetch(url, { method: 'POST', body: new URLSearchParams(fields), signal: AbortSignal.timeout(timeoutMs) });
        return await r.json();
    } catch (e) {
        return null;
    }
}

// The operator, by the script's own actions: signs in, lists every second
// from the last message it was told of, and answers each visitor message
// told, sending an answer again with its id until it is stored.
function operator(script, user, pass) {
    const op = { key: '', since: 0, answers: new Map(), told: 0, stopped: false };
    op.signIn = async () => {
        const r = await post(script, { a: 'login', user, pass });
        op.key = r && r.ok ? r.key : '';
        return op.key !== '';
    };
    op.run = async () => {
        while (!op.stopped) {
            const r = await post(script, { a: 'list', key: op.key, since: op.since });
            if (r && r.ok) {
                for (const m of r.news || []) {
                    op.told++;
                    op.answers.set(m.id, { conv: m.conv, text: `Re: ${m.text}`, sid: `answer${m.id}x00000000000`, done: false });
                }
                op.since = r.latest;
            }
            for (const a of op.answers.values()) {
                if (a.done || op.stopped) continue;
                const s = await post(script, { a: 'answer', key: op.key, conv: a.conv, text: a.text, sid: a.sid });
                a.done = !!(s && s.ok);
            }
            await new Promise(r => setTimeout(r, 1000));
        }
    };
    return op;
}

// ---- the two faults ----------------------------------------------------------------

async function serverDown(browser, work, src, site) {
    const port = await freePort();
    const origin = `http://127.0.0.1:${port}`;
    writeDesign(fixture, src, BASE, `${origin}/${BASE}.php`, programDir);
    publishDesign(args.chatfile, src, site, BASE);
    let server = await startPhpServer(port, site);
    stoppers.push(() => stopGroup(server));
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    await useLightChat(context, origin, programDir);
    // The site's pages come from elsewhere (a CDN, say): only the chat server goes away.
    const types = { html: 'text/html', xml: 'text/xml', png: 'image/png', mp3: 'audio/mpeg', swf: 'application/x-shockwave-flash' };
    await context.route((url) => url.origin === origin && !url.pathname.endsWith('.php') && !url.pathname.startsWith('/__rivu/'),
        (route) => {
            const file = path.join(site, path.basename(new URL(route.request().url()).pathname));
            if (!fs.existsSync(file)) return route.fulfill({ status: 404, body: '' });
            return route.fulfill({ status: 200, contentType: types[path.extname(file).slice(1)] || 'application/octet-stream',
                body: fs.readFileSync(file) });
        });
    let page = await openChat(context, origin);

    const first = 'Hello before the outage', second = 'Are you there?', third = 'And this, written while you were away';
    await typeMessage(page, first);
    await checkWithin(`"${first}" is sent while the server answers`, () => untilAll(page, [first], 'sent', 10000));

    // The server goes away.
    stopGroup(server);
    await waitFor('the server to stop', () => server.exitCode !== null || server.signalCode !== null, 10000);
    const downFrom = Date.now();
    await typeMessage(page, second);
    await checkShownSending(page, second);
    check(await page.getByRole('textbox', { name: 'Your message' }).inputValue() === '', 'the field is cleared at once');
    const failed = await checkWithin(`"${second}" is shown as not sent, within 15 s`,
        () => untilAll(page, [second], 'failed', 15000), 16000);
    check(failed.find(m => m.text === second).line === `You: ${second} ${NOT_SENT}`,
        `the line says "${NOT_SENT}"`, failed);
    check(Date.now() - downFrom < 15000, 'the server was still away meanwhile');
    // The keyboard reaches the Retry button from the conversation; it sits
    // in the conversation's live region, so its coming is read out.
    await page.locator('.rivu-chat [role=log]').focus();
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
        const e = document.activeElement;
        const log = e && e.closest('[role=log]');
        return e ? { tag: e.tagName, name: e.textContent, live: log && log.getAttribute('aria-live') } : null;
    });
    check(focused && focused.tag === 'BUTTON' && focused.name === 'Retry' && focused.live === 'polite',
        'Tab from the conversation reaches the Retry button, inside the live conversation', focused);

    // A second message while the server is away: a line of its own.
    await typeMessage(page, third);
    await checkShownSending(page, third);
    const both = await outgoing(page);
    check(both.filter(m => m.state !== 'sent').map(m => m.text).join('|') === `${second}|${third}`,
        'both wait, each on its own line, in the order written', both);

    // A reload while the server is still away keeps them.
    await page.reload();
    await page.waitForSelector('.rivu-chat [data-rivu-outgoing]', { timeout: 10000 });
    const kept = await outgoing(page);
    check(kept.map(m => m.text).join('|') === `${second}|${third}` && kept.every(m => m.state !== 'sent'),
        'after a reload both are shown again, not sent yet, each once', kept);
    check(await page.getByRole('textbox', { name: 'Your message' }).inputValue() === '',
        'and nothing was put back into the field');
    await checkWithin('after the reload both are shown as not sent', () => untilAll(page, [second, third], 'failed', 20000),
        21000);
    check(await page.evaluate(() => localStorage.length > 0), 'the browser keeps them (local storage)');
    await page.screenshot({ path: path.join(shotsDir, 'outbox-not-sent.png') });

    // The server comes back after 15 s at least; Retry with the keyboard.
    await new Promise(r => setTimeout(r, Math.max(0, 15000 - (Date.now() - downFrom))));
    server = await startPhpServer(port, site);
    stoppers.push(() => stopGroup(server));
    const downFor = Date.now() - downFrom;
    await page.getByRole('button', { name: 'Retry' }).first().focus();
    await page.keyboard.press('Enter');
    const sent = await checkWithin('after Retry both are sent', () => untilAll(page, [second, third], 'sent', 10000), 11000);
    check(sent.every(m => m.line === `You: ${m.text}`), 'sent, they show as every message does', sent);
    const taken = await waitFor('the conversation before the reload', async () => {
        const t = await chatText(page);
        return t.includes(first) ? t : null;
    });
    const order = [first, second, third].map(t => taken.indexOf(`You: ${t}`));
    check(order.every((at, i) => at >= 0 && (i === 0 || at > order[i - 1])),
        'the conversation taken up shows the messages in the order written', taken);
    await page.screenshot({ path: path.join(shotsDir, 'outbox-sent.png') });

    const stored = JSON.parse(spawnSync('php', ['-r', '$f = glob($argv[1] . "/rivuvivo_data/*.sqlite");'
        + '$db = new PDO("sqlite:" . $f[0]); echo json_encode($db->query("SELECT body FROM messages WHERE sender = \'visitor\''
        + ' ORDER BY id")->fetchAll(PDO::FETCH_COLUMN));', site], { encoding: 'utf8' }).stdout || 'null');
    check(JSON.stringify(stored) === JSON.stringify([first, second, third]),
        `the server was away ${Math.round(downFor / 1000)} s: every message stored once, alone, in the order written`, stored);
    await page.reload();
    const again = await waitFor('the conversation taken up', async () => {
        const t = await chatText(page);
        return t.includes(third) ? t : null;
    });
    checkEachOnce(again, [first, second, third], 'taken up again after a reload');
    check(await page.evaluate(() => !document.querySelector('[data-rivu-state="sending"], [data-rivu-state="failed"]')),
        'and nothing waits any more');

    // A tab closed with a message not sent (its requests get no answer);
    // when it has kept it for a while, a page of the site opened later takes
    // its conversation up and sends it there.
    const fourth = 'Written just before the tab was closed';
    const script = `${origin}/${BASE}.php`;
    await page.route(script, (route) => route.abort('failed'));
    await typeMessage(page, fourth);
    await checkShownSending(page, fourth);
    await page.evaluate(() => {
        for (let i = 0; i < localStorage.length; i++) {
            const k = localStorage.key(i);
            if (!k.startsWith('rivu-outbox ')) continue;
            const r = JSON.parse(localStorage.getItem(k));
            r.at -= 10 * 60 * 1000;
            localStorage.setItem(k, JSON.stringify(r));
        }
    });
    await page.close();
    const later = await openChat(context, origin);
    await checkWithin('a page opened later sends the message the closed tab kept', () => untilAll(later, [fourth], 'sent', 15000),
        16000);
    const convs = JSON.parse(spawnSync('php', ['-r', '$f = glob($argv[1] . "/rivuvivo_data/*.sqlite");'
        + '$db = new PDO("sqlite:" . $f[0]); echo json_encode($db->query("SELECT conv FROM messages WHERE sender = \'visitor\''
        + ' ORDER BY id")->fetchAll(PDO::FETCH_COLUMN));', site], { encoding: 'utf8' }).stdout || 'null');
    check(Array.isArray(convs) && convs.length === 4 && new Set(convs).size === 1,
        'stored once, in the conversation it was written in', convs);
    checkEachOnce(await chatText(later), [first, second, third, fourth], 'the conversation taken up on the new page');
}

async function writeLock(browser, work, src, site, kind) {
    const port = await freePort();
    const origin = `http://127.0.0.1:${port}`;
    const script = `${origin}/${BASE}.php`;
    writeDesign(fixture, src, BASE, script, programDir);
    publishDesign(args.chatfile, src, site, BASE);
    const [user, pass] = findLogin(fs.readFileSync(path.join(site, `${BASE}.php`), 'utf8'));
    // nginx + php-fpm with the README's lines, the chats in a database server.
    const web = spawn('timeout', ['900', 'php', helper, '--serve', site, '--port', String(port), '--database', kind,
        '--script', `${BASE}.php`], { detached: true, stdio: ['pipe', 'pipe', 'inherit'] });
    stoppers.push(() => { web.stdin.end(); setTimeout(() => stopGroup(web), 20000).unref(); });
    const replies = readline.createInterface({ input: web.stdout });
    const lines = [];
    replies.on('line', (l) => lines.push(l));
    const reply = (timeoutMs) => waitFor('the web server helper', () => lines.shift(), timeoutMs);
    const started = JSON.parse(await reply(120000));
    check(started.port === port, `nginx and php-fpm answer, the chats in ${kind}`, started);
    const command = async (c, expected) => {
        web.stdin.write(c + '\n');
        const r = await reply(30000);
        if (r !== expected) throw new Error(`the helper answered ${r} to ${c}`);
    };

    const op = operator(script, user, pass);
    check(await op.signIn(), 'the operator signs in');
    const operating = op.run();
    const context = (name) => browser.newContext({ viewport: { width: 800, height: 600 } }).then(async (c) => {
        await useLightChat(c, origin, programDir);
        return c;
    });
    const a = await openChat(await context('a'), origin);
    let b = await openChat(await context('b'), origin);

    const A = ['A: first, before the lock', 'A: second, during the lock', 'A: third, during the lock'];
    const B = ['B: first, before the lock', 'B: second, during the lock'];
    await typeMessage(a, A[0]);
    await typeMessage(b, B[0]);
    await checkWithin('both visitors\' first messages are sent', async () =>
        (await untilAll(a, [A[0]], 'sent', 10000)) && untilAll(b, [B[0]], 'sent', 10000), 21000);
    await checkWithin('and answered', async () => (await chatText(a)).includes(`Operator: Re: ${A[0]}`)
        && (await chatText(b)).includes(`Operator: Re: ${B[0]}`), 20000);

    // The lock: no message can be written until it goes.
    await command('lock', 'locked');
    const lockedAt = Date.now();
    await typeMessage(a, A[1]);
    await checkShownSending(a, A[1]);
    await typeMessage(a, A[2]);
    await checkShownSending(a, A[2]);
    await typeMessage(b, B[1]);
    await checkShownSending(b, B[1]);
    // Held until the chats run out of patience (a try ends after 15 s without an answer).
    await checkWithin('the second visitor\'s message is shown as not sent', () => untilAll(b, [B[1]], 'failed', 60000), 61000);
    await b.reload();
    await b.waitForSelector('.rivu-chat [data-rivu-outgoing]', { timeout: 20000 });
    const kept = await outgoing(b);
    check(kept.length === 1 && kept[0].text === B[1] && kept[0].state !== 'sent',
        'a reload during the lock keeps the message not sent', kept);
    await checkWithin('the first visitor\'s messages are shown as not sent, each on its own',
        () => untilAll(a, [A[1], A[2]], 'failed', 60000), 61000);
    const lockedFor = Date.now() - lockedAt;
    await command('unlock', 'unlocked');

    await checkWithin(`the lock held ${Math.round(lockedFor / 1000)} s gone, every message is sent`, async () =>
        (await untilAll(a, A, 'sent', 60000)) && untilAll(b, [B[1]], 'sent', 60000), 121000);
    await checkWithin('and each is answered', async () => {
        const ta = await chatText(a), tb = await chatText(b);
        return A.every(t => ta.includes(`Operator: Re: ${t}`)) && B.every(t => tb.includes(`Operator: Re: ${t}`));
    }, 60000);
    op.stopped = true;
    await operating;

    // As stored: each message once, alone, in the order written; each answer once.
    const convs = await Promise.all([a, b].map(p => p.evaluate(() => {
        for (let i = 0; i < sessionStorage.length; i++) {
            const k = sessionStorage.key(i);
            if (k.startsWith('rivu-chat ')) return parseInt(sessionStorage.getItem(k), 10);
        }
        return 0;
    })));
    for (const [name, conv, texts] of [['first', convs[0], A], ['second', convs[1], B]]) {
        const stored = await storedMessages(script, op.key, conv);
        const visitor = (stored || []).filter(m => m.from === 'visitor').map(m => m.text);
        const answers = (stored || []).filter(m => m.from === 'operator').map(m => m.text);
        check(JSON.stringify(visitor) === JSON.stringify(texts),
            `the ${name} visitor's messages are stored once each, alone, in the order written`, stored);
        check(JSON.stringify(answers.slice().sort()) === JSON.stringify(texts.map(t => `Re: ${t}`).sort()),
            `the answers to the ${name} visitor are stored once each`, answers);
    }
    check(op.told === A.length + B.length, 'the desk was told of each message once', op.told);
    checkEachOnce(await chatText(a), A, 'the first visitor\'s page');
    checkEachOnce(await chatText(b), B, 'the second visitor\'s page, reloaded during the lock');
    await a.screenshot({ path: path.join(shotsDir, `outbox-lock-${kind}.png`) });
    web.stdin.write('log\n');
    const log = JSON.parse(await reply(10000));
    check(!/cannot rollback|PHP (Fatal|Warning)/.test(log), 'PHP\'s log holds no error of the script', log.slice(-2000));
}

async function main() {
    const { work, src, site } = workFolders('rivu-outbox-e2e-', shotsDir);
    let browser = null;
    try {
        browser = await launchBrowser();
        if (args.fault === 'down') await serverDown(browser, work, src, site);
        else if (args.fault === 'lock') await writeLock(browser, work, src, site, args.database);
        else throw new Error('--fault down or --fault lock --database KIND');
    } catch (e) {
        check(false, 'the run finished', String(e && e.stack || e));
    } finally {
        if (browser) await browser.close();
        for (const stop of stoppers) await stop();
        fs.rmSync(work, { recursive: true, force: true });
    }
}

runJourney(600, main, () => { for (const stop of stoppers) stop(); });
