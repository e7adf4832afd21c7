// How fast the bench's page follows the hand, in Debian's Chromium: the
// navigation display's heading slider dragged at 3x, each step from the
// pointer event to the task after the animation frame in which its picture
// was drawn (pointer -> painted), and the bench's own share of it, from the
// input the page's script takes to the picture decoded. Beside it, in the
// same run, the floor: a local page with the same slider and a canvas of the
// same size, which draws a decoded picture 3 ms after the input (the bench's
// round trip with no bench). Idle, then with a few busy processes beside it.
// Prints a table, and each hop on the way (the action sent on the socket,
// the picture's message come); asserts nothing.
//
// GAUGEVIEW names the program and GAUGE_MODULES the gauge modules (apart by
// the path delimiter), the navigation display's among them; the browser is
// GAUGE_CHROMIUM or the chromium on PATH; BENCH_LOAD the busy processes
// (default 4), BENCH_STEPS the steps measured each time (default 100).
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';

import {chromium} from 'playwright-core';

const gaugeview = process.env.GAUGEVIEW;
const vannick = (process.env.GAUGE_MODULES || '').split(path.delimiter)
    .find((file) => path.basename(file, path.extname(file)) === 'Vannick');
if (!gaugeview || !vannick) {
    console.error('set GAUGEVIEW and GAUGE_MODULES (with Vannick.so)');
    process.exit(2);
}
const busyCount = Number(process.env.BENCH_LOAD || 4);
const steps = Number(process.env.BENCH_STEPS || 100);

function findChromium() {
    if (process.env.GAUGE_CHROMIUM) return process.env.GAUGE_CHROMIUM;
    for (const folder of (process.env.PATH || '').split(path.delimiter))
        for (const name of ['chromium', 'chromium-browser'])
            if (fs.existsSync(path.join(folder, name))) return path.join(folder, name);
    throw new Error('no chromium on PATH: install Debian\'s chromium or set GAUGE_CHROMIUM');
}

function startBench() {
    return new Promise((resolve, reject) => {
        const child = spawn(gaugeview, [vannick, '--serve', '--port', '0', '--scale', '3'],
                            {stdio: ['ignore', 'pipe', 'inherit']});
        child.once('exit', (code) => reject(new Error(`gaugeview ended (${code})`)));
        readline.createInterface({input: child.stdout}).once('line', (line) => {
            child.removeAllListeners('exit');
            resolve({url: line.trim(), child});
        });
    });
}

// In each page: the time of each pointer event (as the browser stamped it
// when the hand moved), of each input the page's script takes, of each
// action sent on a socket and each picture's message come on it, and of each
// picture decoded (createImageBitmap's results, as they come).
function watchTimes() {
    window.benchTimes = {pointer: [], input: [], sent: [], came: [], decoded: []};
    document.addEventListener('input', () => window.benchTimes.input.push(performance.now()), true);
    const send = WebSocket.prototype.send;
    WebSocket.prototype.send = function (data) {
        window.benchTimes.sent.push(performance.now());
        return send.call(this, data);
    };
    const Socket = window.WebSocket;
    window.WebSocket = class extends Socket {
        constructor(...args) {
            super(...args);
            this.addEventListener('message', (event) => {
                if (typeof event.data !== 'string') window.benchTimes.came.push(performance.now());
            });
        }
    };
    const decode = window.createImageBitmap.bind(window);
    window.createImageBitmap = (...args) => decode(...args).then((bitmap) => {
        window.benchTimes.decoded.push(performance.now());
        return bitmap;
    });
    document.addEventListener('pointermove', (event) => window.benchTimes.pointer.push(event.timeStamp), true);
}

// The floor: the same slider and a canvas the bench's size, a decoded
// picture drawn 3 ms after each input, in the next animation frame.
const floorPage = (width, height, png) => `<!doctype html><body style="margin:0;background:#1d2026">
<input type="range" id="slider" min="0" max="360" step="0.1" value="0" style="width:340px">
<canvas id="picture" width="${width / 3}" height="${height / 3}"
        style="width:${width}px;height:${height}px;image-rendering:pixelated;display:block"></canvas>
<script>
const canvas = document.getElementById('picture');
const context = canvas.getContext('2d');
let bitmap = null;
createImageBitmap(new Blob([Uint8Array.from(atob('${png}'), (c) => c.charCodeAt(0))], {type: 'image/png'}))
    .then((decoded) => (bitmap = decoded));
document.getElementById('slider').addEventListener('input', () => setTimeout(() => {
    window.benchTimes.decoded.push(performance.now());
    requestAnimationFrame(() => {
        context.drawImage(bitmap, 0, 0);
        canvas.dispatchEvent(new Event('drawn'));
    });
}, 3));
</script></body>`;

// Drags the slider step by step, each step at a moment spread over a frame,
// back and forth within the slider so that every step changes the value;
// resolves with each step's pointer -> painted and pointer -> decoded.
async function drag(page, slider, canvasSelector) {
    const box = await page.locator(slider).boundingBox();
    const y = box.y + box.height / 2;
    let x = box.x + 10;
    let direction = 1;
    await page.mouse.move(x, y);
    await page.mouse.down();
    const painted = [];
    const share = [];
    const hops = [];
    let seed = 12345;
    for (let i = 0; i < steps + 3; ++i) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        await page.waitForTimeout(30 + (seed / 2147483648) * 17);
        const waiting = page.evaluate((selector) => new Promise((resolve) => {
            const canvas = document.querySelector(selector);
            const pointerBefore = window.benchTimes.pointer.length;
            const inputBefore = window.benchTimes.input.length;
            const decodedBefore = window.benchTimes.decoded.length;
            const sentBefore = window.benchTimes.sent.length;
            const cameBefore = window.benchTimes.came.length;
            canvas.addEventListener('drawn', () => {
                const channel = new MessageChannel();
                channel.port1.onmessage = () => {
                    const pointer = window.benchTimes.pointer[pointerBefore];
                    const input = window.benchTimes.input[inputBefore];
                    const decoded = window.benchTimes.decoded[decodedBefore];
                    const now = performance.now();
                    const sent = window.benchTimes.sent[sentBefore] ?? input;
                    const came = window.benchTimes.came[cameBefore] ?? sent;
                    resolve({painted: now - pointer, share: decoded - input,
                             hops: [input - pointer, sent - input, came - sent, decoded - came, now - decoded]});
                };
                channel.port2.postMessage(null);
            }, {once: true});
        }), canvasSelector);
        // The page has its listener before the hand moves.
        await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
        if (x + direction * 6 > box.x + box.width - 10 || x + direction * 6 < box.x + 10) direction = -direction;
        x += direction * (3 + (i % 3));
        await page.mouse.move(x, y);
        const step = await waiting;
        // The first few warm up the page and the bench.
        if (i >= 3) {
            painted.push(step.painted);
            share.push(step.share);
            hops.push(step.hops);
        }
    }
    await page.mouse.up();
    return {painted, share, hops};
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p90 = (values) => sorted(values)[Math.ceil(values.length * 0.9) - 1];

async function measure(browser, bench) {
    const page = await browser.newPage({viewport: {width: 1400, height: 1000}});
    await page.addInitScript(watchTimes);
    await page.goto(bench.url);
    await page.waitForFunction(() => document.body.dataset.busy === '0' &&
                                     document.querySelector('.picture-frame canvas')?.width > 0);
    const {width, height, png} = await page.evaluate(async () => {
        const canvas = document.querySelector('.picture-frame canvas');
        const bytes = new Uint8Array(await (await fetch('/api/picture?module=0')).arrayBuffer());
        let text = '';
        for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
        return {width: canvas.clientWidth, height: canvas.clientHeight, png: btoa(text)};
    });
    const heading = '.control[data-name="heading"] input[type=range]';
    await page.locator(heading).scrollIntoViewIfNeeded();
    const ofBench = await drag(page, heading, 'article[data-module="Vannick"] .picture-frame canvas');
    await page.close();

    const local = await browser.newPage({viewport: {width: 1400, height: 1000}});
    await local.setContent(floorPage(width, height, png));
    await local.evaluate(watchTimes);
    await local.waitForTimeout(100);
    const floor = await drag(local, '#slider', '#picture');
    await local.close();
    return {floor, bench: ofBench};
}

function busyProcesses(count) {
    return Array.from({length: count}, () => spawn('yes', [], {stdio: ['ignore', 'ignore', 'ignore']}));
}

const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--force-color-profile=srgb'],
});
const bench = await startBench();
const rows = [];
try {
    rows.push(['idle', await measure(browser, bench)]);
    const busy = busyProcesses(busyCount);
    try {
        rows.push([`${busyCount} busy processes`, await measure(browser, bench)]);
    } finally {
        for (const child of busy) child.kill('SIGKILL');
    }
} finally {
    bench.child.kill('SIGTERM');
    await browser.close();
}

const ms = (value) => value.toFixed(1).padStart(6);
console.log(`the bench's page in Chromium: the navigation display's heading dragged at 3x, ${steps} steps each ` +
            '(ms, pointer event to the task after the frame that painted its picture)');
console.log('                     floor median   p90 | bench median   p90 | bench share p90 (input -> decoded)');
for (const [what, {floor, bench: ofBench}] of rows)
    console.log(`${what.padEnd(20)} ${ms(median(floor.painted))} ${ms(p90(floor.painted))} |` +
                `       ${ms(median(ofBench.painted))} ${ms(p90(ofBench.painted))} |          ${ms(p90(ofBench.share))}`);

console.log('each hop, median / p90 (ms): pointer -> input -> sent -> picture came -> decoded -> painted ' +
            '(the floor sends nothing: its 3 ms wait is "decoded")');
for (const [what, measured] of rows)
    for (const page of ['floor', 'bench']) {
        const column = (i) => measured[page].hops.map((hop) => hop[i]);
        console.log(`${`${what}, ${page}`.padEnd(27)} ` +
                    [0, 1, 2, 3, 4].map((i) => `${ms(median(column(i)))} /${ms(p90(column(i)))}`).join(' |'));
    }
