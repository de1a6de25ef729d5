// What the browser journey tests share: their pass/fail tally, a free loopback
// port, waiting for something the page or a server has to show, the test
// design published into a site folder, PHP's web server on that folder, and
// files of the program folder served to the browser.
'use strict';
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn, spawnSync } = require('child_process');

const tally = { passed: 0, failed: 0 };

function check(ok, what, detail) {
    if (ok) {
        tally.passed++;
        console.log(`ok   ${what}`);
    } else {
        tally.failed++;
        console.log(`FAIL ${what}${detail === undefined ? '' : ': ' + JSON.stringify(detail)}`);
    }
}

function freePort() {
    return new Promise((resolve, reject) => {
        const s = net.createServer();
        s.on('error', reject);
        s.listen(0, '127.0.0.1', () => {
            const port = s.address().port;
            s.close(() => resolve(port));
        });
    });
}

async function waitFor(what, probe, timeoutMs = 30000) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
        last = await probe();
        if (last) return last;
        await new Promise(r => setTimeout(r, 250));
    }
    throw new Error(`timed out waiting for ${what}`);
}

// A step the user must see happen in time: counted as passed when probe comes
// true within the time, as failed when it does not (or when probe throws);
// the failure goes on to end the journey. Resolves to probe's value.
async function checkWithin(what, probe, timeoutMs = 30000) {
    let value;
    try {
        value = await waitFor(what, probe, timeoutMs);
    } catch (e) {
        check(false, what, String(e && e.message || e));
        throw e;
    }
    check(true, what);
    return value;
}

// A picture once it stops changing: shoot() is called until two pictures in
// a row are the same, and the last one is given. For a page that goes on
// drawing after what it shows is there (the player's next frames, pictures
// and fonts still loading).
async function settledPicture(what, shoot, timeoutMs = 15000) {
    let last = await shoot();
    return waitFor(`${what} to stop changing`, async () => {
        const next = await shoot();
        const same = next.equals(last);
        last = next;
        return same ? next : null;
    }, timeoutMs);
}

// Writes the test design (fixture) as src/BASE.xml, with the script address
// of this run, and beside it the media it uses, from the program folder.
function writeDesign(fixture, src, base, phpAddress, programDir) {
    const design = fs.readFileSync(fixture, 'utf8').replace('@PHPPATH@', phpAddress);
    fs.writeFileSync(path.join(src, `${base}.xml`), design);
    fs.copyFileSync(path.join(programDir, 'images', 'support_logo.png'), path.join(src, 'support_logo.png'));
    fs.copyFileSync(path.join(programDir, 'sounds', 'pop.mp3'), path.join(src, 'pop.mp3'));
}

// Publishes src/BASE.xml into site with the program's own core (the chatfile
// tool), as the plain page of a site that adds a player or the light chat
// itself; checks that it worked.
function publishDesign(chatfile, src, site, base) {
    const r = spawnSync(chatfile, ['publish', path.join(src, `${base}.xml`), site, '--plain'],
        { encoding: 'utf8', timeout: 60000, env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
    check(r.status === 0, 'the design is published by the program', r.stderr);
}

// PHP's web server for site on 127.0.0.1:port, in a process group of its own
// and bounded in time; resolves once it accepts connections. With logFile,
// its log of requests ("[200]: POST /B.php") goes there.
async function startPhpServer(port, site, logFile) {
    const log = logFile ? fs.openSync(logFile, 'a') : 'ignore';
    const server = spawn('timeout', ['600', 'php', '-S', `127.0.0.1:${port}`, '-t', site],
        { detached: true, stdio: ['ignore', log, log] });
    if (logFile) fs.closeSync(log);
    await waitFor('the web server', () => new Promise(resolve => {
        const c = net.connect(port, '127.0.0.1', () => { c.destroy(); resolve(true); });
        c.on('error', () => resolve(false));
    }), 10000);
    return server;
}

// Serves the files of dir to the browser context under origin/prefix/.
function serveFolder(context, origin, prefix, dir) {
    return context.route(`${origin}/${prefix}/**`, async (route) => {
        const name = path.basename(new URL(route.request().url()).pathname);
        const file = path.join(dir, name);
        if (!fs.existsSync(file)) return route.fulfill({ status: 404, body: '' });
        const type = name.endsWith('.wasm') ? 'application/wasm' : 'text/javascript';
        return route.fulfill({ status: 200, contentType: type, body: fs.readFileSync(file) });
    });
}

// Headless Debian Chromium as every journey runs it; contexts come from it.
const BROWSER_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];

function launchBrowser() {
    const { chromium } = require('playwright-core');
    return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: BROWSER_ARGS });
}

// The two login assignments of a published script, found as the designer finds them.
function findLogin(script) {
    const user = /\$THE_ADMIN_USER\s+=\s+'([\s\S]*?)'/i.exec(script);
    const pass = /\$THE_ADMIN_PASS\s+=\s+'([\s\S]*?)'/i.exec(script);
    return [user && user[1], pass && pass[1]];
}

// Pages of context show the light chat: the program folder's rivuchat.js,
// served under origin/__rivu/, added to each page as a site's one script tag.
async function useLightChat(context, origin, programDir) {
    await serveFolder(context, origin, '__rivu', path.join(programDir, 'lightchat'));
    await context.addInitScript(() => {
        document.addEventListener('DOMContentLoaded', () => {
            const s = document.createElement('script');
            s.src = '/__rivu/rivuchat.js';
            document.head.appendChild(s);
        });
    });
}

// The program folder's lightchat/ copied beside the site's script, as the
// site's owner does for the light chat and the desk at <script>.php?desk.
function copyLightFolder(programDir, site) {
    fs.mkdirSync(path.join(site, 'lightchat'), { recursive: true });
    for (const f of fs.readdirSync(path.join(programDir, 'lightchat')))
        fs.copyFileSync(path.join(programDir, 'lightchat', f), path.join(site, 'lightchat', f));
}

// Counts of what a published script keeps in its SQLite file beside it, by
// table (conversations, messages, failures, ...), read with PHP.
function storedCounts(site, base, tables) {
    const code = '$f = glob($argv[1] . "/rivuvivo_data/" . $argv[2] . "_*.sqlite"); $out = [];' +
        'if ($f) { $db = new PDO("sqlite:" . $f[0]); foreach (array_slice($argv, 3) as $t)' +
        ' $out[$t] = (int)$db->query("SELECT COUNT(*) FROM $t")->fetchColumn(); } echo json_encode($out);';
    const r = spawnSync('php', ['-r', code, site, base, ...tables], { encoding: 'utf8', timeout: 30000 });
    return r.status === 0 ? JSON.parse(r.stdout) : { error: r.stderr };
}

// Headless Chromium (the Debian package) with a profile of its own in dir.
function launchPersistentBrowser(chromium, dir) {
    return chromium.launchPersistentContext(dir, {
        executablePath: '/usr/bin/chromium',
        headless: true,
        viewport: { width: 800, height: 600 },
        args: ['--headless', ...BROWSER_ARGS],
    });
}

// The command line every journey takes: --program DIR --chatfile EXE
// [--shots DIR] and the like, as args; the program folder and the
// screenshots' folder resolved.
function journeyArgs() {
    const args = {};
    for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
    return { args, programDir: path.resolve(args.program || ''),
        shotsDir: path.resolve(args.shots || path.join(os.tmpdir(), 'rivu-e2e-shots')) };
}

// A journey's own folders: a new temporary folder (prefix) holding the
// design's source and the site; the screenshots' folder made too.
function workFolders(prefix, shotsDir) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
    const src = path.join(work, 'src');
    const site = path.join(work, 'site');
    fs.mkdirSync(src);
    fs.mkdirSync(site);
    fs.mkdirSync(shotsDir, { recursive: true });
    return { work, src, site };
}

// Ends a child started in a process group of its own (PHP's web server under
// timeout), with everything it started.
function stopGroup(child) {
    if (!child || child.exitCode !== null) return;
    try { process.kill(-child.pid, 'SIGTERM'); } catch (e) { /* already gone */ }
}

// Runs a journey to its end: run() takes the steps, then the tally decides the
// exit code. A run past the limit fails, cleanup() ending what it started.
function runJourney(seconds, run, cleanup) {
    const watchdog = setTimeout(() => {
        console.log(`FAIL the whole run took longer than ${seconds} s`);
        cleanup();
        process.exit(1);
    }, seconds * 1000);
    run().then(() => {
        clearTimeout(watchdog);
        console.log(`${tally.passed} passed, ${tally.failed} failed`);
        process.exit(tally.failed === 0 && tally.passed > 0 ? 0 : 1);
    });
}

module.exports = { tally, check, freePort, waitFor, writeDesign, publishDesign, startPhpServer, serveFolder,
    BROWSER_ARGS, launchBrowser, launchPersistentBrowser, findLogin, useLightChat, copyLightFolder, storedCounts };
Object.assign(module.exports, { checkWithin, settledPicture, stopGroup, runJourney, workFolders, journeyArgs });
