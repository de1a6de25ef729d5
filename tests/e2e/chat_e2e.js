// End-to-end test of a published chat: a design is published by the program's
// own core (the chatfile tool) into a site folder, PHP's web server serves the
// folder on 127.0.0.1, and headless Chromium opens the visitor's page and a
// page holding the operator console (in Ruffle). With no operator the visitor
// is told the chat is unavailable; with the console running, the visitor's
// message reaches the operator and the answer comes back.
//
// The journey runs twice, once per way a site shows the chat: the movie in
// Ruffle, and the light chat (rivuchat.js). With the light chat, messages in
// Chinese, Arabic and Russian go both ways and the conversation is checked in
// the browser's accessibility tree.
//
//   node chat_e2e.js --program DIR [--chatfile EXE] [--shots DIR] [--client movie|light|both]
//
// Neither script is written into the pages: this host serves the program
// folder's copies under /__ruffle/ and /__rivu/ and adds the script tag when a
// page loads, as a site does with one line in its page.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { chromium } = require('playwright-core');
const { tally, check, freePort, waitFor, checkWithin, settledPicture, writeDesign, publishDesign, startPhpServer,
    serveFolder, stopGroup, runJourney, workFolders, journeyArgs } = require('./journey');

const { args, programDir, shotsDir } = journeyArgs();
const fixture = path.join(__dirname, 'data', 'design.xml');
const BASE = 'mychat';

let server = null;  // PHP's web server, ended with its process group

// The two login assignments, found as the designer finds them.
function findLogin(script) {
    const user = /\$THE_ADMIN_USER\s+=\s+'([\s\S]*?)'/i.exec(script);
    const pass = /\$THE_ADMIN_PASS\s+=\s+'([\s\S]*?)'/i.exec(script);
    return [user && user[1], pass && pass[1]];
}

const { readPng } = require('./png');

function near(c, expected, tolerance = 12) {
    const d = (s) => Math.abs(((c >> s) & 255) - ((expected >> s) & 255));
    return d(16) <= tolerance && d(8) <= tolerance && d(0) <= tolerance;
}

function xmlUnescape(text) {
    return text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'")
        .replace(/&#13;/g, '\r').replace(/&#10;/g, '\n').replace(/&amp;/g, '&');
}

const hex = (c) => '0x' + c.toString(16).toUpperCase().padStart(6, '0');

// ---------------------------------------------------------------------------

async function main(client) {
    console.log(`---- the visitor's chat as the ${client === 'light' ? 'light chat' : 'movie in Ruffle'}`);
    const shot = (name) => path.join(shotsDir, `${client}-${name}`);
    const { work, src, site } = workFolders('rivu-e2e-', shotsDir);
    const port = await freePort();
    const origin = `http://127.0.0.1:${port}`;
    let context = null;
    try {
        // The design, with the script address of this run, and its media.
        writeDesign(fixture, src, BASE, `${origin}/${BASE}.php`, programDir);

        if (args.chatfile) {
            publishDesign(args.chatfile, src, site, BASE);
        } else {
            // Without the program's core at hand: the same file set put together by hand.
            fs.copyFileSync(path.join(src, `${BASE}.xml`), path.join(site, `${BASE}.xml`));
            fs.copyFileSync(path.join(programDir, 'swf', 'chat.swf'), path.join(site, `${BASE}.swf`));
            for (const f of ['support_logo.png', 'pop.mp3']) fs.copyFileSync(path.join(src, f), path.join(site, f));
            const script = fs.readFileSync(path.join(programDir, 'php', 'chat.php'), 'utf8')
                .replace(/(\$THE_ADMIN_PASS\s+=\s+')[^']*'/, '$1' + '4711' + "'");
            fs.writeFileSync(path.join(site, `${BASE}.php`), script);
            fs.writeFileSync(path.join(site, `${BASE}.html`),
                `<html><body><embed src="${BASE}.swf" name="Marrowind" width="420" height="346" type="application/x-shockwave-flash" /></body></html>`);
        }
        for (const f of [`${BASE}.xml`, `${BASE}.html`, `${BASE}.swf`, `${BASE}.php`, 'support_logo.png', 'pop.mp3'])
            check(fs.existsSync(path.join(site, f)), `the site holds ${f}`);
        check(fs.readFileSync(path.join(site, `${BASE}.swf`)).equals(fs.readFileSync(path.join(programDir, 'swf', 'chat.swf'))),
            'the published movie is the program folder\'s chat movie');

        // The operator page as the program writes it beside admin.swf: the
        // console object the program stored in the chat file, with the login
        // taken from the published script the way the program reads it.
        const [user, pass] = findLogin(fs.readFileSync(path.join(site, `${BASE}.php`), 'utf8'));
        check(user !== null && pass !== null && pass !== '', 'the published script carries the operator login', [user, pass]);
        const adminDir = path.join(site, 'operator');
        fs.mkdirSync(adminDir);
        fs.copyFileSync(path.join(programDir, 'swf', 'admin.swf'), path.join(adminDir, 'admin.swf'));
        const vars = `phppath=${origin}/${BASE}.php&phpuser=${user}&phppass=${pass}`;
        const stored = /\sadminswf="([^"]*)"/.exec(fs.readFileSync(path.join(site, `${BASE}.xml`), 'utf8'));
        let consoleObject = stored ? xmlUnescape(stored[1]) : '';
        if (args.chatfile)
            check(/<embed src="admin.swf" FlashVars="phppath=[^"]*"/.test(consoleObject), 'the chat file carries the console object', consoleObject);
        if (!consoleObject.includes('admin.swf')) {
            consoleObject = '<object width="550" height="400" id="admin" align="middle"><param name="movie" value="admin.swf" />' +
                '<param name="FlashVars" VALUE="phppath="/><embed src="admin.swf" FlashVars="phppath=" width="550" height="400"' +
                ' name="admin" align="middle" allowScriptAccess="sameDomain" type="application/x-shockwave-flash" /></object>';
        }
        if (args.chatfile) {
            // The program's own operator page is the light desk: it holds no login.
            const r = spawnSync(args.chatfile, ['adminpage', path.join(site, `${BASE}.xml`),
                path.join(work, 'desk.html'), `${origin}/${BASE}.php`], { encoding: 'utf8', timeout: 60000 });
            check(r.status === 0, 'the program writes the operator page', r.stderr);
            const page = fs.readFileSync(path.join(work, 'desk.html'), 'utf8');
            check(page.includes('rivudesk.js') && !page.includes(pass) && !page.includes('admin.swf'),
                'the program\'s operator page is the light desk, with no password in it', page);
        }
        // Sites that keep the console movie embed the object the chat file carries.
        fs.writeFileSync(path.join(adminDir, 'admin.html'), '<html><body bgcolor="#C0C0C0"><p align="center">' +
            consoleObject.replace(/phppath=[^"]*/g, () => vars) + '</p></body></html>');

        server = await startPhpServer(port, site);

        context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
            executablePath: '/usr/bin/chromium',
            headless: true,
            viewport: { width: 800, height: 600 },
            args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'],
        });
        // The operator console always plays in Ruffle; the visitor's page gets
        // Ruffle or the light chat, in a browser context of its own.
        const serveFrom = (ctx, prefix, dir) => serveFolder(ctx, origin, prefix, dir);
        const addScript = (ctx, src) => ctx.addInitScript((src) => {
            window.RufflePlayer = window.RufflePlayer || {};
            window.RufflePlayer.config = { autoplay: 'on', splashScreen: false, unmuteOverlay: 'hidden',
                preferredRenderer: 'canvas', contextMenu: 'off', logLevel: 'error', deviceFontRenderer: 'canvas' };
            document.addEventListener('DOMContentLoaded', () => {
                const s = document.createElement('script');
                s.src = src;
                document.head.appendChild(s);
            });
        }, src);
        await serveFrom(context, '__ruffle', path.join(programDir, 'ruffle'));
        await addScript(context, '/__ruffle/ruffle.js');
        let visitorContext = context;
        if (client === 'light') {
            visitorContext = await context.browser().newContext({ viewport: { width: 800, height: 600 } })
                .catch(() => null);
            if (!visitorContext) visitorContext = await chromium.launchPersistentContext(path.join(work, 'profile2'), {
                executablePath: '/usr/bin/chromium', headless: true, viewport: { width: 800, height: 600 },
                args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
            });
            extraContexts.push(visitorContext);
            await serveFrom(visitorContext, '__rivu', path.join(programDir, 'lightchat'));
            await addScript(visitorContext, '/__rivu/rivuchat.js');
        }

        const playerSelector = 'ruffle-object, ruffle-embed, .rivu-chat';
        const player = (page) => page.locator(playerSelector).first();
        const callMovie = (page, fn) => page.evaluate(([fn, sel]) => {
            const p = document.querySelector(sel);
            return p && typeof p[fn] === 'function' ? p[fn]() : null;
        }, [fn, playerSelector]);
        const chatText = (page) => callMovie(page, 'rivuChatText');
        const consoleState = async (page) => {
            const t = await callMovie(page, 'rivuConsoleText');
            return t ? JSON.parse(t) : null;
        };
        async function clickAt(page, x, y) {
            const box = await player(page).boundingBox();
            await page.mouse.click(box.x + x, box.y + y);
        }

        // 1. No operator: the visitor is told so.
        const visitor = await visitorContext.newPage();
        const fetched = new Set();
        visitor.on('requestfinished', async (req) => {
            const res = await req.response().catch(() => null);
            if (res && res.ok()) fetched.add(path.basename(new URL(req.url()).pathname));
        });
        await visitor.goto(`${origin}/${BASE}.html`);
        await waitFor('the chat window to load', async () => (await chatText(visitor)) !== null);
        const unavailable = await waitFor('the unavailable message',
            async () => { const t = await chatText(visitor); return t && t.includes('RivuVivo Unavailable.') ? t : null; });
        check(!unavailable.includes('Ask us anything'), 'with no operator the welcome message is not shown', unavailable);
        check(/RivuVivo Unavailable\.[\r\n]Please leave a message\./.test(unavailable),
            'a message of two lines shows both lines', unavailable);
        const visitorShot = await settledPicture('the visitor\'s chat window',
            () => player(visitor).screenshot({ path: shot('visitor-unavailable.png') }));

        // The design as drawn: colours of the background, boxes, button and label.
        const img = readPng(visitorShot);
        check(img.width === 420 && img.height === 346, 'the chat window has the design\'s size', [img.width, img.height]);
        const looks = [
            ['chat box background', 300, 200, 0xFFFFF0, 6],
            ['input box background', 250, 300, 0xE8F4FF, 6],
            ['send button face, in the designer\'s button grey', 340, 298, 0xF8F8F8, 10],
            ['gradient start near the top', 200, 36, 0xFFF2CC, 30],
            ['gradient end near the bottom', 240, 326, 0x6FA8DC, 30],
        ];
        for (const [what, x, y, colour, tol] of looks)
            check(near(img.pixel(x, y), colour, tol), `${what} is ${hex(colour)}`, hex(img.pixel(x, y)));
        const countNear = (x0, y0, x1, y1, colour, tol) => {
            let n = 0;
            for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (near(img.pixel(x, y), colour, tol)) n++;
            return n;
        };
        check(countNear(12, 8, 160, 40, 0xC00000, 40) > 30, 'the label is drawn in its red');
        check(countNear(0, 0, 420, 2, 0x1F3A93, 30) > 100 && countNear(0, 0, 420, 1, 0x1F3A93, 30) < 300,
            'the border is dotted in its colour');
        check(countNear(336, 294, 400, 316, 0xB00000, 60) > 10, 'the button caption is drawn in its colour');

        for (const f of ['support_logo.png', 'pop.mp3'])
            check(fetched.has(f), `the chat window loads ${f} from beside its chat file`, [...fetched]);

        // 2. The visitor writes (Enter) while nobody is online, and is told the
        // message is kept.
        await clickAt(visitor, 60, 305);
        await visitor.keyboard.type('Hello, I need <b>help</b>', { delay: 20 });
        await visitor.keyboard.press('Enter');
        await checkWithin('the visitor sees the message sent with Enter, markup shown as text',
            async () => (await chatText(visitor) || '').includes('You: Hello, I need <b>help</b>'));
        await checkWithin('with nobody online the visitor is told the message is kept',
            async () => (await chatText(visitor) || '').includes('Your message is kept'));

        // 3. The operator console logs in by itself, and is told of the message
        // left meanwhile; the visitor is greeted.
        const operator = await context.newPage();
        await operator.goto(`${origin}/operator/admin.html`);
        const signedIn = await waitFor('the console to sign in', async () => {
            const s = await consoleState(operator);
            return s && s.status.startsWith('Signed in as ' + user) ? s : null;
        });
        check(signedIn.transcript.includes('1 visitor left a message while you were away'),
            'at sign-in the console tells of the message left meanwhile', signedIn);
        await settledPicture('the console', () => operator.screenshot({ path: shot('operator-signed-in.png') }));
        await checkWithin('the visitor is greeted once an operator is present', async () => {
            const t = await chatText(visitor);
            return t && t.includes('Hi & welcome <friend>! Ask us anything.');
        });

        // 4. The operator sees the message and answers (button).
        const listed = await waitFor('the waiting conversation', async () => {
            const s = await consoleState(operator);
            return s && s.list.length > 0 && s.list[0].includes('Hello, I need <b>help</b>') ? s : null;
        });
        check(listed.list[0].includes('(left a message)'), 'the console lists the conversation marked as left while away', listed.list);
        await clickAt(operator, 12 + 40, 58 + 12);
        await checkWithin('the operator reads the visitor\'s message', async () => {
            const s = await consoleState(operator);
            return s && s.transcript.includes('Visitor: Hello, I need <b>help</b>');
        });
        await settledPicture('the console', () => operator.screenshot({ path: shot('operator-console.png') }));
        await clickAt(operator, 260, 328);
        await operator.keyboard.type('Sure, how can I help?', { delay: 20 });
        await clickAt(operator, 550 - 10 - 31, 316 + 12);
        await waitFor('the answer in the console', async () => {
            const s = await consoleState(operator);
            return s && s.transcript.includes('You: Sure, how can I help?');
        });
        await checkWithin('the visitor sees the operator\'s answer',
            async () => (await chatText(visitor) || '').includes('Operator: Sure, how can I help?'));

        // 5. A snippet from the emoticon palette (it opens upwards: no room
        // below it), then the send button. The answer to that send is lost on
        // the way back (the script did store the message): the movie sends it
        // again with the same id, and it is stored once.
        let dropped = 0;
        const sends = [];
        const visitorAnswers = answersCounted(visitor), consoleAnswers = answersCounted(operator);
        await visitor.route(`${origin}/${BASE}.php`, async (route) => {
            const body = new URLSearchParams(route.request().postData() || '');
            if (body.get('a') === 'send') sends.push(body.get('sid'));
            if (dropped === 0 && body.get('a') === 'send') {
                dropped++;
                await route.fetch();
                await route.abort('failed');
                return;
            }
            await route.continue();
        });
        await clickAt(visitor, 12 + 30, 260 + 12);
        // The palette's list (80 wide, 8 rows of 18) is drawn in white over
        // the chat box's own colour before one of its rows is clicked.
        await waitFor('the palette\'s list', async () => {
            const img = readPng(await player(visitor).screenshot());
            let white = 0, all = 0;
            for (let y = 120; y < 250; y += 2) for (let x = 50; x < 88; x += 2, all++) if (near(img.pixel(x, y), 0xFFFFFF, 3)) white++;
            return white > all * 0.9;
        }, 10000);
        await clickAt(visitor, 12 + 30, 260 - 8 * 18 - 2 + 1 + 3 * 18 + 9);
        await clickAt(visitor, 200, 305);
        await visitor.keyboard.press('End');
        await visitor.keyboard.type('Thanks', { delay: 20 });
        await clickAt(visitor, 322 + 43, 290 + 15);
        await waitFor('the second message', async () => {
            const s = await consoleState(operator);
            return s && /Visitor: .*Thanks/.test(s.transcript) ? s : null;
        });
        const second = (await consoleState(operator)).transcript;
        check(second.includes('Visitor: :D Thanks'), 'the palette\'s snippet and the text go out with the send button', second);
        await waitFor('the send repeated', async () => sends.length >= 2, 40000);
        check(sends.length === 2 && sends[0] === sends[1] && /^[0-9a-z]{8,}$/.test(sends[0]),
            'a send whose answer was lost is repeated with the same id', sends);
        // Once the repeated send is answered the script holds all it will
        // store. A read of the console and a poll of the visitor's window that
        // begin after that show it: the second of each to come back did (each
        // begins only after the one before came back).
        await waitFor('the repeated send to be answered', async () => visitorAnswers.send >= 1, 20000);
        const reads = consoleAnswers.read, polls = visitorAnswers.poll;
        await waitFor('two more reads of the console and two more polls of the visitor\'s window',
            async () => consoleAnswers.read >= reads + 2 && visitorAnswers.poll >= polls + 2, 20000);
        const once = ((await consoleState(operator)).transcript.match(/:D Thanks/g) || []).length;
        check(once === 1, 'the message is stored once', (await consoleState(operator)).transcript);
        await visitor.unroute(`${origin}/${BASE}.php`);
        const final = await chatText(visitor);
        check((final.match(/You: :D Thanks/g) || []).length === 1, 'the visitor sees that message once', final);
        const order = ['You: Hello, I need <b>help</b>', 'Operator: Sure, how can I help?', 'You: :D Thanks'].map(s => final.indexOf(s));
        check(order.every((v, i) => v >= 0 && (i === 0 || v > order[i - 1])), 'the visitor\'s window shows the conversation in order', final);
        const after = (await consoleState(operator)).list;
        check(after.length === 1 && !after[0].includes('(left a message)'), 'once answered the mark is gone', after);
        await settledPicture('the visitor\'s chat window', () => player(visitor).screenshot({ path: shot('visitor-chatting.png') }));
        await settledPicture('the console', () => player(operator).screenshot({ path: shot('operator-answered.png') }));

        if (client === 'light') await otherScripts(visitor, operator, { chatText, consoleState, clickAt, player, shot });
    } catch (e) {
        check(false, 'the run finished', String(e && e.stack || e));
    } finally {
        for (const c of extraContexts.splice(0)) await c.close().catch(() => {});
        if (context) await context.close().catch(() => {});
        stopServer();
        fs.rmSync(work, { recursive: true, force: true });
    }
}

const extraContexts = [];

// How many answers of the chat's script a page has had, by action ("send",
// "poll", "read", ...), counted from now on. A request the test dropped on
// the way back does not count.
function answersCounted(page) {
    const counts = new Proxy({}, { get: (o, k) => o[k] || 0 });
    page.on('requestfinished', (req) => {
        if (!new URL(req.url()).pathname.endsWith('.php')) return;
        const action = new URLSearchParams(req.postData() || '').get('a');
        if (action) counts[action]++;
    });
    return counts;
}

// With the light chat: messages in Chinese, Arabic and Russian go both ways and
// show, and the conversation is exposed to assistive technology.
async function otherScripts(visitor, operator, { chatText, consoleState, clickAt, player, shot }) {
    const lines = [['Chinese', '\u4f60\u597d\uff0c\u6211\u60f3\u95ee\u4e00\u4e0b\u8ba2\u5355 \ud83d\ude00', '\u5f53\u7136\uff0c\u8bf7\u8bf4'],
        ['Arabic', '\u0645\u0631\u062d\u0628\u0627\u060c \u0623\u062d\u062a\u0627\u062c \u0645\u0633\u0627\u0639\u062f\u0629', '\u0628\u0643\u0644 \u0633\u0631\u0648\u0631'],
        ['Russian', '\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435, \u043c\u043d\u0435 \u043d\u0443\u0436\u043d\u0430 \u043f\u043e\u043c\u043e\u0449\u044c', '\u041a\u043e\u043d\u0435\u0447\u043d\u043e, \u0441\u043b\u0443\u0448\u0430\u044e']];
    const input = visitor.getByRole('textbox', { name: 'Your message' });
    for (const [script, ask, answer] of lines) {
        await input.click();
        await input.fill(ask);
        await input.press('Enter');
        await checkWithin(`a ${script} message goes from the visitor to the operator`, async () => {
            const s = await consoleState(operator);
            return s && s.transcript.includes('Visitor: ' + ask);
        });
        await clickAt(operator, 260, 328);
        await operator.keyboard.insertText(answer);
        await clickAt(operator, 550 - 10 - 31, 316 + 12);
        await checkWithin(`a ${script} answer goes from the operator to the visitor`,
            async () => (await chatText(visitor) || '').includes('Operator: ' + answer));
    }
    const picture = await settledPicture('the visitor\'s chat window',
        () => player(visitor).screenshot({ path: shot('visitor-scripts.png') }));
    // The new lines are drawn: the chat box's lower part holds ink of its text colour.
    const img = readPng(picture);
    let ink = 0;
    for (let y = 150; y < 250; y++) for (let x = 16; x < 400; x++) if (near(img.pixel(x, y), 0x1F3A93, 60)) ink++;
    check(ink > 300, 'the messages in other scripts are drawn in the chat box', ink);
    // The emoji of the Chinese message is drawn in colour (its face is yellow).
    let yellow = 0;
    for (let y = 52; y < 252; y++) for (let x = 12; x < 408; x++) if (near(img.pixel(x, y), 0xFFCC33, 70)) yellow++;
    check(yellow > 15, 'an emoji shows in colour', yellow);
    // Arabic runs right to left: its first letter is drawn right of its last.
    const arabicOrder = await visitor.evaluate(() => {
        const line = [...document.querySelectorAll('.rivu-chat [role=log] div')].find(d => /[\u0600-\u06ff]/.test(d.textContent));
        if (!line) return null;
        const text = line.firstChild, t = text.textContent;
        const first = t.search(/[\u0600-\u06ff]/), last = t.length - 1;
        const at = (i) => { const r = document.createRange(); r.setStart(text, i); r.setEnd(text, i + 1); return r.getBoundingClientRect().left; };
        return [at(first), at(last)];
    });
    check(arabicOrder && arabicOrder[0] > arabicOrder[1], 'an Arabic text runs right to left', arabicOrder);

    // The browser's own accessibility tree, as a screen reader gets it.
    const cdp = await visitor.context().newCDPSession(visitor);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const prop = (n, name) => ((n.properties || []).find(p => p.name === name) || {}).value;
    const logNode = nodes.find(n => n.role && n.role.value === 'log');
    check(logNode && logNode.name && logNode.name.value === 'Conversation', 'the conversation is a log named Conversation',
        logNode && logNode.name);
    check(logNode && prop(logNode, 'live') && prop(logNode, 'live').value === 'polite',
        'the conversation is announced as it grows (live region)', logNode && logNode.properties);
    const byId = new Map(nodes.map(n => [n.nodeId, n]));
    const textUnder = (n) => (n.name && n.name.value || '') + ' ' + (n.childIds || []).map(id => byId.get(id)).filter(Boolean).map(textUnder).join(' ');
    const logText = logNode ? textUnder(logNode) : '';
    check(lines.every(([, ask, answer]) => logText.includes(ask) && logText.includes(answer)),
        'the accessibility tree holds the conversation in every script', logText.slice(-400));
    const field = nodes.find(n => n.role && n.role.value === 'textbox');
    check(field && field.name && field.name.value === 'Your message', 'the input box is a labelled text field', field && field.name);
    const send = nodes.find(n => n.role && n.role.value === 'button' && n.name && n.name.value === 'Send');
    check(!!send, 'the send button is a button named by its caption');
    // Keyboard only: Tab reaches the input box, and Enter sends.
    await visitor.locator('body').click({ position: { x: 700, y: 500 } });
    let reached = false;
    for (let i = 0; i < 8 && !reached; i++) {
        await visitor.keyboard.press('Tab');
        reached = await visitor.evaluate(() => document.activeElement && document.activeElement.getAttribute('aria-label') === 'Your message');
    }
    check(reached, 'the input box is reached with the Tab key');
    await visitor.keyboard.type('Bye');
    await visitor.keyboard.press('Enter');
    await checkWithin('a message is written and sent with the keyboard only',
        async () => (await chatText(visitor) || '').includes('You: Bye'));
}

function stopServer() {
    stopGroup(server);
    server = null;
}

runJourney(480, async () => {
    const which = args.client || 'both';
    for (const client of which === 'both' ? ['movie', 'light'] : [which]) await main(client);
    console.log(`screenshots in ${shotsDir}`);
}, stopServer);
