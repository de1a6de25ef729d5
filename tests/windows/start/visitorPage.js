// What a visitor's browser makes of a published chat page: headless Chromium
// (the Debian package) opens the address with nothing added to the page and
// prints one JSON line: the light chat's state and status line, the movies
// left on the page, the page's scripts and its errors.
//   node visitorPage.js ADDRESS
'use strict';
const { launchBrowser, waitFor } = require('../../e2e/journey');

async function main() {
    const address = process.argv[2];
    const browser = await launchBrowser();
    const seen = { errors: [] };
    try {
        const page = await browser.newPage();
        page.on('pageerror', (e) => seen.errors.push(String(e)));
        const response = await page.goto(address);
        seen.httpStatus = response ? response.status() : 0;
        // Ready once drawn from the chat file and told by the chat's script
        // whether an operator is there.
        const shown = () => page.evaluate(() => {
            const chat = document.querySelector('.rivu-chat');
            return {
                state: chat ? chat.getAttribute('data-rivu-state') : null,
                status: chat && chat.rivuStatusText ? chat.rivuStatusText() : null,
                movies: document.querySelectorAll('object, embed').length,
                scripts: [...document.scripts].map((s) => s.getAttribute('src')),
            };
        });
        try {
            await waitFor('the light chat', async () => {
                const s = await shown();
                return s.state === 'ready' && /operator/.test(s.status || '');
            }, 30000);
        } catch (e) {
            seen.waited = e.message;
        }
        Object.assign(seen, await shown());
    } finally {
        await browser.close();
    }
    console.log(JSON.stringify(seen));
}

main().catch((e) => {
    console.log(JSON.stringify({ failed: String(e && e.stack || e) }));
    process.exitCode = 1;
});
