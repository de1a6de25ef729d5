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
// Along the way: a refused password is cleared and never sent again by the
// desk itself (two minutes of the page's clock), with the tries left said; a
// sign-in that fails to reach the script is tried again by hand and by
// itself; a reload keeps the desk signed in; strangers' failed logins (ten
// addresses, five each) do not keep out the desk that signed in before on
// this browser, while a browser new here waits; a flood of waiting chats
// fills the store, the desk warns and clears it from one of its chats, while
// a newcomer still writes; a blocked visitor is told so
// politely and unblocked from the desk's list; with the desk Away the visitor
// is told nobody is online; "Sign out" ends the session and forgets this
// browser; a page that hands the desk a session at run time (as the program
// does) is signed in with no form, and asked to sign in again when the
// session ends.
//
//   node desk_e2e.js --program DIR --chatfile EXE [--shots DIR]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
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
        // The journey's strangers come from addresses of their own, which the
        // script believes from a proxy on 127.0.0.1.
        const scriptFile = path.join(site, `${BASE}.php`);
        fs.writeFileSync(scriptFile, fs.readFileSync(scriptFile, 'utf8')
            .replace(/^\$RIVU_TRUSTED_PROXIES = '';/m, "$RIVU_TRUSTED_PROXIES = '127.0.0.1';"));
        const [user, pass] = findLogin(fs.readFileSync(scriptFile, 'utf8'));
        server = await startPhpServer(port, site);
        const post = async (fields, headers = {}) => (await fetch(script, { method: 'POST', headers,
            body: new URLSearchParams(fields) })).json();
        // The program (the host of the desk, below) signed in on this machine once and keeps its device token.
        const programDevice = (await post({ a: 'login', user, pass })).device;
        browser = await launchBrowser();

        // The operator, at the desk page of the published script. Every
        // request the page makes is recorded, and the events it tells a host.
        const deskContext = await browser.newContext({ viewport: { width: 1000, height: 700 } });
        await deskContext.addInitScript(() => {
            window.__events = [];
            window.rivuConsoleEvent = (kind, name, text) => window.__events.push([kind, name, text]);
        });
        const desk = await deskContext.newPage();
        // The page's clock, which the journey moves on to see what the desk does by itself.
        await desk.clock.install();
        const requests = [];
        const loginsSent = [];
        desk.on('request', (r) => {
            requests.push(r.url());
            if (new URLSearchParams(r.postData() || '').get('a') === 'login') loginsSent.push(r.postData());
        });
        // The second and third sign-ins get no answer, as from a server out of reach.
        const logins = [];
        await desk.route(script, async (route) => {
            if (new URLSearchParams(route.request().postData() || '').get('a') === 'login') {
                logins.push(Date.now());
                if (logins.length === 2 || logins.length === 3) return route.abort('failed');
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
        // A mistyped password: refused, cleared, and never sent again by the desk itself.
        await desk.keyboard.type(user, { delay: 10 });
        await desk.keyboard.press('Tab');
        await desk.keyboard.type(pass + 'x', { delay: 10 });
        await desk.keyboard.press('Enter');
        const refused = await waitFor('the refusal', async () => {
            const s = await state();
            return s && /Wrong user name or password/.test(s.stateLine) ? s : null;
        });
        const passField = desk.getByLabel('Password');
        check(refused.stateLine.includes('4 tries left before a five-minute pause') && await passField.inputValue() === ''
            && await passField.evaluate((e) => e === document.activeElement),
            'a refused password is cleared, the cursor waits in its field, and the tries left are said', refused.stateLine);
        await desk.clock.fastForward('02:10');
        const sentAgain = await waitFor('a login sent by the desk itself', () => loginsSent.length > 1, 3000)
            .then(() => true, () => false);
        check(!sentAgain && loginsSent.length === 1, 'in the next two minutes the desk sends it no more', loginsSent.length);
        await passField.fill(pass);
        await passField.press('Enter');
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
        check(logins.length === 4 && logins[2] - logins[1] < 1500 && logins[3] - logins[2] >= 1500,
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
        await desk.locator('.rd-bar select').selectOption('away');
        const away = await waitFor('the visitor to see nobody online', async () => {
            const t = await chatText();
            return t.lastIndexOf('RivuVivo Unavailable.') > t.lastIndexOf('Still there?') ? t : null;
        });
        check(await visitor.evaluate(() => document.querySelector('.rivu-chat').rivuStatusText()) === 'No operator is online.'
            && (await events()).some(e => e[0] === 'status' && e[1] === 'away'),
            'with the desk Away the visitor gets the unavailable message and "No operator is online."', away.slice(-120));
        await desk.locator('.rd-bar select').selectOption('online');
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

        // A reload keeps the desk signed in, with no login.
        const before = loginsSent.length;
        await desk.reload();
        const reloaded = await waitFor('the reloaded desk', async () => {
            const s = await state();
            return s && s.signedIn && s.stateLine.startsWith('Signed in') ? s : null;
        });
        check(loginsSent.length === before && await desk.evaluate(() => document.querySelector('form.rd-signin').hidden),
            'a reload takes up the session: signed in, no login sent, no form', reloaded.stateLine);

        // Strangers' failed logins: five from each of ten addresses spend the
        // budget of all addresses. The desk's session ends meanwhile; the
        // operator signs in again, with this browser's device token.
        const stored = await desk.evaluate(() => ({ device: Object.keys(localStorage).filter((k) => k.startsWith('rivu-desk-device ')),
            session: Object.keys(sessionStorage).filter((k) => k.startsWith('rivu-desk-session ')) }));
        check(stored.device.length === 1 && stored.session.length === 1,
            'the desk keeps a device token for the script (local storage) and its session for the tab', stored);
        for (let a = 0; a < 10; a++)
            for (let i = 0; i < 5; i++) await post({ a: 'login', user, pass: `stranger-${a}-${i}` }, { 'X-Forwarded-For': `198.51.100.${a}` });
        const stranger = await post({ a: 'login', user, pass }, { 'X-Forwarded-For': '203.0.113.5' });
        check(stranger.error === 'throttled', 'with the budget spent the right password from a browser new here waits', stranger);
        endSessions(site);
        await waitFor('the desk to ask for a sign-in', async () => (await state()).signedIn === false);
        await passField.fill(pass);
        await passField.press('Enter');
        const back = await waitFor('the desk back in', async () => {
            const s = await state();
            return s.signedIn || /Too many/.test(s.stateLine) ? s : null;
        }, 20000);
        check(back.signedIn === true, 'the desk that signed in before on this browser signs in at once', back.stateLine);

        // A flood of waiting chats fills the store (made small here): the desk
        // warns, and the operator clears the flood's network from one of its
        // chats in three clicks; a newcomer writes all the while.
        fs.writeFileSync(scriptFile, fs.readFileSync(scriptFile, 'utf8')
            .replace(/^\$RIVU_MAX_STORED_MB = [0-9.]+;/m, '$RIVU_MAX_STORED_MB = 0.02;'));
        // (PHP may run the script it compiled before for a moment.)
        await waitFor('the smaller store', async () => (await state()).store !== ''
            && /\b20 KB\b/.test(await desk.evaluate(() => document.querySelector('.rd-store').title)));
        let flooded = 0;
        for (let n = 0; n < 40; n++) {
            const from = { 'X-Forwarded-For': `2001:db8:f1:${n.toString(16)}::1` };
            const c = await post({ a: 'open', name: `Flood ${n}` }, from);
            const r = await post({ a: 'send', conv: c.conv, token: c.token, text: 'x'.repeat(1500) }, from);
            if (!r.ok) break;
            flooded++;
        }
        const warned = await waitFor('the store warning', async () => {
            const s = await state();
            return /^Store (8|9|10)[0-9]?% full - close flooding chats/.test(s.store) ? s : null;
        });
        check(flooded >= 10 && await desk.evaluate(() => document.querySelector('.rd-store').getAttribute('role') === 'alert'),
            'the store filled by a flood, the desk says how full it is and warns', [flooded, warned.store]);
        const newcomer = await post({ a: 'open', name: 'Newcomer' }, { 'X-Forwarded-For': '192.0.2.77' });
        const wrote = await post({ a: 'send', conv: newcomer.conv, token: newcomer.token, text: 'Can I still write?' },
            { 'X-Forwarded-For': '192.0.2.77' });
        check(wrote.ok === true, 'a newcomer still writes, in the reserve the flood cannot take', wrote);
        await desk.getByRole('tab', { name: 'Waiting and open' }).click();
        const floodRow = await waitFor('a chat of the flood', () => desk.evaluate(() =>
            [...document.querySelectorAll('button.rd-row')].find((b) => b.textContent.includes('Flood')) ? true : null));
        await desk.locator('button.rd-row', { hasText: 'Flood' }).first().click();
        await desk.getByRole('button', { name: 'Clear this network\'s waiting chats' }).click();
        check(await desk.getByLabel('Address or network').inputValue() === '2001:db8:f1::/48',
            'the chat\'s network is put into "Clear a flood"', await desk.getByLabel('Address or network').inputValue());
        await desk.getByRole('button', { name: 'Close these waiting chats' }).click();
        const cleared = await waitFor('the flood cleared', async () => {
            const s = await state();
            return s.announcements.some((a) => /^\d+ waiting chats closed\.$/.test(a)) && !s.list.some((c) => c.text.includes('Flood'))
                ? s : null;
        });
        check(floodRow && cleared.list.some((c) => c.text.includes('Newcomer')),
            'one click closes the flood\'s waiting chats; the newcomer\'s chat stays', cleared.announcements.slice(-2));

        // "Sign out" ends the session and forgets this browser.
        const signedOutKey = await desk.evaluate(() => sessionStorage.getItem(
            Object.keys(sessionStorage).find((k) => k.startsWith('rivu-desk-session '))).split('\n')[0]);
        await desk.getByRole('button', { name: 'Sign out' }).click();
        await waitFor('the desk signed out', async () => (await state()).signedIn === false
            && await desk.evaluate(() => !document.querySelector('form.rd-signin').hidden));
        const gone = await desk.evaluate(() => Object.keys(localStorage).concat(Object.keys(sessionStorage))
            .filter((k) => k.startsWith('rivu-desk-')));
        check(gone.length === 0 && (await post({ a: 'list', key: signedOutKey })).error === 'nologin',
            'signed out: the script knows the key no more, the browser keeps no session and no device token', gone);

        // A page of the program hands the desk a session at run time (as the
        // program does, after signing in itself): the desk takes it up with
        // no form. Its requests are a local page's (Origin null): the key
        // lets them in. When the session ends, it asks the host to sign in again.
        const hostPage = path.join(work, 'host.html');
        fs.writeFileSync(hostPage, '<!DOCTYPE html><html><body><script src="'
            + path.join(programDir, 'lightchat', 'rivudesk.js') + '"></script></body></html>');
        const hostContext = await browser.newContext();
        const hosted = await hostContext.newPage();
        const program = await post({ a: 'login', user, pass, device: programDevice });
        check(program.ok === true, 'the host signs in itself (with a device token of its own)', program);
        await hosted.addInitScript(([script, user, key]) => {
            window.hostEvents = [];
            window.rivuConsoleEvent = (kind, name, text) => window.hostEvents.push([kind, name, text]);
            window.rivuDeskHost = { script, user, key };
        }, [script, user, program.key]);
        await hosted.goto('file://' + hostPage);
        const hostState = await waitFor('the hosted desk to sign in', async () => {
            const s = await hosted.evaluate(() => window.RivuDesk && window.RivuDesk.state());
            return s && s.signedIn && s.list.length > 0 ? s : null;
        });
        check(await hosted.evaluate(() => document.querySelector('form.rd-signin').hidden),
            'a host page\'s desk takes up the session handed to it, no form shown', hostState.stateLine);
        await post({ a: 'logout', key: program.key });
        await checkWithin('the session ended, the desk asks its host to sign in again', () => hosted.evaluate(() =>
            window.hostEvents.some((e) => e[0] === 'signin' && e[1] === 'needed')), 15000);
        const renewed = await post({ a: 'login', user, pass, device: programDevice });
        await hosted.evaluate(([key, user]) => window.RivuDesk.useSession(key, user), [renewed.key, user]);
        await checkWithin('handed a new session, it is signed in again', async () => {
            const s = await hosted.evaluate(() => window.RivuDesk.state());
            return s.signedIn && s.stateLine.startsWith('Signed in');
        }, 15000);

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

// Every session the script keeps ends, as when they are an hour old.
function endSessions(site) {
    const code = '$f = glob($argv[1] . "/rivuvivo_data/' + BASE + '_*.sqlite"); $db = new PDO("sqlite:" . $f[0]);'
        + '$db->exec("DELETE FROM sessions");';
    spawnSync('php', ['-r', code, site], { encoding: 'utf8', timeout: 30000 });
}

function stopServer() {
    stopGroup(server);
    server = null;
}

runJourney(300, main, stopServer);
