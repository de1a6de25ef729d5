// Benchmark: what a visitor's browser loads and how long until the visitor
// can type, for the same published chat shown as the light chat and as the
// movie in Ruffle, in the same run (headless Chromium, a fresh browser
// context per round, the chat server script served by PHP on 127.0.0.1).
//
// Bytes are counted per response, as loaded and as gzip would send them; the
// design's own pictures and sound are counted apart. "Ready" is the moment the
// chat's input box is there to type into (the light chat's input field; the
// movie past its "Loading the chat..." line, having drawn the design).
//
//   node bench_lightchat.js --program DIR --chatfile EXE
// RIVU_BENCH_QUICK=1: one round each, no goal checked.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const net = require('net');
const zlib = require('zlib');
const { spawn, spawnSync } = require('child_process');
const { chromium } = require('playwright-core');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const programDir = path.resolve(args.program || '');
const quick = process.env.RIVU_BENCH_QUICK === '1';
const ROUNDS = quick ? 1 : 5;
const BASE = 'mychat';
const MEDIA = new Set(['support_logo.png', 'pop.mp3']);
const fixture = path.join(__dirname, '..', '..', 'tests', 'e2e', 'data', 'design.xml');

const freePort = () => new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
});

async function round(browser, origin, client) {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const serve = (prefix, dir) => context.route(`${origin}/${prefix}/**`, (route) => {
        const file = path.join(dir, path.basename(new URL(route.request().url()).pathname));
        if (!fs.existsSync(file)) return route.fulfill({ status: 404, body: '' });
        return route.fulfill({ status: 200, body: fs.readFileSync(file),
            contentType: file.endsWith('.wasm') ? 'application/wasm' : 'text/javascript' });
    });
    await serve('__ruffle', path.join(programDir, 'ruffle'));
    await serve('__rivu', path.join(programDir, 'lightchat'));
    await context.addInitScript((client) => {
        window.RufflePlayer = { config: { autoplay: 'on', splashScreen: false, unmuteOverlay: 'hidden',
            preferredRenderer: 'canvas', contextMenu: 'off', logLevel: 'error', deviceFontRenderer: 'canvas' } };
        // The site's one script tag, added as the page is read.
        document.addEventListener('DOMContentLoaded', () => {
            const s = document.createElement('script');
            s.src = client === 'light' ? '/__rivu/rivuchat.js' : '/__ruffle/ruffle.js';
            document.head.appendChild(s);
        });
        const probe = () => {
            const light = document.querySelector('.rivu-chat input');
            const movie = document.querySelector('ruffle-object, ruffle-embed');
            let ready = false;
            if (light) ready = true;
            else if (movie && typeof movie.rivuStatusText === 'function') {
                try { ready = movie.rivuStatusText() !== 'Loading the chat...'; } catch (e) { ready = false; }
            }
            if (ready) window.__readyAt = performance.now();
            else setTimeout(probe, 5);
        };
        probe();
    }, client);
    const page = await context.newPage();
    const loads = [];
    page.on('response', (res) => loads.push(res.body().then((body) => ({ url: res.url(), body })).catch(() => null)));
    await page.goto(`${origin}/${BASE}.html`);
    await page.waitForFunction(() => window.__readyAt !== undefined, null, { timeout: 60000, polling: 20 });
    const readyMs = await page.evaluate(() => window.__readyAt);
    await page.waitForTimeout(1500); // the pictures and the sound finish loading
    let raw = 0, gz = 0, media = 0;
    for (const l of await Promise.all(loads)) {
        if (!l) continue;
        const name = path.basename(new URL(l.url).pathname);
        if (MEDIA.has(name)) { media += l.body.length; continue; }
        raw += l.body.length;
        gz += zlib.gzipSync(l.body, { level: 6 }).length;
    }
    await context.close();
    return { readyMs, raw, gz, media };
}

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rivu-bench-light-'));
    const site = path.join(work, 'site');
    fs.mkdirSync(site);
    let server = null, browser = null;
    try {
        const port = await freePort();
        const origin = `http://127.0.0.1:${port}`;
        fs.writeFileSync(path.join(work, `${BASE}.xml`), fs.readFileSync(fixture, 'utf8').replace('@PHPPATH@', `${origin}/${BASE}.php`));
        fs.copyFileSync(path.join(programDir, 'images', 'support_logo.png'), path.join(work, 'support_logo.png'));
        fs.copyFileSync(path.join(programDir, 'sounds', 'pop.mp3'), path.join(work, 'pop.mp3'));
        const r = spawnSync(args.chatfile, ['publish', path.join(work, `${BASE}.xml`), site, '--plain'],
            { encoding: 'utf8', timeout: 60000, env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
        if (r.status !== 0) throw new Error('publishing failed: ' + r.stderr);
        server = spawn('timeout', ['600', 'php', '-S', `127.0.0.1:${port}`, '-t', site], { detached: true, stdio: 'ignore' });
        for (let i = 0; i < 100; i++) {
            const up = await new Promise((res) => { const c = net.connect(port, '127.0.0.1', () => { c.destroy(); res(true); }); c.on('error', () => res(false)); });
            if (up) break;
            await new Promise((res) => setTimeout(res, 100));
        }
        browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true,
            args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--disable-background-networking', '--disable-component-update', '--disable-sync'] });
        const results = { light: [], movie: [] };
        // Alternating rounds, so both clients see the same machine load.
        for (let i = 0; i < ROUNDS; i++)
            for (const client of ['light', 'movie']) results[client].push(await round(browser, origin, client));
        const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
        const fig = {};
        for (const client of ['light', 'movie']) {
            const rs = results[client];
            fig[client] = { ready: median(rs.map(x => x.readyMs)), raw: rs[0].raw, gz: rs[0].gz, media: rs[0].media };
            console.log(`${client.padEnd(5)}: ready to type after ${fig[client].ready.toFixed(0)} ms (median of ${rs.length}); ` +
                `loaded ${(fig[client].raw / 1024).toFixed(1)} KB (${(fig[client].gz / 1024).toFixed(1)} KB gzip) ` +
                `besides the design's pictures and sound (${(fig[client].media / 1024).toFixed(1)} KB)`);
        }
        const ratio = fig.movie.ready / fig.light.ready;
        console.log(`the light chat is ready ${ratio.toFixed(1)} times sooner and loads ` +
            `${(fig.movie.gz / fig.light.gz).toFixed(0)} times fewer compressed bytes than the movie in Ruffle`);
        if (!quick) {
            console.log(`goal: light chat at most 150 KB gzip: ${fig.light.gz <= 150 * 1024 ? 'met' : 'MISSED'}`);
            console.log(`goal: light chat ready in at most a fifth of the movie's time: ${ratio >= 5 ? 'met' : 'MISSED'}`);
        }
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
