// End-to-end test of the operator's chat desk: a design is published by the
// program's own core (the chatfile tool) into a site folder that PHP's web
// server serves on 127.0.0.1. The program's main window (the operatordesk
// tool, QtWebEngine offscreen) opens the published chat and signs in to its
// script from the operator view, then goes to the tray. A visitor in
// headless Chromium writes; the program must call the operator with the
// visitor's message; the operator's answer must reach the visitor. First of
// all, the program's preview of the published chat must play it.
//
//   node operator_e2e.js --program DIR --chatfile EXE --desk EXE [--shots DIR]
// RIVU_DESK_PLATFORM=xcb runs the program on the display (e.g. under Xvfb) for screenshots.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { spawn } = require('child_process');
const { chromium } = require('playwright-core');
const { tally, check, freePort, waitFor, checkWithin, writeDesign, publishDesign, startPhpServer, serveFolder,
    stopGroup, runJourney, workFolders, journeyArgs } = require('./journey');

const { args, programDir, shotsDir } = journeyArgs();
const fixture = path.join(__dirname, 'data', 'design.xml');
const BASE = 'mychat';
const VISITOR_TEXT = 'Hello, is anyone at the desk?';
const ANSWER = 'Yes, this is the desk speaking';

let server = null;
let desk = null;

async function main() {
    const { work, src, site } = workFolders('rivu-desk-', shotsDir);
    const port = await freePort();
    const origin = `http://127.0.0.1:${port}`;
    let context = null;
    const lines = [];
    try {
        writeDesign(fixture, src, BASE, `${origin}/${BASE}.php`, programDir);
        publishDesign(args.chatfile, src, site, BASE);
        server = await startPhpServer(port, site);

        // The program, as the operator's desk.
        desk = spawn(args.desk, [path.join(site, `${BASE}.xml`), ANSWER, shotsDir],
            { detached: true, stdio: ['pipe', 'pipe', 'pipe'],
              env: { ...process.env, QT_QPA_PLATFORM: process.env.RIVU_DESK_PLATFORM || 'offscreen' } });
        let deskEnded = null;
        desk.on('exit', (code) => { deskEnded = code === null ? -1 : code; });
        readline.createInterface({ input: desk.stdout }).on('line', (l) => { console.log(`desk: ${l}`); lines.push(l); });
        readline.createInterface({ input: desk.stderr }).on('line', (l) => {
            if (/dialog:|failed|rror|preview:/.test(l) && !/bus\.cc/.test(l)) console.log(`desk stderr: ${l}`);
        });
        // The desk's first line starting with prefix, once it has said it.
        const said = (prefix) => async () => {
            const found = lines.find(l => l.startsWith(prefix));
            if (found) return found;
            const failure = lines.find(l => l.startsWith('failed:'));
            if (failure) throw new Error(`the desk ${failure}`);
            if (deskEnded !== null) throw new Error(`the desk ended (${deskEnded}) before "${prefix}"`);
            return null;
        };
        const line = (prefix, timeoutMs) => waitFor(`the desk to say "${prefix}"`, said(prefix), timeoutMs);

        const preview = await line('preview: ', 200000);
        check(!/cannot/.test(preview), 'the preview of the published chat plays it, reading its chat file', preview);
        await checkWithin('the program\'s operator view signs in to the published script', said('signed-in'), 120000);
        await line('ready', 20000);

        // The visitor, while the program sits in the tray.
        context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
            executablePath: '/usr/bin/chromium',
            headless: true,
            viewport: { width: 800, height: 600 },
            args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'],
        });
        await serveFolder(context, origin, '__ruffle', path.join(programDir, 'ruffle'));
        await context.addInitScript(() => {
            window.RufflePlayer = window.RufflePlayer || {};
            window.RufflePlayer.config = { autoplay: 'on', splashScreen: false, unmuteOverlay: 'hidden',
                preferredRenderer: 'canvas', contextMenu: 'off', logLevel: 'error' };
            document.addEventListener('DOMContentLoaded', () => {
                const s = document.createElement('script');
                s.src = '/__ruffle/ruffle.js';
                document.head.appendChild(s);
            });
        });
        const visitor = await context.newPage();
        const player = () => visitor.locator('ruffle-object, ruffle-embed').first();
        const chatText = () => visitor.evaluate(() => {
            const p = document.querySelector('ruffle-object, ruffle-embed');
            return p && typeof p.rivuChatText === 'function' ? p.rivuChatText() : null;
        });
        await visitor.goto(`${origin}/${BASE}.html`);
        // The console in the tray keeps the operator present: the visitor is welcomed.
        await checkWithin('with the program in the tray the visitor is welcomed (the console keeps running)',
            async () => (await chatText() || '').includes('Ask us anything'), 60000);
        const box = await player().boundingBox();
        await visitor.mouse.click(box.x + 60, box.y + 305);
        await visitor.keyboard.type(VISITOR_TEXT, { delay: 20 });
        await visitor.keyboard.press('Enter');
        await waitFor('the visitor\'s own message', async () => (await chatText() || '').includes('You: ' + VISITOR_TEXT));

        const alert = await line('alert: Message from', 120000);
        check(alert.endsWith('| ' + VISITOR_TEXT), 'the program calls the operator with the visitor\'s message', alert);
        check(lines.some(l => l.startsWith('alert: New visitor')), 'the program calls the operator about the new visitor', lines);
        await checkWithin('someone waits until the operator view is shown', said('seen'), 20000);
        await line('answered', 60000);
        await checkWithin('the operator\'s answer reaches the visitor',
            async () => (await chatText() || '').includes('Operator: ' + ANSWER), 60000);
        await player().screenshot({ path: path.join(shotsDir, 'visitor-answered-by-desk.png') });
        // The visitor leaves.
        await context.close();
        context = null;

        await waitFor('the desk to end', async () => deskEnded !== null, 20000);
        check(deskEnded === 0, 'the desk ends cleanly', deskEnded);
    } catch (e) {
        check(false, 'the run finished', String(e && e.stack || e));
    } finally {
        if (context) await context.close().catch(() => {});
        stopGroup(desk);
        stopGroup(server);
        desk = server = null;
        fs.rmSync(work, { recursive: true, force: true });
    }
    console.log(`screenshots in ${shotsDir}`);
}

runJourney(420, main, () => {
    stopGroup(desk);
    stopGroup(server);
});
