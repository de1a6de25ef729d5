// End-to-end test of the visitor's side of the light chat: a design is
// published by the program's own core (the chatfile tool) into a site folder
// whose page loads the light chat with one script line, as a site's owner
// adds it; PHP's web server serves the folder on 127.0.0.1, its mail() going
// to a stand-in sendmail that keeps each e-mail in a folder.
//
// Outside the office hours set in the script (the operator signed in at the
// desk all the same) the visitor is told the hours, leaves a message, is
// asked for an e-mail address, mistypes it (it stays in the field to be
// mended) and gives it; the site's owner gets the e-mail, with the visitor's
// address to answer to, and the desk shows that address with the chat. A
// visitor who leaves without answering the question is e-mailed about at once.
// Within the hours the visitor is welcomed and nothing is e-mailed. In a
// window of 360 x 640 the chat fits the width with no scrolling across, and
// its field keeps 16 px text. An idle page asks the script about the operator
// once a minute (the page's clock run forward).
//
// The tab is hidden by another tab in front of it: Playwright shows every
// page as visible, so this part drives a Chromium of its own over the
// DevTools protocol (a pipe). An idle page opened behind another asks
// nothing until it is shown. An answer that comes while the chat's tab is
// hidden puts "(1) New message" in the page's title until the tab is seen,
// and plays the chat's sound once per answer.
//
//   node visitor_e2e.js --program DIR --chatfile EXE [--shots DIR]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { tally, check, freePort, waitFor, checkWithin, writeDesign, publishDesign, launchBrowser, findLogin,
    copyLightFolder, BROWSER_ARGS, stopGroup, runJourney, journeyArgs } = require('./journey');

const { args, programDir, shotsDir } = journeyArgs();
const fixture = path.join(__dirname, 'data', 'design.xml');
const standin = path.join(__dirname, '..', 'php', 'sendmail_standin.php');
const BASE = 'mychat';
const OWNER = 'owner@example.com';
const LEFT = 'Do you ship to Iceland?';

const stoppers = [];  // what to end when the run is over

// PHP's web server for site on 127.0.0.1:port, its mail() handing every
// e-mail to the stand-in sendmail, which keeps it in mailDir.
async function startSite(port, site, mailDir) {
    // (The test edits the script's settings: PHP looks at the file anew on every request.)
    const server = spawn('timeout', ['600', 'php', '-d', `sendmail_path=php ${standin} ${mailDir}`,
        '-d', 'opcache.revalidate_freq=0', '-S', `127.0.0.1:${port}`, '-t', site], { detached: true, stdio: 'ignore' });
    stoppers.push(() => stopGroup(server));
    await waitFor('the web server', async () => {
        try { return (await fetch(`http://127.0.0.1:${port}/`)).status > 0; } catch (e) { return false; }
    }, 10000);
}

// Sets one of the script's settings (its "$RIVU_NAME = '...';" line).
function setSetting(file, name, value) {
    const text = fs.readFileSync(file, 'utf8');
    const quoted = typeof value === 'number' ? String(value)
        : "'" + value.replace(/\\/g, '\\\\').replace(/'/g, "\\'") + "'";
    const changed = text.replace(new RegExp(`^(\\$RIVU_${name} = ).*?;`, 'm'), (m, head) => head + quoted + ';');
    if (changed === text && !text.includes(`$RIVU_${name} = ${quoted};`)) throw new Error(`no setting ${name}`);
    fs.writeFileSync(file, changed);
}

// The e-mails kept by the stand-in sendmail, oldest first: headers by lower-case name, the body decoded.
function keptMails(mailDir) {
    return fs.readdirSync(mailDir).filter(f => f.endsWith('.eml')).sort().map((f) => {
        const raw = fs.readFileSync(path.join(mailDir, f), 'latin1');
        const cut = raw.search(/\r?\n\r?\n/);
        const headers = {};
        for (const line of raw.slice(0, cut).split(/\r?\n(?![ \t])/)) {
            const colon = line.indexOf(':');
            headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
        }
        const body = Buffer.from(raw.slice(cut).trim().replace(/=\r?\n/g, '')
            .replace(/=([0-9A-F]{2})/g, (m, h) => String.fromCharCode(parseInt(h, 16))), 'latin1').toString('utf8');
        return { headers, body };
    });
}

// A zone in which it is now between 11:00 and 12:00, and its day names
// (yesterday, today): office hours written around it cannot end during the run.
function middayZone() {
    let offset = (11 - new Date().getUTCHours() + 24) % 24;
    if (offset > 14) offset -= 24;
    const zone = offset === 0 ? 'UTC' : (offset > 0 ? `Etc/GMT-${offset}` : `Etc/GMT+${-offset}`);
    const day = (ms) => new Intl.DateTimeFormat('en-US', { weekday: 'short', timeZone: zone }).format(new Date(ms));
    return { zone, yesterday: day(Date.now() - 86400000), today: day(Date.now()) };
}

// ---- a Chromium of our own, over the DevTools protocol on a pipe -------------

function rawChromium(profile) {
    const proc = spawn('/usr/bin/chromium', ['--headless', ...BROWSER_ARGS, '--remote-debugging-pipe',
        `--user-data-dir=${profile}`, 'about:blank'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
    const exited = new Promise(resolve => proc.on('exit', resolve));
    stoppers.push(async () => {
        proc.kill('SIGTERM');
        await Promise.race([exited, new Promise(r => setTimeout(r, 5000))]);
        proc.kill('SIGKILL');
    });
    let id = 0;
    const pending = new Map();
    const listeners = [];
    let buffer = Buffer.alloc(0);
    proc.stdio[4].on('data', (chunk) => {
        buffer = Buffer.concat([buffer, chunk]);
        let end;
        while ((end = buffer.indexOf(0)) >= 0) {
            const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
            buffer = buffer.subarray(end + 1);
            const waiting = pending.get(message.id);
            if (waiting) {
                pending.delete(message.id);
                message.error ? waiting.reject(new Error(message.error.message)) : waiting.resolve(message.result);
            } else {
                for (const l of listeners) l(message);
            }
        }
    });
    const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
        const n = ++id;
        pending.set(n, { resolve, reject });
        proc.stdio[3].write(JSON.stringify({ id: n, method, params, sessionId }) + '\0');
    });
    // A tab (in front, or behind the others) showing url, with script run in every document before its own.
    async function tab(url, { background = false, script = '' } = {}) {
        const { targetId } = await send('Target.createTarget', { url: 'about:blank', background });
        const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
        await send('Page.enable', {}, sessionId);
        await send('Network.enable', {}, sessionId);
        if (script) await send('Page.addScriptToEvaluateOnNewDocument', { source: script }, sessionId);
        const requests = [];
        listeners.push((m) => {
            if (m.sessionId === sessionId && m.method === 'Network.requestWillBeSent') requests.push(m.params.request);
        });
        await send('Page.navigate', { url }, sessionId);
        const evaluate = async (expression) => {
            const r = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, sessionId);
            return r.result.value;
        };
        return {
            targetId, requests, evaluate,
            front: () => send('Target.activateTarget', { targetId }),
            insertText: (text) => send('Input.insertText', { text }, sessionId),
            enter: async () => {
                const key = { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, nativeVirtualKeyCode: 13 };
                await send('Input.dispatchKeyEvent', { type: 'keyDown', text: '\r', ...key }, sessionId);
                await send('Input.dispatchKeyEvent', { type: 'keyUp', ...key }, sessionId);
            },
        };
    }
    return { send, tab };
}

// ---------------------------------------------------------------------------

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rivu-visitor-e2e-'));
    const src = path.join(work, 'src');
    const site = path.join(work, 'site');
    const mailDir = path.join(work, 'mail');
    for (const d of [src, site, mailDir]) fs.mkdirSync(d);
    fs.mkdirSync(shotsDir, { recursive: true });
    const port = await freePort();
    const origin = `http://127.0.0.1:${port}`;
    const script = `${origin}/${BASE}.php`;
    const scriptFile = path.join(site, `${BASE}.php`);
    let browser = null;
    try {
        writeDesign(fixture, src, BASE, script, programDir);
        publishDesign(args.chatfile, src, site, BASE);
        copyLightFolder(programDir, site);
        // The site's page: the published one with the light chat's line added.
        const published = fs.readFileSync(path.join(site, `${BASE}.html`), 'latin1');
        fs.writeFileSync(path.join(site, 'visit.html'),
            published.replace('</body>', '<script src="lightchat/rivuchat.js"></script></body>'));
        const page = `${origin}/visit.html`;
        const [user, pass] = findLogin(fs.readFileSync(scriptFile, 'utf8'));
        const hours = middayZone();
        setSetting(scriptFile, 'NOTIFY_EMAIL', OWNER);
        setSetting(scriptFile, 'TIME_ZONE', hours.zone);
        setSetting(scriptFile, 'OFFICE_HOURS', `${hours.today} 13:00-17:00`);
        // Every visitor here comes from 127.0.0.1, each with a chat of its own.
        setSetting(scriptFile, 'MAX_CHATS_PER_ADDRESS', 10);
        await startSite(port, site, mailDir);
        const mails = () => keptMails(mailDir);
        browser = await launchBrowser();

        // The operator signs in at the desk and stays there.
        const deskContext = await browser.newContext({ viewport: { width: 1000, height: 700 } });
        const desk = await deskContext.newPage();
        await desk.goto(`${script}?desk`);
        const deskState = () => desk.evaluate(() => window.RivuDesk ? window.RivuDesk.state() : null);
        await waitFor('the sign-in form', () => desk.evaluate(() => document.activeElement
            && document.activeElement.closest('form[aria-label="Sign in"]') !== null));
        await desk.keyboard.type(user);
        await desk.keyboard.press('Tab');
        await desk.keyboard.type(pass);
        await desk.keyboard.press('Enter');
        await checkWithin('the operator signs in at the desk', async () => ((await deskState()) || {}).signedIn);

        // ---- 1. Outside the office hours ----------------------------------------
        const visitorContext = await browser.newContext({ viewport: { width: 800, height: 600 } });
        const visitor = await visitorContext.newPage();
        await visitor.goto(page);
        const chatText = (p) => p.evaluate(() => {
            const c = document.querySelector('.rivu-chat');
            return c && c.rivuChatText ? c.rivuChatText() : '';
        });
        const hoursLine = `(We answer chats ${hours.today} 13:00-17:00 (${hours.zone}). You can leave a message now, and we will answer it.)`;
        const closed = await checkWithin('outside the office hours the visitor is told the hours, the operator signed in or not',
            async () => { const t = await chatText(visitor); return t.includes(hoursLine) ? t : null; });
        check(closed.includes('RivuVivo Unavailable.') && !closed.includes('Ask us anything'),
            'and gets the unavailable message, not the welcome', closed);
        const input = visitor.getByRole('textbox', { name: 'Your message' });
        await input.click();
        await input.fill(LEFT);
        await input.press('Enter');
        const question = '(If you want the answer by e-mail, type your e-mail address and send it. If not, type no.)';
        await checkWithin('the message is kept, and the visitor is asked in the conversation for an address', async () => {
            const t = await chatText(visitor);
            return t.includes(`You: ${LEFT}`) && t.includes('Your message is kept') && t.endsWith(question);
        });
        check(mails().length === 0, 'no e-mail goes out while the visitor may still give an address', mails().length);
        await input.fill('visitor@example');
        await input.press('Enter');
        await checkWithin('an address of the wrong form is refused, and stays in the field to be mended', async () =>
            (await chatText(visitor)).endsWith('(That does not look like an e-mail address. Please check it, or type no.)')
            && await input.inputValue() === 'visitor@example');
        await input.fill('visitor@example.org');
        await input.press('Enter');
        await checkWithin('the visitor is thanked for the address',
            async () => (await chatText(visitor)).endsWith('(Thank you. The answer will also go to visitor@example.org.)'));
        const mail = await checkWithin('the site\'s owner gets an e-mail about the message left', async () => mails()[0]);
        check(mail.headers.to === OWNER && mail.headers['reply-to'] === 'visitor@example.org' && mail.body.includes(LEFT)
            && mail.body.includes('E-mail for the answer: visitor@example.org'),
            'addressed to $RIVU_NOTIFY_EMAIL, answered to the visitor, with the message in it', mail);
        // The desk shows the address with the chat.
        const row = desk.locator('button.rd-row').first();
        await row.waitFor({ state: 'visible', timeout: 20000 });
        await row.click();
        const shown = await checkWithin('the desk shows the visitor\'s address with the chat',
            async () => { const s = await deskState(); return s && s.email.includes('visitor@example.org') ? s : null; });
        check(shown.email === 'E-mail for the answer: visitor@example.org' && shown.entries.some(e => e.text === LEFT)
            && await desk.locator('a[href="mailto:visitor@example.org"]').count() === 1,
            'as a line under the heading, with a link that starts an e-mail', shown);
        await desk.screenshot({ path: path.join(shotsDir, 'visitor-desk-email.png') });

        // Another visitor leaves a message and goes without answering the question.
        const leaver = await visitorContext.newPage();
        await leaver.goto(page);
        await waitFor('the second visitor\'s chat', async () => (await chatText(leaver)).includes(hoursLine));
        const leaverInput = leaver.getByRole('textbox', { name: 'Your message' });
        await leaverInput.click();
        await leaverInput.fill('Call me, I am off now');
        await leaverInput.press('Enter');
        await waitFor('the question', async () => (await chatText(leaver)).endsWith(question));
        await leaver.close({ runBeforeUnload: true });
        const gone = await checkWithin('a visitor who leaves without answering: the message is e-mailed at once, without an address',
            async () => mails().find(m => m.body.includes('Call me, I am off now')));
        check(gone.headers['reply-to'] === undefined && gone.body.includes('E-mail for the answer: (none given)'),
            'that e-mail has no address to answer to', gone);

        // ---- 2. Within the office hours ------------------------------------------
        // Another visitor (a browser of its own: the presence answer may be kept 10 s).
        setSetting(scriptFile, 'OFFICE_HOURS', `${hours.today} 09:00-17:00`);
        const inHours = await (await browser.newContext({ viewport: { width: 800, height: 600 } })).newPage();
        await inHours.goto(page);
        const welcomed = await checkWithin('within the office hours the visitor is welcomed',
            async () => { const t = await chatText(inHours); return t.includes('Ask us anything') ? t : null; });
        check(!welcomed.includes('We answer chats'), 'and not told of the hours', welcomed);
        const before = mails().length;
        const inHoursInput = inHours.getByRole('textbox', { name: 'Your message' });
        await inHoursInput.click();
        await inHoursInput.fill('A question in the hours');
        await inHoursInput.press('Enter');
        const t = await waitFor('the message in the chat', async () => {
            const t = await chatText(inHours);
            return t.includes('You: A question in the hours') ? t : null;
        });
        check(!t.includes('Your message is kept') && !t.includes(question) && mails().length === before,
            'the message is not kept for later, no address is asked, nothing is e-mailed', t);

        // ---- 3. A phone's window -------------------------------------------------
        // As a phone's browser lays out a page: at 980 px unless the page asks for the device's width.
        const phoneContext = await browser.newContext({ viewport: { width: 360, height: 640 }, isMobile: true,
            hasTouch: true, deviceScaleFactor: 2 });
        const phone = await phoneContext.newPage();
        await phone.goto(page);
        await waitFor('the chat on the phone', async () => (await chatText(phone)).includes('Ask us anything'));
        const fit = await phone.evaluate(() => {
            const host = document.querySelector('.rivu-chat');
            const field = host.querySelector('input');
            const r = host.getBoundingClientRect();
            const f = field.getBoundingClientRect();
            const size = parseFloat(getComputedStyle(field).fontSize);
            return { scrollWidth: document.documentElement.scrollWidth, clientWidth: document.documentElement.clientWidth,
                left: r.left, right: r.right, width: r.width, height: r.height, fieldRight: f.right,
                computed: size, drawn: size * f.width / field.offsetWidth };
        });
        check(fit.scrollWidth <= fit.clientWidth && fit.clientWidth === 360, 'at 360 x 640 the page does not scroll across', fit);
        check(fit.left >= 0 && fit.right <= 360 && fit.width > 300 && Math.abs(fit.height / fit.width - 346 / 420) < 0.01,
            'the chat is scaled to the width, proportions kept', fit);
        check(fit.computed >= 16 && fit.drawn >= 15.9 && fit.fieldRight <= 360,
            'its input field keeps text of 16 px at least, as drawn too', fit);
        const phoneInput = phone.getByRole('textbox', { name: 'Your message' });
        await phoneInput.click();
        await phoneInput.fill('Written on a phone');
        await phone.getByRole('button', { name: 'Send' }).click();
        await checkWithin('on the phone the visitor writes and sends with the button',
            async () => (await chatText(phone)).includes('You: Written on a phone'));
        await phone.screenshot({ path: path.join(shotsDir, 'visitor-phone.png') });

        // ---- 4. An idle page, its clock run forward ------------------------------
        const idleContext = await browser.newContext({ viewport: { width: 800, height: 600 } });
        await idleContext.clock.install();
        const idle = await idleContext.newPage();
        const asked = [];
        idle.on('request', (r) => { if (new URL(r.url()).pathname === `/${BASE}.php`) asked.push(r.method() + ' ' + r.url()); });
        await idle.goto(page);
        await waitFor('the idle page\'s chat', async () => (await chatText(idle)).includes('Ask us anything'));
        check(asked.length === 1 && asked[0] === `GET ${script}?a=status`,
            'the idle page asks about the operator once as it opens, by GET', asked);
        let answered = 0;
        idle.on('requestfinished', (r) => { if (new URL(r.url()).pathname === `/${BASE}.php`) answered++; });
        idle.on('requestfailed', (r) => { if (new URL(r.url()).pathname === `/${BASE}.php`) answered++; });
        const minutes = 5;
        for (let m = 1; m <= minutes; m++) {
            await idle.clock.runFor(60000);
            // A question asked in this minute is answered before the next minute runs.
            await waitFor(`the answers of minute ${m}`, async () => answered >= asked.length - 1, 10000);
        }
        const rate = (asked.length - 1) / minutes;
        check(asked.length - 1 >= minutes - 1 && rate <= 1 && asked.every(a => a === `GET ${script}?a=status`),
            `in ${minutes} minutes the idle page asked ${asked.length - 1} times more: at most once a minute`, asked);
        console.log(`     (an idle page: ${rate.toFixed(2)} requests to the script a minute)`);

        // ---- 5. A hidden tab, in a Chromium of our own -----------------------------
        await hiddenTab(work, page, script, user, pass, chatText);
    } catch (e) {
        check(false, 'the run finished', String(e && e.stack || e));
    } finally {
        if (browser) await browser.close().catch(() => {});
        for (const stop of stoppers.splice(0)) await stop();
        fs.rmSync(work, { recursive: true, force: true, maxRetries: 3 });
    }
}

async function hiddenTab(work, page, script, user, pass) {
    const chrome = rawChromium(path.join(work, 'raw-profile'));
    // Counts the times a page starts playing the chat's sound.
    const countPlays = `window.__plays = 0; (function () { var play = HTMLMediaElement.prototype.play;
        HTMLMediaElement.prototype.play = function () { if (/pop\\.mp3$/.test(this.src)) window.__plays++;
        return play.apply(this, arguments); }; })();`;
    const chatExpr = `(function () { var c = document.querySelector('.rivu-chat');
        return c && c.rivuChatText ? c.rivuChatText() : ''; })()`;
    const visitor = await chrome.tab(page, { script: countPlays });
    await waitFor('the chat in our own Chromium', async () => (await visitor.evaluate(chatExpr)).includes('Ask us anything'));
    await visitor.evaluate(`document.querySelector('.rivu-chat input').focus()`);
    await visitor.insertText('Still there?');
    await visitor.enter();
    await waitFor('the message sent', async () => (await visitor.evaluate(chatExpr)).includes('You: Still there?'));
    const title = await visitor.evaluate('document.title');

    // An idle page opened behind the chat's tab asks nothing until it is shown.
    const idle = await chrome.tab(page, { background: true });
    const statusAsked = () => idle.requests.filter(r => r.url.endsWith('.php?a=status')).length;
    await waitFor('the idle page drawn behind', async () =>
        (await idle.evaluate(`document.querySelector('.rivu-chat') ? document.querySelector('.rivu-chat').getAttribute('data-rivu-state') : ''`)) === 'ready');
    check(await idle.evaluate('document.visibilityState') === 'hidden', 'a tab opened behind is hidden');
    // The chat looks every 5 s, and a hidden tab keeps each look back.
    await waitFor('the hidden page held a look back', async () =>
        (await idle.evaluate(`document.querySelector('.rivu-chat').rivuStatusHeld()`)) >= 1, 15000);
    check(statusAsked() === 0, 'a hidden idle page asks the script nothing', idle.requests.map(r => r.url));
    await idle.front();
    await checkWithin('shown, it asks at once', async () => statusAsked() === 1, 10000);

    // The idle tab is in front: the chat's tab is hidden now.
    check(await visitor.evaluate('document.visibilityState') === 'hidden', 'the chat\'s tab is hidden behind another');
    await visitor.evaluate('window.__plays = 0');
    const form = (fields) => ({ method: 'POST', body: new URLSearchParams(fields) });
    const login = await (await fetch(script, form({ a: 'login', user, pass }))).json();
    const conv = await waitFor('the visitor\'s chat at the desk', async () => {
        const list = await (await fetch(script, form({ a: 'list', key: login.key }))).json();
        const c = (list.conversations || []).find(c => c.lastText === 'Still there?');
        return c && c.conv;
    });
    const answer = (text) => fetch(script, form({ a: 'answer', key: login.key, conv, text }));
    await answer('Yes, I am here.');
    await checkWithin('an answer to the hidden tab shows "(1) New message" in its title',
        async () => (await visitor.evaluate('document.title')) === '(1) New message', 20000);
    await checkWithin('and plays the chat\'s sound once', async () => (await visitor.evaluate('window.__plays')) === 1, 10000);
    await answer('What can I do for you?');
    await checkWithin('a second answer counts on in the title',
        async () => (await visitor.evaluate('document.title')) === '(2) New messages', 20000);
    await checkWithin('and plays the sound once more', async () => (await visitor.evaluate('window.__plays')) === 2, 10000);
    check((await visitor.evaluate(chatExpr)).includes('Operator: What can I do for you?'), 'the answers are in the chat');
    await visitor.front();
    await checkWithin('seen again, the tab has the page\'s own title back',
        async () => (await visitor.evaluate('document.title')) === title, 10000);
    check(await visitor.evaluate('window.__plays') === 2, 'no sound plays for answers seen');
}

runJourney(420, async () => {
    await main();
    console.log(`screenshots in ${shotsDir}`);
}, () => {
    for (const stop of stoppers.splice(0)) stop();
});
