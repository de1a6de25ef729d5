// Fidelity check: a set of reference designs is drawn by the designer's canvas
// (a picture of the document widget), by the light chat and by the chat movie
// in Ruffle (both in headless Chromium), and the three are compared.
//
// Per component it compares the box of its ink: the pixels that change when
// the component is taken out of the design (the design is drawn once whole
// and once without each component). Bounds: the box's top left within 2
// pixels, its height within 10% (and never more than 1 pixel off for small
// texts, whose 10% is less than a pixel). Per design it prints the share of
// pixels that differ from the canvas by more than a small colour tolerance,
// and the worst component.
//
// Goals checked: the light chat within the bounds on every design with at most
// 3% differing pixels; the movie on the Latin and Cyrillic designs within the
// position bound and within 2 pixels of height (Ruffle smooths the edges of
// letters over one more row above and below than the canvas; the table shows
// where that puts the movie outside the 10% bound). The movie's other designs
// are printed, not checked.
//
//   node fidelity.js --program DIR --canvas EXE [--shots DIR] [--data DIR]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { spawnSync } = require('child_process');
const { chromium } = require('playwright-core');
const { readPng } = require('../e2e/png');
const { waitFor, settledPicture } = require('../e2e/journey');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const programDir = path.resolve(args.program || '');
const shotsDir = path.resolve(args.shots || path.join(os.tmpdir(), 'rivu-fidelity'));
const dataDir = path.resolve(args.data || path.join(__dirname, '..', 'data'));

const TOLERANCE = 48;    // per colour channel, for "differs"
const INK_TOLERANCE = 40;
const SHARE_GOAL = 3;     // percent
const POS_BOUND = 2;

// ---- the reference designs ---------------------------------------------------

// Texts are written as escapes: this file stays ASCII.
const T = {
    russian: '\u041f\u0440\u0438\u0432\u0435\u0442, \u043a\u0430\u043a \u0434\u0435\u043b\u0430?',
    russianBold: '\u0414\u043e\u0431\u0440\u043e \u043f\u043e\u0436\u0430\u043b\u043e\u0432\u0430\u0442\u044c',
    greek: '\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03c3\u03b1\u03c2',
    arabic: '\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645',
    hebrew: '\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd',
    chinese: '\u6b22\u8fce\u5149\u4e34',
    japanese: '\u3088\u3046\u3053\u305d',
    korean: '\ud658\uc601\ud569\ub2c8\ub2e4',
    thai: '\u0e22\u0e34\u0e19\u0e14\u0e35\u0e15\u0e49\u0e2d\u0e19\u0e23\u0e31\u0e1a',
};

const label = (x, y, text, size, font = 'Arial', extra = {}) => ({ kind: 'label', x, y, text, size, font, ...extra });
const designs = [
    {
        name: 'latin-sans', latin: true, bg: { solid: 0xF4F8FF }, border: { solid: true, color: 0x333333 },
        items: [
            label(300, 12, 'Arial 8 px', 8), label(300, 28, 'Arial 12 px', 12, 'Arial', { color: 0x003399 }),
            label(300, 48, 'Arial 18', 18, 'Arial', { bold: true }), label(300, 76, 'Italic 24', 24, 'Arial', { italic: true }),
            label(20, 24, 'Over the chat box', 16, 'Arial', { color: 0xB00000 }),
            label(20, 150, 'Big 36', 36, 'Arial', { bold: true, italic: true }),
            { kind: 'emoticons', x: 300, y: 190, w: 75, h: 20 }, { kind: 'acronyms', x: 300, y: 220, w: 90, h: 20 },
        ],
    },
    {
        name: 'latin-serif', latin: true, bg: { gradient: [0xFFF2CC, 0x6FA8DC], angle: 45 }, border: { solid: false, color: 0x1F3A93 },
        items: [
            label(300, 12, 'Times 10', 10, 'Times New Roman'), label(300, 30, 'Times 14', 14, 'Times New Roman', { bold: true }),
            label(300, 54, 'Times 24', 24, 'Times New Roman', { italic: true }),
            label(30, 40, 'Serif 36 over the box', 36, 'Times New Roman', { color: 0x225522 }),
            label(30, 120, 'Times 16 bold italic', 16, 'Times New Roman', { bold: true, italic: true }),
        ],
    },
    {
        name: 'latin-mono', latin: true, bg: { picture: 'pastel_clouds.jpg' }, border: null, buttonImage: 'button120x40.png',
        items: [
            label(300, 12, 'Courier 9', 9, 'Courier New'), label(300, 30, 'Courier 13', 13, 'Courier New', { bold: true }),
            label(300, 54, 'Mono 17', 17, 'Courier New', { italic: true, color: 0x800080 }),
            { kind: 'picture', x: 100, y: 100, file: 'picture64x48.png' },
            label(110, 160, 'Under a picture', 11, 'Courier New'),
            label(105, 110, 'On it', 15, 'Arial', { bold: true, color: 0xFFFFFF }),
            { kind: 'picture', x: 300, y: 200, file: 'picture64x48.png' },
        ],
    },
    {
        name: 'cyrillic', latin: true, bg: { solid: 0xFFFFFF }, border: { solid: true, color: 0x000000 },
        items: [
            label(20, 20, T.russian, 16), label(20, 60, T.russianBold, 24, 'Arial', { bold: true }),
            label(300, 20, T.russian, 10, 'Times New Roman'), label(300, 40, T.russianBold, 12, 'Courier New'),
        ],
    },
    {
        name: 'greek-arabic-hebrew', bg: { solid: 0xFAFAF0 }, border: { solid: true, color: 0x000000 },
        items: [
            label(20, 20, T.greek, 18, 'Times New Roman'), label(20, 60, T.arabic, 20), label(20, 100, T.hebrew, 18),
            label(300, 20, T.arabic, 12), label(300, 40, T.greek, 12),
        ],
    },
    {
        name: 'cjk-thai', bg: { solid: 0xFFFFFF }, border: { solid: true, color: 0x000000 },
        items: [
            label(20, 20, T.chinese, 20), label(20, 60, T.japanese, 18), label(20, 100, T.korean, 16),
            label(20, 140, T.thai, 20), label(300, 20, T.chinese, 12),
        ],
    },
];

const hex = (c) => '0x' + c.toString(16).toUpperCase().padStart(6, '0');
const esc = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// The fixed boxes are always there; "taking one out" moves it off the window.
const FIXED = ['input', 'chat', 'button'];

function chatFile(d, without) {
    const off = (k) => without === k;
    const a = [];
    const attr = (n, v) => a.push(`  ${n}="${v}"`);
    attr('version', '4.0');
    attr('siteurl', '');
    attr('mainwidth', 480);
    attr('mainheight', 316);
    attr('bkdobk', d.bg.solid !== undefined ? 'true' : 'false');
    attr('bkdogradient', d.bg.gradient ? 'true' : 'false');
    attr('bkfillclr', hex(d.bg.solid !== undefined ? d.bg.solid : d.bg.gradient ? d.bg.gradient[0] : 0xFFFFFF));
    attr('bkfillalpha', 100);
    attr('bkgradclr', hex(d.bg.gradient ? d.bg.gradient[1] : 0x808080));
    attr('bkgradalpha', 100);
    attr('bkgradangle', d.bg.angle || 70);
    attr('bkdoimg', d.bg.picture ? 'true' : 'false');
    attr('bkimg', d.bg.picture || '');
    attr('bkdobdr', d.border ? 'true' : 'false');
    attr('bkbdrsolid', d.border && d.border.solid ? 'true' : 'false');
    attr('bkbdrcolor', hex(d.border ? d.border.color : 0));
    const box = (p, x, y, w, h, bg) => {
        attr(p + 'x', x); attr(p + 'y', y); attr(p + 'w', w); attr(p + 'h', h); attr(p + 'alpha', 100);
        attr(p + 'inittext', ''); attr(p + 'bkcolor', hex(bg)); attr(p + 'fontcolor', '0x000000');
        attr(p + 'fntweight', 'normal'); attr(p + 'fntstyle', 'normal'); attr(p + 'fntname', 'Arial'); attr(p + 'maxchar', 0);
    };
    box('tf', off('input') ? -2000 : 10, 262, 225, 20, 0xFFFFFF);
    box('cf', off('chat') ? -2000 : 10, 10, 280, 240, 0xFFFFF0);
    attr('sound', '');
    attr('btnx', off('button') ? -2000 : 240); attr('btny', 260); attr('btnw', 50); attr('btnh', 24);
    attr('btnimage', d.buttonImage || ''); attr('btnalpha', 100); attr('btninittext', 'Send'); attr('btnbkcolor', '0xFFFFFF');
    attr('btnfontcolor', '0x000000'); attr('btnfntweight', 'normal'); attr('btnfntstyle', 'normal');
    attr('btnfntsize', 12); attr('btnfntname', 'Arial');
    attr('phppath', ''); attr('chatpath', ''); attr('welcomemsg', ''); attr('unmessage', '');
    const children = [];
    d.items.forEach((it, i) => {
        if (without === i) return;
        if (it.kind === 'label') {
            // The texts are escaped once more than XML needs, as the designer writes them.
            children.push(`<label lblx="${it.x}" lblw="0" lblh="0" lbly="${it.y}" lblalpha="100" lbltext="${esc(esc(it.text))}"` +
                ` lblfntsize="${it.size}" lblfontcolor="${hex(it.color || 0)}" lblfntweight="${it.bold ? 'bold' : 'normal'}"` +
                ` lblfntstyle="${it.italic ? 'italic' : 'normal'}" lblfntname="${it.font}"></label>`);
        } else if (it.kind === 'picture') {
            children.push(`<image x="${it.x}" y="${it.y}" path="${it.file}"></image>`);
        } else {
            const tag = it.kind === 'emoticons' ? 'imodicons' : 'texticons';
            children.push(`<${tag} x="${it.x}" y="${it.y}" w="${it.w}" h="${it.h}"></${tag}>`);
        }
    });
    return ['<?xml version="1.0"?>', '', '<marrowindchat', ...a, '>', '', ...children, '</marrowindchat>'].join('\r\n');
}

function componentsOf(d) {
    return [...FIXED.map(k => ({ key: k, what: k === 'button' ? 'send button' : k + ' box' })),
        ...d.items.map((it, i) => ({ key: i, what: it.kind === 'label' ? `label "${it.text}" ${it.font} ${it.size}` : it.kind }))];
}

const variantName = (d, key) => `${d.name}__${key === null ? 'full' : 'no' + key}`;

// ---- pictures -----------------------------------------------------------------

function diffBox(a, b, w, h) {
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            const p = a.pixel(x, y), q = b.pixel(x, y);
            if (Math.abs((p >> 16) - (q >> 16)) > INK_TOLERANCE || Math.abs(((p >> 8) & 255) - ((q >> 8) & 255)) > INK_TOLERANCE
                || Math.abs((p & 255) - (q & 255)) > INK_TOLERANCE) {
                if (x < x0) x0 = x;
                if (y < y0) y0 = y;
                if (x > x1) x1 = x;
                if (y > y1) y1 = y;
            }
        }
    return x1 < 0 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
}

function differingShare(a, b, w, h) {
    let n = 0;
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            const p = a.pixel(x, y), q = b.pixel(x, y);
            if (Math.abs((p >> 16) - (q >> 16)) > TOLERANCE || Math.abs(((p >> 8) & 255) - ((q >> 8) & 255)) > TOLERANCE
                || Math.abs((p & 255) - (q & 255)) > TOLERANCE) n++;
        }
    return 100 * n / (w * h);
}

// How far a box is from the canvas's: the worst of the position and height
// measures, each as a share of its bound (1 = at the bound).
function deviation(ref, got) {
    if (!ref && !got) return { ok: true, smoothed: true, score: 0, text: 'no ink' };
    if (!ref || !got) return { ok: false, smoothed: false, score: 99, text: ref ? 'no ink' : 'ink where the canvas has none' };
    const dx = got.x - ref.x, dy = got.y - ref.y, dh = got.h - ref.h;
    const hBound = Math.max(1, 0.1 * ref.h);
    const score = Math.max(Math.abs(dx) / POS_BOUND, Math.abs(dy) / POS_BOUND, Math.abs(dh) / hBound);
    const smoothed = Math.abs(dx) <= POS_BOUND && Math.abs(dy) <= POS_BOUND && Math.abs(dh) <= Math.max(2, 0.1 * ref.h);
    return { ok: score <= 1, smoothed, score, text: `dx ${dx} dy ${dy} dh ${dh} (${got.w}x${got.h} vs ${ref.w}x${ref.h})` };
}

// ---- the run ------------------------------------------------------------------

function serve(root) {
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.xml': 'text/xml',
        '.png': 'image/png', '.jpg': 'image/jpeg', '.swf': 'application/x-shockwave-flash', '.php': 'text/plain' };
    const server = http.createServer((req, res) => {
        let p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        let file;
        if (p.startsWith('/__ruffle/')) file = path.join(programDir, 'ruffle', path.basename(p));
        else if (p.startsWith('/__rivu/')) file = path.join(programDir, 'lightchat', path.basename(p));
        else file = path.join(root, path.normalize(p).replace(/^([/\\])+/, ''));
        // No chat server here: the script's address answers as a missing page.
        if (!file.startsWith(root) && !file.startsWith(programDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()
            || file.endsWith('.php')) {
            res.writeHead(404);
            return res.end();
        }
        res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
        fs.createReadStream(file).pipe(res);
    });
    return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function shoot(context, origin, d, variants, client) {
    // One page per design: each variant's published snippet in a box of its own.
    const page = await context.newPage();
    const blocks = variants.map((v) => {
        const html = fs.readFileSync(path.join(siteDir, v + '.html'), 'utf8');
        const snippet = html.slice(html.indexOf('<object'), html.indexOf('</object>') + '</object>'.length);
        return `<div class="v" data-v="${v}" style="margin:0 0 8px 0;line-height:0">${snippet}</div>`;
    });
    const head = client === 'light' ? '<script src="/__rivu/rivuchat.js"></script>'
        : '<script>window.RufflePlayer={config:{autoplay:"on",splashScreen:false,unmuteOverlay:"hidden",' +
        'preferredRenderer:"canvas",contextMenu:"off",logLevel:"error",deviceFontRenderer:"canvas"}};</script>' +
        '<script src="/__ruffle/ruffle.js"></script>';
    const name = `${d.name}.${client}.html`;
    fs.writeFileSync(path.join(siteDir, name), `<html><head><meta charset="iso-8859-1">${head}</head>` +
        `<body style="margin:0;background:#fff">${blocks.join('\n')}</body></html>`);
    await page.setViewportSize({ width: 520, height: 400 });
    await page.goto(`${origin}/${name}`);
    const sel = client === 'light' ? '.rivu-chat' : 'ruffle-object, ruffle-embed';
    let state = 'navigating';
    await waitFor(`${name} to be ready`, async () => {
        state = await page.evaluate(([sel, n]) => {
            const chats = [...document.querySelectorAll(sel)];
            if (chats.length < n) return 'waiting for the chats';
            for (const c of chats) {
                const s = typeof c.rivuStatusText === 'function' ? c.rivuStatusText() : null;
                if (!s || s === 'Loading the chat...' || s === 'Connecting...') return 'loading';
            }
            if ([...document.images].some(i => !i.complete)) return 'pictures';
            return 'ready';
        }, [sel, variants.length]).catch(() => 'navigating');
        return state === 'ready';
    }, 60000).catch(() => { throw new Error(`${name}: ${state}`); });
    // The chats go on drawing a little after they are ready (the players'
    // next frames): the pictures are taken once the page stops changing.
    await settledPicture(name, () => page.screenshot({ fullPage: true }), 20000);
    const pictures = {};
    for (const v of variants) {
        const el = page.locator(`.v[data-v="${v}"]`).locator(sel).first();
        const box = await el.boundingBox();
        const file = path.join(shotsDir, `${v}.${client}.png`);
        await page.screenshot({ path: file, clip: { x: box.x, y: box.y, width: 480, height: 300 }, fullPage: true });
        pictures[v] = readPng(fs.readFileSync(file));
    }
    await page.close();
    return pictures;
}

let siteDir;

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'rivu-fidelity-'));
    const src = path.join(work, 'src');
    siteDir = path.join(work, 'site');
    fs.mkdirSync(src);
    fs.mkdirSync(siteDir);
    fs.mkdirSync(shotsDir, { recursive: true });
    let server = null, context = null;
    let failures = 0;
    try {
        for (const f of ['picture64x48.png', 'button120x40.png']) fs.copyFileSync(path.join(dataDir, f), path.join(src, f));
        fs.copyFileSync(path.join(programDir, 'backgrounds', 'pastel_clouds.jpg'), path.join(src, 'pastel_clouds.jpg'));
        const list = [];
        const variantsOf = {};
        for (const d of designs) {
            variantsOf[d.name] = [variantName(d, null), ...componentsOf(d).map(c => variantName(d, c.key))];
            for (const key of [null, ...componentsOf(d).map(c => c.key)]) {
                const v = variantName(d, key);
                fs.writeFileSync(path.join(src, v + '.xml'), chatFile(d, key));
                list.push([path.join(src, v + '.xml'), siteDir, v].join('\t'));
            }
        }
        fs.writeFileSync(path.join(work, 'list.txt'), list.join('\n'));
        const r = spawnSync(args.canvas, [path.join(work, 'list.txt')], { encoding: 'utf8', timeout: 300000 });
        if (r.status !== 0) throw new Error('the canvas pictures: ' + r.stderr);
        for (const line of list) {
            const v = line.split('\t')[2];
            fs.copyFileSync(path.join(siteDir, v + '.canvas.png'), path.join(shotsDir, v + '.canvas.png'));
        }

        server = await serve(siteDir);
        const origin = `http://127.0.0.1:${server.address().port}`;
        context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
            executablePath: '/usr/bin/chromium', headless: true, deviceScaleFactor: 1,
            args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync', '--font-render-hinting=none'],
        });

        const rows = [];
        for (const d of designs) {
            const variants = variantsOf[d.name];
            const canvas = {};
            for (const v of variants) canvas[v] = readPng(fs.readFileSync(path.join(siteDir, v + '.canvas.png')));
            const light = await shoot(context, origin, d, variants, 'light');
            const movie = await shoot(context, origin, d, variants, 'movie');
            const full = variantName(d, null);
            const row = { design: d.name, latin: !!d.latin };
            for (const [client, pics] of [['light', light], ['movie', movie]]) {
                let worst = { score: -1 }, ok = true, smoothed = true;
                for (const c of componentsOf(d)) {
                    const v = variantName(d, c.key);
                    const ref = diffBox(canvas[full], canvas[v], 480, 300);
                    const got = diffBox(pics[full], pics[v], 480, 300);
                    const dev = deviation(ref, got);
                    if (!dev.ok) ok = false;
                    if (!dev.smoothed) smoothed = false;
                    if (dev.score > worst.score) worst = { ...dev, what: c.what };
                }
                row[client] = { ok, smoothed, worst, share: differingShare(canvas[full], pics[full], 480, 300) };
            }
            rows.push(row);
        }

        console.log('design                | client | differing | bounds | worst component');
        for (const r of rows)
            for (const client of ['light', 'movie'])
                console.log(`${r.design.padEnd(21)} | ${client.padEnd(6)} | ${r[client].share.toFixed(2).padStart(8)}% | ` +
                    `${r[client].ok ? 'within' : 'OUTSIDE'} | ` +
                    (r[client].worst.score === 0 ? 'every ink box as on the canvas' : `${r[client].worst.what}: ${r[client].worst.text}`));
        for (const r of rows) {
            if (!r.light.ok || r.light.share > SHARE_GOAL) {
                failures++;
                console.log(`FAIL the light chat of ${r.design} is not within the goal`);
            }
            if (r.latin && !r.movie.smoothed) {
                failures++;
                console.log(`FAIL the movie of ${r.design} is not within the bounds (2 pixels of height allowed)`);
            }
        }
    } catch (e) {
        failures++;
        console.log('FAIL the run finished: ' + (e && e.stack || e));
    } finally {
        if (context) await context.close().catch(() => {});
        if (server) server.close();
        fs.rmSync(work, { recursive: true, force: true });
    }
    console.log(`pictures in ${shotsDir}`);
    console.log(failures === 0 ? 'fidelity goals met' : `${failures} goal(s) missed`);
    return failures === 0 ? 0 : 1;
}

main().then((code) => process.exit(code));
