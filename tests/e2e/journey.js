// What the browser journey tests share: their pass/fail tally, a free loopback
// port, and waiting for something the page or a server has to show.
'use strict';
const net = require('net');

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

module.exports = { tally, check, freePort, waitFor };
