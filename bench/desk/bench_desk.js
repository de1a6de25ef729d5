// Benchmark of the operator's light desk at <script>.php?desk, in headless
// Chromium against the published script on PHP's web server (127.0.0.1):
//
// 1. The list with many waiting chats (1,000; quick mode 150): the time the
//    desk takes to draw a page of the list (100 chats), paging back and forth
//    so that every page is drawn anew, against a floor measured in the same
//    page: 100 bare list items with the same texts. Goal: under 50 ms a page.
//    The script's own time for a list request is printed beside it.
// 2. A visitor's message reaching the desk: from the visitor's send to the
//    desk telling its host (window.rivuConsoleEvent "message"), sends spread
//    over the poll period. Goal: p95 within the poll period + 0.5 s.
//
//   node bench_desk.js --program DIR --chatfile EXE
// RIVU_BENCH_QUICK=1: small sizes, one round, no goal checked.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const net = require('net');
const { spawn, spawnSync } = require('child_process');
const { freePort, waitFor, writeDesign, launchBrowser, findLogin, copyLightFolder } = require('../../tests/e2e/journey');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const programDir = path.resolve(args.program || '');
const quick = process.env.RIVU_BENCH_QUICK === '1';
const CHATS = quick ? 150 : 1000;
const PAGE_ROUNDS = quick ? 1 : 10;
const MESSAGES = quick ? 3 : 40;
const POLL_MS = 2000;  // the desk's poll period (rivu.DeskSession.POLL_MS)
const BASE = 'mychat';
const fixture = path.join(__dirname, '..', '..', 'tests', 'e2e', 'data', 'design.xml');

// Sets "$RIVU_NAME = value;" lines of a published script.
function configure(script, settings) {
    for (const [name, value] of Object.entries(settings))
        script = script.replace(new RegExp(`^(\\$RIVU_${name} = ).*?;`, 'm'), `$1${JSON.stringify(value).replace(/"/g, "'")};`);
    return script;
}

async function post(url, fields, from) {
    const headers = { 'Content-Type': 'application/x-www-form-urlencoded' };
    if (from) headers['X-Forwarded-For'] = from;
    const r = await fetch(url, { method: 'POST', headers, body: new URLSearchParams(fields).toString() });
    return r.json();
}

// Chats waiting for an answer, each from an address of its own, eight at a time.
async function fillWaiting(url, count) {
    let next = 0;
    const worker = async () => {
        while (next < count) {
            const i = next++;
            const from = `10.${(i >> 16) & 255}.${(i >> 8) & 255}.${i & 255}`;
            const c = await post(url, { a: 'open', name: `Waiting ${i}` }, from);
            if (!c.ok) throw new Error('a chat could not be opened: ' + JSON.stringify(c));
            const r = await post(url, { a: 'send', conv: c.conv, token: c.token, text: `Question number ${i}` }, from);
            if (!r.ok) throw new Error('a waiting chat could not be made: ' + JSON.stringify(r));
        }
    };
    await Promise.all(Array.from({ length: 8 }, worker));
}

const percentile = (xs, p) => {
    const s = [...xs].sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.ceil(p * s.length) - 1)];
};
const median = (xs) => percentile(xs, 0.5);

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rivu-bench-desk-'));
    const src = path.join(work, 'src');
    const site = path.join(work, 'site');
    fs.mkdirSync(src);
    fs.mkdirSync(site);
    let server = null, browser = null;
    try {
        const port = await freePort();
        const origin = `http://127.0.0.1:${port}`;
        const url = `${origin}/${BASE}.php`;
        writeDesign(fixture, src, BASE, url, programDir);
        const r = spawnSync(args.chatfile, ['publish', path.join(src, `${BASE}.xml`), site, '--plain'],
            { encoding: 'utf8', timeout: 60000, env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
        if (r.status !== 0) throw new Error('publishing failed: ' + r.stderr);
        copyLightFolder(programDir, site);
        const scriptFile = path.join(site, `${BASE}.php`);
        const [user, pass] = findLogin(fs.readFileSync(scriptFile, 'utf8'));
        // Every chat from an address of its own, forwarded by a proxy on
        // loopback; the visitor of part 2 writes as fast as it likes.
        fs.writeFileSync(scriptFile, configure(fs.readFileSync(scriptFile, 'utf8'), {
            TRUSTED_PROXIES: '127.0.0.1', SEND_RATE: 1000, SEND_BURST: 1000, ADDRESS_RATE: 1000, ADDRESS_BURST: 1000,
            MAX_MESSAGES_PER_CHAT: 100000 }));
        server = spawn('timeout', ['900', 'php', '-S', `127.0.0.1:${port}`, '-t', site],
            { detached: true, stdio: 'ignore', env: { ...process.env, PHP_CLI_SERVER_WORKERS: '4' } });
        await waitFor('the web server', () => new Promise((res) => {
            const c = net.connect(port, '127.0.0.1', () => { c.destroy(); res(true); });
            c.on('error', () => res(false));
        }), 10000);

        const filled = Date.now();
        await fillWaiting(url, CHATS);
        console.log(`${CHATS} waiting chats made in ${((Date.now() - filled) / 1000).toFixed(1)} s`);

        // The script's own time for one page of the list.
        const key = (await post(url, { a: 'login', user, pass })).key;
        const listTimes = [];
        for (let i = 0; i < (quick ? 1 : 10); i++) {
            const t0 = performance.now();
            const l = await post(url, { a: 'list', key, page: i % 2 });
            listTimes.push(performance.now() - t0);
            if (!l.ok || l.waiting !== CHATS) throw new Error('the list is not as made: ' + JSON.stringify(l).slice(0, 300));
        }
        await post(url, { a: 'logout', key });

        browser = await launchBrowser();
        const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
        await context.addInitScript(() => {
            window.__told = [];
            window.rivuConsoleEvent = (kind, name, text) => window.__told.push([kind, text, Date.now()]);
            // Each list answer: from its arrival (this listener runs before
            // the desk's own) to its page drawn and laid out.
            window.__lists = [];
            const open = XMLHttpRequest.prototype.open, send = XMLHttpRequest.prototype.send;
            XMLHttpRequest.prototype.open = function (...a) {
                this.addEventListener('load', () => {
                    const q = new URLSearchParams(this.__body || '');
                    if (q.get('a') !== 'list') return;
                    const t0 = performance.now();
                    setTimeout(() => {
                        document.body.getBoundingClientRect();
                        window.__lists.push({ page: Number(q.get('page')), ms: performance.now() - t0, at: t0 });
                    }, 0);
                });
                return open.apply(this, a);
            };
            XMLHttpRequest.prototype.send = function (body) {
                this.__body = body;
                return send.call(this, body);
            };
        });
        const desk = await context.newPage();
        await desk.goto(`${url}?desk`);
        await desk.waitForFunction(() => window.RivuDesk && window.RivuDesk.state(), null, { timeout: 30000 });
        await desk.evaluate(([u, p]) => window.RivuDesk.signIn(u, p), [user, pass]);
        const state = () => desk.evaluate(() => window.RivuDesk.state());
        await waitFor('the first page of the list', async () => (await state()).list.length === Math.min(100, CHATS), 30000);

        // 1. Drawing pages of the list.
        const draws = [], laid = [], rounds = [];
        const pages = Math.ceil(CHATS / 100);
        for (let i = 0; i < PAGE_ROUNDS * 2 && pages > 1; i++) {
            const forward = i % 2 === 0;
            const before = await state();
            const clicked = await desk.evaluate(() => performance.now());
            const t0 = Date.now();
            await desk.getByRole('button', { name: forward ? 'Next page' : 'Earlier page' }).click();
            const after = await waitFor('the other page', async () => {
                const s = await state();
                return s.page !== before.page && s.list.length > 0 && s.list[0].conv !== before.list[0].conv ? s : null;
            }, 20000);
            rounds.push(Date.now() - t0);
            draws.push(after.drawMs);
            laid.push(await waitFor('the page laid out', () => desk.evaluate(([page, since]) => {
                const l = window.__lists.find(x => x.page === page && x.at > since);
                return l ? l.ms : null;
            }, [after.page, clicked]), 5000));
        }
        // The floor: the same number of bare list items with the same texts.
        const floor = await desk.evaluate((n) => {
            const times = [];
            for (let round = 0; round < 5; round++) {
                const texts = window.RivuDesk.state().list.map(c => c.text);
                const t0 = performance.now();
                const ul = document.createElement('ul');
                for (let i = 0; i < n; i++) {
                    const li = document.createElement('li');
                    li.textContent = texts[i % texts.length];
                    ul.appendChild(li);
                }
                document.body.appendChild(ul);
                ul.getBoundingClientRect();
                times.push(performance.now() - t0);
                ul.remove();
            }
            return times.sort((a, b) => a - b)[2];
        }, Math.min(100, CHATS));
        if (draws.length > 0) {
            const d = median(laid);
            console.log(`a page of the list (100 chats) drawn and laid out ${d.toFixed(1)} ms after its answer came` +
                ` (median of ${laid.length}; worst ${Math.max(...laid).toFixed(1)} ms), the desk's own drawing` +
                ` ${median(draws).toFixed(1)} ms; ${(d / Math.max(floor, 0.01)).toFixed(1)} times 100 bare list items` +
                ` (${floor.toFixed(1)} ms)`);
            console.log(`the script answers a list in ${median(listTimes).toFixed(1)} ms; a click on the pager shows the` +
                ` other page after ${median(rounds)} ms (the test's own polling included)`);
            if (!quick) console.log(`goal: a page of the list drawn in under 50 ms (median): ${d < 50 ? 'met' : 'MISSED'}`);
        }

        // 2. A visitor's message reaching the desk.
        const visitor = await post(url, { a: 'open', name: 'Timed' }, '10.200.0.1');
        const lags = [];
        for (let i = 0; i < MESSAGES; i++) {
            await new Promise((res) => setTimeout(res, Math.random() * POLL_MS));
            const text = `timed message ${i}`;
            const t0 = Date.now();
            const sent = await post(url, { a: 'send', conv: visitor.conv, token: visitor.token, text }, '10.200.0.1');
            if (!sent.ok) throw new Error('a timed message was refused: ' + JSON.stringify(sent));
            const at = await waitFor('the message at the desk', () => desk.evaluate((t) => {
                const e = window.__told.find(x => x[0] === 'message' && x[1] === t);
                return e ? e[2] : null;
            }, text), 20000);
            lags.push(at - t0);
        }
        const p95 = percentile(lags, 0.95);
        console.log(`a visitor's message reaches the desk after ${median(lags)} ms (median), ${p95} ms (p95 of ${lags.length});` +
            ` ${(p95 / (POLL_MS + 500)).toFixed(2)} of the poll period + 0.5 s`);
        if (!quick) console.log(`goal: p95 within the poll period + 0.5 s (${POLL_MS + 500} ms): ${p95 <= POLL_MS + 500 ? 'met' : 'MISSED'}`);
        return 0;
    } catch (e) {
        console.log('FAIL ' + (e && e.stack || e));
        return 1;
    } finally {
        if (browser) await browser.close().catch(() => {});
        if (server) try { process.kill(-server.pid, 'SIGTERM'); } catch (e) { /* gone */ }
        fs.rmSync(work, { recursive: true, force: true });
    }
}

main().then((code) => process.exit(code));
