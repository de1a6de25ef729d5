// A tiny PNG reader for looking at screenshot pixels (8-bit RGB or RGBA, as
// Chromium and Qt write them): readPng(buffer) gives the width, the height and
// pixel(x, y) as 0xRRGGBB.
'use strict';
const zlib = require('zlib');

function readPng(buf) {
    let pos = 8;
    let width = 0, height = 0;
    const idat = [];
    while (pos < buf.length) {
        const len = buf.readUInt32BE(pos);
        const type = buf.toString('ascii', pos + 4, pos + 8);
        const data = buf.subarray(pos + 8, pos + 8 + len);
        if (type === 'IHDR') {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            if (data[8] !== 8 || (data[9] !== 6 && data[9] !== 2)) throw new Error('unexpected PNG format');
            var bpp = data[9] === 6 ? 4 : 3;
        } else if (type === 'IDAT') idat.push(data);
        pos += 12 + len;
    }
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * bpp;
    const out = Buffer.alloc(height * stride);
    for (let y = 0; y < height; y++) {
        const f = raw[y * (stride + 1)];
        for (let x = 0; x < stride; x++) {
            const v = raw[y * (stride + 1) + 1 + x];
            const a = x >= bpp ? out[y * stride + x - bpp] : 0;
            const b = y > 0 ? out[(y - 1) * stride + x] : 0;
            const c = x >= bpp && y > 0 ? out[(y - 1) * stride + x - bpp] : 0;
            let p;
            if (f === 0) p = 0;
            else if (f === 1) p = a;
            else if (f === 2) p = b;
            else if (f === 3) p = (a + b) >> 1;
            else {
                const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
                p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out[y * stride + x] = (v + p) & 255;
        }
    }
    return { width, height, pixel: (x, y) => (out[y * stride + x * bpp] << 16) | (out[y * stride + x * bpp + 1] << 8) | out[y * stride + x * bpp + 2] };
}

module.exports = { readPng };
