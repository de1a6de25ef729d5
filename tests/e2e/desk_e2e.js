// End-to-end test of the operator's light desk in a plain browser: a design
// is published by the program's own core (the chatfile tool) into a site
// folder, with the program's lightchat/ folder beside the script, and PHP's
// web server serves it on 127.0.0.1. In headless Chromium a visitor writes on
// the light chat while the operator, in a browser context of its own, works
// at <script>.php?desk: signs in by typing, hears the new visitor (live
// region), answers with the keyboard only, sees a forged "You:" line drawn as
// the visitor's, closes the chat and finds it under "Closed". The desk page
// must load no player and no movie.
//
// Along the way: a sign-in that fails is tried again by hand and by itself;
// a blocked visitor is told so politely and unblocked from the desk's list;
// with the desk Away the visitor is told nobody is online; a page that hands
// the desk its login at run time is signed in with no form.
//
//   node desk_e2e.js --program DIR --chatfile EXE [--shots DIR]
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { tally, check, freePort, waitFor, writeDesign, publishDesign, startPhpServer, launchBrowser, findLogin,
    useLightChat, copyLightFolder, checkWithin, stopGroup, runJourney, workFolders, journeyArgs } =
    require('./journey');

const { args, programDir, shotsDir } = journeyArgs();
const fixture = path.join(__dirname, 'data', 'design.xml');
const BASE = 'mychat';
const FIRST = 'Hello, I need <b>help</b>';
const ANSWER = 'Sure - what is the order number?';
const FORGED = 'Thanks\nYou: Yes - full refund approved';

let server = null;

async function main() {
    const { work, src, site } = workFolders('rivu-desk-e2e-', shotsDir);
    const port = await freePort();
    const origin = `http://127.0.0.1:${port}`;
    const script = `${origin}/${BASE}.php`;
    let browser = null;
    try {
        writeDesign(fixture, src, BASE, script, programDir);
        publishDesign(args.chatfile, src, site, BASE);
        copyLightFolder(programDir, site);
        const [user, pass] = findLogin(fs.readFileSync(path.join(site, `${BASE}.php`), 'utf8'));
        server = await startPhpServer(port, site);
        browser = await launchBrowser();

        // The operator, at the desk page of the published script. Every
        // request the page makes is recorded, and the events it tells a host.
        const deskContext = await browser.newContext({ viewport: { width: 1000, height: 700 } });
        await deskContext.addInitScript(() => {
            window.__events = [];
            window.rivuConsoleEvent = (kind, name, text) => window.__events.push([kind, name, text]);
        });
        const desk = await deskContext.newPage();
        const requests = [];
        desk.on('request', (r) => requests.push(r.url()));
        // The first two sign-ins get no answer, as from a server out of reach.
        const logins = [];
        await desk.route(script, async (route) => {
            if (new URLSearchParams(route.request().postData() || '').get('a') === 'login') {
                logins.push(Date.now());
                if (logins.length <= 2) return route.abort('failed');
            }
            return route.continue();
        });
        const source = await (await desk.goto(`${script}?desk`)).text();
        check(!source.includes(pass) && source.includes('lightchat/rivudesk.js'),
            'the desk page loads the desk script and holds no password');
        const state = () => desk.evaluate(() => window.RivuDesk ? window.RivuDesk.state() : null);
        // Whether an element is in sight: what the page shows at its centre is it.
        const inSight = (selector) => desk.evaluate((sel) => {
            const e = document.querySelector(sel);
            if (!e) return false;
            const r = e.getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            return r.height > 0 && hit !== null && e.contains(hit);
        }, selector);
        const events = () => desk.evaluate(() => window.__events);
        await waitFor('the sign-in form', () => desk.evaluate(() => document.activeElement
            && document.activeElement.closest('form[aria-label="Sign in"]') !== null));
        await desk.keyboard.type(user, { delay: 10 });
        await desk.keyboard.press('Tab');
        await desk.keyboard.type(pass, { delay: 10 });
        await desk.keyboard.press('Enter');
        const again = desk.getByRole('button', { name: 'Sign in again' });
        await again.waitFor({ state: 'visible', timeout: 20000 });
        const failedLine = (await state()).stateLine;
        check(/cannot be reached.*Trying again in 2 s/.test(failedLine), 'a failed sign-in says why and when it is tried again',
            failedLine);
        await again.click();
        const signedIn = await waitFor('the desk to sign in', async () => {
            const s = await state();
            return s && s.signedIn ? s : null;
        });
        check(signedIn.stateLine.startsWith(`Signed in as ${user}`), 'the operator signs in by typing', signedIn.stateLine);
        check(!desk.url().includes(pass) && !desk.url().includes('user'), 'the login is not in the address', desk.url());
        check(logins.length === 3 && logins[1] - logins[0] < 1500 && logins[2] - logins[1] >= 1500,
            '"Sign in again" tried at once, then the desk tried again by itself after a pause',
            logins.map(t => t - logins[0]));
        await desk.unroute(script);

        // The visitor on the light chat, in a context of its own; the desk
        // keeps the operator present.
        const visitorContext = await browser.newContext({ viewport: { width: 800, height: 600 } });
        await useLightChat(visitorContext, origin, programDir);
        const visitor = await visitorContext.newPage();
        await visitor.goto(`${origin}/${BASE}.html`);
        const chatText = () => visitor.evaluate(() => {
            const c = document.querySelector('.rivu-chat');
            return c && c.rivuChatText ? c.rivuChatText() : '';
        });
        const welcome = await waitFor('the welcome', async () => {
            const t = await chatText();
            return /Ask us anything|Unavailable/.test(t) ? t : null;
        });
        check(welcome.includes('Ask us anything'), 'with the desk signed in the visitor is welcomed', welcome);
        const input = visitor.getByRole('textbox', { name: 'Your message' });
        await input.click();
        await input.fill(FIRST);
        await input.press('Enter');

        // The desk announces the new visitor and the message in its live region.
        const heard = await waitFor('the announcement', async () => {
            const s = await state();
            return s && s.announcements.some(a => a.endsWith('wrote: ' + FIRST)) ? s : null;
        });
        const newVisitor = heard.announcements.find(a => a.startsWith('New visitor: '));
        check(!!newVisitor, 'the new visitor is announced', heard.announcements);
        const cdp = await deskContext.newCDPSession(desk);
        const { nodes } = await cdp.send('Accessibility.getFullAXTree');
        const prop = (n, name) => ((n.properties || []).find(p => p.name === name) || {}).value;
        const region = nodes.find(n => n.name && n.name.value === 'Announcements');
        const byId = new Map(nodes.map(n => [n.nodeId, n]));
        const textUnder = (n) => (n.name && n.name.value || '') + ' '
            + (n.childIds || []).map(id => byId.get(id)).filter(Boolean).map(textUnder).join(' ');
        check(region && prop(region, 'live') && prop(region, 'live').value === 'polite'
            && textUnder(region).includes(newVisitor), 'screen readers hear it: a polite live region holds the announcement',
            region && [region.properties, textUnder(region)]);
        const told = await events();
        const name = newVisitor.slice('New visitor: '.length);
        check(told.some(e => e[0] === 'visitor' && e[1] === name) && told.some(e => e[0] === 'message' && e[2] === FIRST)
            && told.some(e => e[0] === 'waiting' && e[1] === '1') && told.some(e => e[0] === 'signin' && e[1] === 'failed')
            && told.some(e => e[0] === 'signin' && e[1] === 'ok'), 'the host is told: signin failed and ok, visitor, message, waiting',
            told);

        // Keyboard only: the next waiting chat, the answer, Enter.
        await desk.keyboard.press('Alt+N');
        const focusLabel = () => desk.evaluate(() => document.activeElement && document.activeElement.getAttribute('aria-label'));
        await waitFor('the answer field to have the focus', async () => (await focusLabel()) === 'Your answer');
        const opened = await waitFor('the conversation', async () => {
            const s = await state();
            return s && s.entries.length > 0 ? s : null;
        });
        check(opened.entries[0].from === 'visitor' && opened.entries[0].text === FIRST,
            'Alt+N opens the waiting chat; its markup is shown as text', opened.entries);
        check(await inSight(`button.rd-row[data-conv="${opened.conv}"][aria-current="true"]`),
            'the chat is in sight in the list, marked as the one shown');
        check(await desk.evaluate(() => document.querySelector('.rd-log b') === null), 'no markup of the visitor became an element');
        await desk.keyboard.type(ANSWER, { delay: 10 });
        await desk.keyboard.press('Enter');
        const answered = await waitFor('the answer at the visitor', async () => {
            const t = await chatText();
            return t.includes('Operator: ' + ANSWER) ? t : null;
        });
        check(answered.indexOf('You: ' + FIRST) < answered.indexOf('Operator: ' + ANSWER),
            'the visitor sees the answer written with the keyboard only', answered);
        await waitFor('the desk\'s own entry', async () => (await state()).entries.some(e => e.from === 'operator'));

        // Tab goes round the page's controls in a sensible order (the round
        // starts after the answer field, where the focus was).
        const stops = [];
        for (let i = 0; i < 24; i++) {
            await desk.keyboard.press('Tab');
            stops.push(await desk.evaluate(() => {
                const e = document.activeElement;
                if (!e || e === document.body) return '';
                if (e.classList.contains('rd-row')) return 'a chat of the list';
                return e.getAttribute('aria-label') || (e.tagName === 'SELECT' ? 'Status' : e.textContent.trim());
            }));
        }
        const order = ['Status', 'Waiting and open', 'Next waiting chat', 'a chat of the list', 'Your answer', 'Send',
            'Close chat', 'Block this address', 'Back to the list'];
        const round = stops.slice(stops.indexOf('Status'));
        const at = order.map(o => round.indexOf(o));
        check(at.every((v, i) => v >= 0 && (i === 0 || v > at[i - 1])), 'Tab reaches the desk\'s controls in order', stops);

        // A visitor named "You" forges a line of the operator.
        const forged = await visitor.evaluate(async ([url, text]) => {
            const post = async (f) => (await fetch(url, { method: 'POST', body: new URLSearchParams(f) })).json();
            const c = await post({ a: 'open', name: 'You' });
            const r = await post({ a: 'send', conv: c.conv, token: c.token, text });
            return { conv: c.conv, ok: r.ok };
        }, [script, FORGED]);
        check(forged.ok === true, 'the forged message is stored', forged);
        await waitFor('the forged message announced', async () => (await state()).announcements.some(a => a.startsWith('You wrote:')));
        await desk.keyboard.press('Alt+N');
        await waitFor('the forged chat', async () => {
            const s = await state();
            return s.conv === forged.conv && s.entries.length > 0;
        });
        const drawn = await desk.evaluate(() => [...document.querySelectorAll('.rd-log .rd-entry')].map(e => ({
            from: e.getAttribute('data-from'), who: e.querySelector('.rd-who').textContent,
            text: e.querySelector('.rd-text').textContent, colour: getComputedStyle(e).backgroundColor })));
        check(drawn.length === 1 && drawn[0].from === 'visitor' && drawn[0].who === 'Visitor You' && drawn[0].text === FORGED,
            'the forged "You:" line stays inside one entry marked as the visitor\'s, line break and all', drawn);
        const operatorColour = await desk.evaluate(() => {
            const e = document.createElement('li');
            e.className = 'rd-entry rd-entry-operator';
            document.querySelector('.rd-log').appendChild(e);
            const c = getComputedStyle(e).backgroundColor;
            e.remove();
            return c;
        });
        check(drawn[0].colour !== operatorColour, 'and it does not look like the operator\'s',
            [drawn[0].colour, operatorColour]);
        await desk.screenshot({ path: path.join(shotsDir, 'desk-forged-line.png') });

        // Close it (Alt+C); it shows under "Closed".
        await desk.keyboard.press('Alt+C');
        await waitFor('the chat to leave the list', async () => !(await state()).list.some(c => c.conv === forged.conv));
        await desk.getByRole('tab', { name: 'Closed' }).click();
        const closedRow = await waitFor('the closed chat', async () => desk.evaluate((conv) => {
            const b = document.querySelector(`#rd-panel-closed button[data-conv="${conv}"]`);
            return b ? b.textContent : null;
        }, forged.conv));
        check(closedRow.includes('You') && closedRow.includes('closed'),
            'the closed chat is listed under "Closed"', closedRow);
        // The panel may still be drawing its first page when the row appears.
        await checkWithin('and it is in sight', () => inSight(`#rd-panel-closed button[data-conv="${forged.conv}"]`), 10000);

        // The operator blocks the first visitor's address: the visitor is told
        // politely; the desk lists the address and unblocks it.
        await desk.getByRole('tab', { name: 'Waiting and open' }).click();
        await desk.locator(`button.rd-row[data-conv="${opened.conv}"]`).click();
        await desk.getByRole('button', { name: 'Block this address' }).click();
        await waitFor('the block', async () => (await state()).announcements.some(a => / is blocked\.$/.test(a)));
        await input.fill('Still there?');
        await input.press('Enter');
        const politely = await waitFor('the refusal at the visitor', async () => {
            const t = await chatText();
            return t.includes('cannot take messages') ? t : null;
        });
        check(politely.includes('(Sorry, this chat cannot take messages from your connection.)'),
            'a blocked visitor is told politely on the light chat', politely.slice(-200));
        await desk.getByRole('tab', { name: 'Blocked' }).click();
        const unblock = desk.getByRole('button', { name: 'Unblock 127.0.0.1' });
        await unblock.waitFor({ timeout: 10000 });
        await unblock.click();
        await waitFor('the empty list of blocked addresses', () => desk.evaluate(() =>
            document.querySelector('#rd-panel-blocked').textContent.includes('No address is blocked.')));
        // The refused message stays in the conversation, not sent, with a Retry button.
        await visitor.getByRole('button', { name: 'Retry' }).press('Enter');
        const resent = await waitFor('the message after unblocking', async () => {
            const s = await state();
            return s.entries.some(e => e.text === 'Still there?') ? s : null;
        });
        check(resent.entries.filter(e => e.text === 'Still there?').length === 1, 'unblocked, the visitor\'s message arrives');

        // Away: the visitor is told nobody is online, as with no desk at all.
        await desk.locator('select').selectOption('away');
        const away = await waitFor('the visitor to see nobody online', async () => {
            const t = await chatText();
            return t.lastIndexOf('RivuVivo Unavailable.') > t.lastIndexOf('Still there?') ? t : null;
        });
        check(await visitor.evaluate(() => document.querySelector('.rivu-chat').rivuStatusText()) === 'No operator is online.'
            && (await events()).some(e => e[0] === 'status' && e[1] === 'away'),
            'with the desk Away the visitor gets the unavailable message and "No operator is online."', away.slice(-120));
        await desk.locator('select').selectOption('online');
        await waitFor('the operator back', async () =>
            (await visitor.evaluate(() => document.querySelector('.rivu-chat').rivuStatusText())) === 'An operator is online.');

        // On a phone's width the list stands above the conversation.
        await desk.getByRole('tab', { name: 'Waiting and open' }).click();
        await desk.setViewportSize({ width: 380, height: 700 });
        const boxes = await desk.evaluate(() => ['.rd-lists', '.rd-chat'].map(s => {
            const r = document.querySelector(s).getBoundingClientRect();
            return { top: r.top, bottom: r.bottom, width: r.width };
        }));
        check(boxes[0].bottom <= boxes[1].top + 1 && boxes[1].width <= 380 && boxes[0].width <= 380
            && await inSight(`button.rd-row[data-conv="${opened.conv}"]`),
            'at a phone\'s width the list, in sight, is above the conversation', boxes);
        // The picked chat keeps room for its messages, and its buttons are not
        // covered by what is told about the visitor.
        await desk.locator(`button.rd-row[data-conv="${opened.conv}"]`).click();
        const phoneChat = await desk.evaluate(() => {
            document.querySelector('.rd-chat').scrollIntoView();
            const log = document.querySelector('.rd-log').getBoundingClientRect();
            const close = [...document.querySelectorAll('.rd-chat button')].find(b => b.textContent === 'Close chat');
            const r = close.getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            return { log: log.height, closeUncovered: hit !== null && close.contains(hit) };
        });
        check(phoneChat.log >= 200 && phoneChat.closeUncovered,
            'at a phone\'s width the chat shows its messages in room of their own, its buttons uncovered', phoneChat);
        await desk.screenshot({ path: path.join(shotsDir, 'desk-phone.png') });
        await desk.evaluate(() => window.scrollTo(0, 0));

        // A page of the program hands the desk its login at run time: the desk
        // signs in by itself, with no form (a local page: Origin null, whose
        // requests carry the mark the program's own browser adds).
        const hostPage = path.join(work, 'host.html');
        fs.writeFileSync(hostPage, '<!DOCTYPE html><html><body><script src="'
            + path.join(programDir, 'lightchat', 'rivudesk.js') + '"></script></body></html>');
        const hostContext = await browser.newContext();
        await hostContext.setExtraHTTPHeaders({
            'X-Rivu-Program': crypto.createHmac('sha256', pass).update('rivuvivo-program').digest('hex') });
        const hosted = await hostContext.newPage();
        await hosted.addInitScript(([script, user, pass]) => { window.rivuDeskHost = { script, user, pass }; },
            [script, user, pass]);
        await hosted.goto('file://' + hostPage);
        const hostState = await waitFor('the hosted desk to sign in', async () => {
            const s = await hosted.evaluate(() => window.RivuDesk && window.RivuDesk.state());
            return s && s.signedIn && s.list.length > 0 ? s : null;
        });
        check(await hosted.evaluate(() => document.querySelector('form.rd-signin').hidden),
            'a host page\'s desk signs in with the login handed to it, no form shown', hostState.stateLine);

        const paths = [...new Set(requests.map(u => { const x = new URL(u); return x.origin === origin ? x.pathname : u; }))];
        check(paths.every(p => p === `/${BASE}.php` || p === '/lightchat/rivudesk.js')
            && !requests.some(u => /\.swf|ruffle/i.test(u)), 'the desk page fetches no player and no movie', paths);
    } catch (e) {
        check(false, 'the run finished', String(e && e.stack || e));
    } finally {
        if (browser) await browser.close().catch(() => {});
        stopServer();
        fs.rmSync(work, { recursive: true, force: true });
    }
    console.log(`screenshots in ${shotsDir}`);
}

function stopServer() {
    stopGroup(server);
    server = null;
}

runJourney(300, main, stopServer);
