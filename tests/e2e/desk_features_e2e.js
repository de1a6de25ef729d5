// End-to-end test of what the light desk offers an operator beyond the
// messages. A design is published by the program's own core (the chatfile
// tool) into a site folder with two pages that show the chat, the program's
// lightchat/ folder beside the script, and PHP's web server serves it on
// 127.0.0.1. In headless Chromium a visitor (German browser, in Tokyo, come
// from a search page) writes on the light chat while the operator, in a
// browser context of its own, works at <script>.php?desk:
//
//   - keeps a canned reply under "Replies" and puts it into an answer by
//     typing "/" and its first letters, edits it and sends it;
//   - sees the visitor typing, and the visitor sees "The operator is typing";
//   - sees the visitor's page, where they came from, their language and local
//     time, and the page following them when they move to another page;
//   - finds the closed chat in the history by a word and saves it as text
//     (downloaded, then handed to a host page's window.rivuSaveText);
//   - exports the visitor's two chats as one text file, then erases them.
//
//   node desk_features_e2e.js --program DIR --chatfile EXE [--shots DIR]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { tally, check, checkWithin, freePort, waitFor, writeDesign, publishDesign, startPhpServer, launchBrowser,
    findLogin, useLightChat, copyLightFolder, stopGroup, runJourney, workFolders, journeyArgs } =
    require('./journey');

const { args, programDir, shotsDir } = journeyArgs();
const fixture = path.join(__dirname, 'data', 'design.xml');
const BASE = 'mychat';
const CAME_FROM = 'https://search.example/';
const FIRST = 'Hello, I ordered a quagga lamp. Where is it?';
const CANNED = 'Parcels leave our store within 2 working days.';
const TYPED = 'Do you ship to Norway?';
const ELLIPSIS = '\u2026';

let server = null;

// The chats the script keeps of a visitor id, counted in its SQLite file.
function keptChats(site, vid) {
    const code = '$f = glob($argv[1] . "/rivuvivo_data/' + BASE + '_*.sqlite"); $db = new PDO("sqlite:" . $f[0]);'
        + '$q = $db->prepare("SELECT COUNT(*) FROM conversations WHERE visitor_id = ?"); $q->execute([$argv[2]]);'
        + '$m = $db->query("SELECT COUNT(*) FROM messages WHERE conv NOT IN (SELECT id FROM conversations)");'
        + 'echo json_encode([(int)$q->fetchColumn(), (int)$m->fetchColumn()]);';
    const r = spawnSync('php', ['-r', code, site, vid], { encoding: 'utf8', timeout: 30000 });
    return r.status === 0 ? JSON.parse(r.stdout) : r.stderr;
}

// A page of the site showing the chat, with a title of its own.
function writePage(site, name, title) {
    const page = fs.readFileSync(path.join(site, `${BASE}.html`), 'latin1')
        .replace(/<head>/i, `<head><title>${title}</title>`);
    fs.writeFileSync(path.join(site, name), page, 'latin1');
}

async function main() {
    const { work, src, site } = workFolders('rivu-desk-features-', shotsDir);
    const port = await freePort();
    const origin = `http://127.0.0.1:${port}`;
    const script = `${origin}/${BASE}.php`;
    let browser = null;
    try {
        writeDesign(fixture, src, BASE, script, programDir);
        publishDesign(args.chatfile, src, site, BASE);
        copyLightFolder(programDir, site);
        writePage(site, 'shoes.html', 'Shoes - Example shop');
        writePage(site, 'gifts.html', 'Gift cards - Example shop');
        const [user, pass] = findLogin(fs.readFileSync(path.join(site, `${BASE}.php`), 'utf8'));
        server = await startPhpServer(port, site);
        browser = await launchBrowser();

        // The operator signs in at the desk page, wide enough for the
        // visitor's details beside the chat.
        const deskContext = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
        const desk = await deskContext.newPage();
        const downloads = [];
        desk.on('download', (d) => downloads.push(d));
        await desk.goto(`${script}?desk`);
        await desk.getByLabel('User name').fill(user);
        await desk.getByLabel('Password').fill(pass);
        await desk.getByRole('button', { name: 'Sign in' }).click();
        const state = () => desk.evaluate(() => window.RivuDesk && window.RivuDesk.state());
        await waitFor('the desk to sign in', async () => (await state()).signedIn);

        // A canned reply, kept by the script.
        await desk.getByRole('tab', { name: 'Replies' }).click();
        await desk.getByLabel('Short name').fill('ship');
        await desk.getByLabel('Text', { exact: true }).fill(CANNED);
        await desk.getByRole('button', { name: 'Add reply' }).click();
        await checkWithin('the canned reply is kept and listed under "Replies"', async () =>
            (await state()).canned.includes('ship')
            && await desk.locator('li[data-canned="ship"]').isVisible());

        // The visitor: a German browser in Tokyo, come from a search page.
        const visitorContext = await browser.newContext({ viewport: { width: 800, height: 600 }, locale: 'de-DE',
            timezoneId: 'Asia/Tokyo' });
        await useLightChat(visitorContext, origin, programDir);
        const visitor = await visitorContext.newPage();
        await visitor.goto(`${origin}/shoes.html`, { referer: CAME_FROM + '?q=quagga+lamp' });
        const chatText = () => visitor.evaluate(() => {
            const c = document.querySelector('.rivu-chat');
            return c && c.rivuChatText ? c.rivuChatText() : '';
        });
        const typingNote = () => visitor.evaluate(() => {
            const e = document.querySelector('[data-rivu-typing]');
            return e ? e.textContent : null;
        });
        await waitFor('the welcome', async () => /Ask us anything/.test(await chatText()));
        const told = await visitor.evaluate(() => ({ referrer: document.referrer, languages: navigator.languages.join(',') }));
        const input = visitor.getByRole('textbox', { name: 'Your message' });
        await input.click();
        await input.fill(FIRST);
        await input.press('Enter');

        // The operator opens the chat: who the visitor is stands beside it.
        await waitFor('the waiting chat', async () => (await state()).waiting > 0);
        await desk.getByRole('tab', { name: 'Waiting and open' }).click();
        await desk.keyboard.press('Alt+N');
        const first = await waitFor('the chat and who the visitor is', async () => {
            const s = await state();
            return s.conv && s.entries.length > 0 && s.about ? s : null;
        });
        const facts = () => desk.evaluate(() => Object.fromEntries([...document.querySelectorAll('.rd-info dd')]
            .map(d => [d.getAttribute('data-about'), d.textContent])));
        const shown = await facts();
        const tokyo = (ms) => new Intl.DateTimeFormat('en-GB', { timeZone: 'Asia/Tokyo', hour: '2-digit',
            minute: '2-digit', hour12: false }).format(new Date(ms));
        const now = Date.now();
        check(shown.page === `Shoes - Example shop${origin}/shoes.html`
            && await desk.evaluate(() => document.querySelector('.rd-info .rd-page-url').textContent) === `${origin}/shoes.html`,
            'beside the chat: the page the visitor is on, its title and address', shown.page);
        check(told.referrer === CAME_FROM + '?q=quagga+lamp' && shown.referrer === CAME_FROM,
            'where the visitor came from, without what they searched for', [shown.referrer, told.referrer]);
        // The id the script gave this browser with the chat, kept with its secret.
        told.vid = await visitor.evaluate(() => {
            const key = Object.keys(localStorage).find((k) => k.startsWith('rivu-visitor '));
            const kept = key ? localStorage.getItem(key) : '';
            return /^[A-Za-z0-9_-]{16,64} [0-9a-f]{64}$/.test(kept) ? kept.split(' ')[0] : kept;
        });
        check(shown.language === told.languages && shown.language.startsWith('de-DE'),
            'the browser\'s language', [shown.language, told.languages]);
        check([tokyo(now - 60000), tokyo(now), tokyo(now + 60000)].some(t => shown.time === `${t} (Asia/Tokyo, UTC+09:00)`),
            'the visitor\'s local time', shown.time);
        check(/^\d{4}-\d\d-\d\d \d\d:\d\d$/.test(shown.started) && shown.addr === '127.0.0.1',
            'when the chat started, and the address', [shown.started, shown.addr]);
        check(await desk.evaluate(() => document.querySelector('.rd-earlier').textContent) === 'None.',
            'a first visit has no earlier chats');

        // Typing, both ways: the visitor types without sending...
        await input.click();
        await input.type(TYPED, { delay: 30 });
        await checkWithin('the desk shows the visitor typing, in the chat and in the list', async () => {
            const s = await state();
            return s.chatTyping.endsWith(' is typing' + ELLIPSIS) && s.typing.includes(first.conv);
        }, 15000);
        // ...and the operator starts an answer with "/sh": the canned reply is offered.
        const answer = desk.getByRole('textbox', { name: 'Your answer' });
        await answer.click();
        await desk.keyboard.type('/sh', { delay: 60 });
        await checkWithin('"/sh" offers the canned reply "ship"', async () =>
            desk.evaluate(() => {
                const o = document.querySelector('.rd-offer');
                return !o.hidden && o.querySelector('li[aria-selected="true"] .rd-offer-name').textContent === '/ship';
            }));
        await checkWithin('the visitor sees "The operator is typing\u2026"', async () =>
            (await typingNote()) === 'The operator is typing' + ELLIPSIS, 15000);
        await desk.keyboard.press('Enter');
        check(await answer.inputValue() === CANNED, 'Enter puts the reply\'s text in place of "/sh"', await answer.inputValue());
        await desk.keyboard.type(' Anything else?', { delay: 10 });
        await desk.keyboard.press('Enter');
        const answered = await checkWithin('the visitor gets the edited canned reply', async () => {
            const t = await chatText();
            return t.includes(`Operator: ${CANNED} Anything else?`) ? t : null;
        });
        await checkWithin('with the answer the operator\'s typing note goes', async () => (await typingNote()) === '', 15000);
        await input.press('Enter');
        await checkWithin('with the visitor\'s message their typing note goes', async () => {
            const s = await state();
            return s.entries.some(e => e.text === TYPED) && s.chatTyping === '' && !s.typing.includes(first.conv);
        }, 15000);

        // The visitor moves to another page of the site: the chat goes on
        // there, and the desk follows.
        await visitor.goto(`${origin}/gifts.html`);
        await checkWithin('on the next page the visitor\'s chat goes on', async () => {
            const t = await chatText();
            return t.includes(`You: ${FIRST}`) && t.includes(`Operator: ${CANNED} Anything else?`);
        });
        await checkWithin('the desk shows the page the visitor moved to', async () => {
            const f = await facts();
            return f.page === `Gift cards - Example shop${origin}/gifts.html`;
        }, 15000);
        await desk.screenshot({ path: path.join(shotsDir, 'desk-visitor-details.png') });

        // The operator closes the chat; the visitor comes back with a question.
        await answer.click();
        await desk.keyboard.press('Alt+C');
        await waitFor('the end of the chat at the visitor', async () => (await chatText()).includes('The operator has ended this chat.'));
        await input.fill('One more thing: gift wrapping?');
        await input.press('Enter');
        await waitFor('the visitor\'s new chat waiting', async () =>
            (await state()).list.some(c => c.state === 'waiting' && c.conv !== first.conv));
        await desk.keyboard.press('Alt+N');
        const second = await waitFor('the second chat', async () => {
            const s = await state();
            return s.conv && s.conv !== first.conv && s.about && s.about.earlierTotal === 1 ? s : null;
        });
        check(await desk.locator(`.rd-earlier-chat[data-conv="${first.conv}"]`).isVisible(),
            'the visitor coming back brings their earlier chat beside the new one');

        // The history: the first chat found by a word, opened and saved as text.
        await desk.getByRole('tab', { name: 'Closed' }).click();
        await desk.getByLabel('Words').fill('QUAGGA');
        await desk.getByRole('button', { name: 'Search', exact: true }).click();
        const hit = desk.locator(`#rd-panel-closed button.rd-row[data-conv="${first.conv}"]`);
        await checkWithin('the closed chat is found by a word of it', async () =>
            (await hit.isVisible()) && (await state()).history.startsWith('1 chat found. Closed chats are kept 30 days.'));
        check((await hit.textContent()).includes('quagga lamp'), 'the hit shows the message holding the word',
            await hit.textContent());
        await hit.click();
        await waitFor('the found chat', async () => {
            const s = await state();
            return s.conv === first.conv && s.entries.length >= 3;
        });
        const [download] = await Promise.all([desk.waitForEvent('download', { timeout: 15000 }),
            desk.getByRole('button', { name: 'Save as text' }).click()]);
        const saved = fs.readFileSync(await download.path(), 'utf8');
        check(/^chat-\d+-.*\.txt$/.test(download.suggestedFilename())
            && new RegExp(`\\] Visitor[^:\\r\\n]*: ${FIRST.replace(/[.?]/g, '\\$&')}\\r\\n`).test(saved)
            && saved.includes(`] Operator: ${CANNED} Anything else?\r\n`) && saved.includes(`Page: Gift cards - Example shop - ${origin}/gifts.html`),
            'the transcript is downloaded as a text file', [download.suggestedFilename(), saved]);
        // A page that hosts the desk (the program) saves it itself.
        await desk.evaluate(() => {
            window.savedTexts = [];
            window.rivuSaveText = (name, text) => window.savedTexts.push([name, text]);
        });
        await desk.getByRole('button', { name: 'Save as text' }).click();
        const handed = await checkWithin('with window.rivuSaveText the host gets the file instead', () =>
            desk.evaluate(() => window.savedTexts.length === 1 && window.savedTexts[0]));
        check(handed[0] === download.suggestedFilename() && handed[1].includes(FIRST) && downloads.length === 1,
            'the same file, and no download', [handed[0], downloads.length]);
        await desk.evaluate(() => { delete window.rivuSaveText; });

        // The visitor's data on request: both chats exported, then erased.
        const [exported] = await Promise.all([desk.waitForEvent('download', { timeout: 15000 }),
            desk.getByRole('button', { name: 'Export this visitor\'s chats' }).click()]);
        const all = fs.readFileSync(await exported.path(), 'utf8');
        check(all.includes(`Visitor id: ${told.vid}`) && all.includes(`Chat ${first.conv}`) && all.includes(`Chat ${second.conv}`)
            && all.includes(FIRST) && all.includes('One more thing: gift wrapping?') && all.includes('Came from: ' + CAME_FROM + '\r\n'),
            'the export holds both chats of the visitor', all);
        check(JSON.stringify(keptChats(site, told.vid)) === '[2,0]', 'before the erase the script keeps both chats',
            keptChats(site, told.vid));
        await desk.getByRole('button', { name: 'Erase this visitor\'s chats' }).click();
        await desk.getByRole('button', { name: 'Erase for good' }).click();
        const erased = await checkWithin('the desk says how many chats were erased', async () =>
            (await state()).announcements.find(a => /^2 chats of this visitor erased \(\d+ messages\)\.$/.test(a)));
        check(JSON.stringify(keptChats(site, told.vid)) === '[0,0]', 'they are gone from the database', keptChats(site, told.vid));
        await desk.getByRole('button', { name: 'Search', exact: true }).click();
        await checkWithin('the history finds the word no more', async () => (await state()).history.startsWith('No chat found.'));
        await desk.screenshot({ path: path.join(shotsDir, 'desk-after-erase.png') });
        console.log(`  (${erased})`);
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
