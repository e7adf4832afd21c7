// gaugeview --serve in a real browser: Debian's Chromium, headless, driven
// by playwright-core. Each test starts its own bench on a free port and
// compares what the page shows with the pictures gaugeview itself writes.
//
// GAUGEVIEW names the program and GAUGE_MODULES every gauge module (files
// apart by the path delimiter), each known here by its file's name; the
// browser is GAUGE_CHROMIUM or the chromium on PATH; BENCH_SCREENSHOT, if
// set, receives a picture of the page.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {after, before, test} from 'node:test';

import {chromium} from 'playwright-core';

const gaugeview = required('GAUGEVIEW');
const modules = Object.fromEntries(required('GAUGE_MODULES').split(path.delimiter)
    .map((file) => [path.basename(file, path.extname(file)), file]));
// The same modules' .gau files, which the bench runs under Wine, when the
// Windows tree is built.
const gauModules = Object.fromEntries((process.env.GAUGE_GAU_MODULES || '').split(path.delimiter).filter(Boolean)
    .map((file) => [path.basename(file, path.extname(file)), file]));
// Every gauge module, the navigation display first: the cases that serve
// them all look at its knobs.
const everyModule = [modules.Vannick, ...Object.values(modules).filter((file) => file !== modules.Vannick)];
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-browser-'));

function required(name) {
    const value = process.env[name];
    if (!value) throw new Error(`set ${name}`);
    return value;
}

function findChromium() {
    if (process.env.GAUGE_CHROMIUM) return process.env.GAUGE_CHROMIUM;
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            const candidate = path.join(folder, name);
            try {
                fs.accessSync(candidate, fs.constants.X_OK);
                return candidate;
            } catch {
                // not here
            }
        }
    }
    throw new Error('no chromium on PATH: install Debian\'s chromium or set GAUGE_CHROMIUM to a Chromium');
}

let browser;

before(async () => {
    browser = await chromium.launch({
        executablePath: findChromium(),
        headless: true,
        // Nothing may reach out of this machine; colours stay as the PNG has them.
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--force-color-profile=srgb'],
    });
});

after(async () => {
    await browser?.close();
    fs.rmSync(scratch, {recursive: true, force: true});
});

// Starts a bench on a free port; resolves once it has printed its address.
function startBench(args) {
    return new Promise((resolve, reject) => {
        const port = args.includes('--port') ? [] : ['--port', '0'];
        // States kept go to a folder of the test's, not the user's.
        const env = {...process.env, XDG_STATE_HOME: path.join(scratch, 'state')};
        const child = spawn(gaugeview, [...args, '--serve', ...port], {stdio: ['ignore', 'pipe', 'pipe'], env});
        let errors = '';
        child.stderr.on('data', (chunk) => (errors += chunk));
        const timer = setTimeout(() => reject(new Error(`no address from gaugeview: ${errors}`)), 20000);
        child.on('exit', (code) => reject(new Error(`gaugeview ended (${code}): ${errors}`)));
        readline.createInterface({input: child.stdout}).once('line', (line) => {
            clearTimeout(timer);
            resolve({
                url: line.trim(),
                errors: () => errors,
                stop: () => new Promise((done) => {
                    child.removeAllListeners('exit');
                    if (child.exitCode !== null) return done(child.exitCode);
                    child.once('exit', (code) => done(code));
                    child.kill('SIGTERM');
                }),
            });
        });
    });
}

// A page on the bench, its script's failures turned into test failures. It
// shows the scale asked for (3x, as gaugeview's pictures here are drawn),
// or 'fit', the page's own default.
// `prepare` runs in the page before any of its own scripts.
async function openPage(bench, viewport = {width: 1400, height: 1000}, scale = '3×', prepare = null) {
    const page = await browser.newPage({viewport});
    if (prepare) await page.addInitScript(prepare);
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.goto(bench.url);
    await page.waitForSelector('article.gauge');
    await idle(page);
    if (scale !== 'fit') {
        await page.locator('#scale button', {hasText: scale}).click();
        await idle(page);
    }
    page.problems = problems;
    return page;
}

// Every change answered and every picture loaded.
async function idle(page) {
    await page.waitForFunction(() => document.body.dataset.busy === '0' &&
                                     [...document.images].every((image) => image.complete));
}

// gaugeview's own picture of a module, as the command line draws it.
function hostPicture(name, args) {
    const out = path.join(scratch, `${name}-${Math.random().toString(36).slice(2)}.png`);
    execFileSync(gaugeview, [modules[name], ...args, '-o', out]);
    return out;
}

// Compares the picture a module's card shows, as the browser enlarges it
// (each pixel a crisp square of the page's scale), with a PNG file that
// gaugeview wrote at that scale, pixel by pixel. The card draws on a
// canvas; a compared picture is an image.
async function compareShown(page, name, pngFile, which = '.picture-frame canvas') {
    return compareShownAt(card(page, name).locator(which), pngFile);
}

async function compareShownAt(picture, pngFile) {
    const data = fs.readFileSync(pngFile).toString('base64');
    return picture.evaluate(async (shown, data) => {
        if (getComputedStyle(shown).imageRendering !== 'pixelated') return 'the picture is not enlarged pixelated';
        const drawn = shown instanceof HTMLCanvasElement;
        const own = (image) => image instanceof HTMLCanvasElement ? {width: image.width, height: image.height}
                                                                   : {width: image.naturalWidth, height: image.naturalHeight};
        const onPage = drawn ? {width: shown.clientWidth, height: shown.clientHeight} : shown;
        const scale = onPage.width / own(shown).width;
        if (!Number.isInteger(scale) || onPage.height !== own(shown).height * scale)
            return `the picture is enlarged by ${scale}, not by a whole number`;
        const reference = new Image();
        reference.src = `data:image/png;base64,${data}`;
        await reference.decode();
        if (!drawn) await shown.decode();
        const pixelsOf = (image) => {
            const canvas = document.createElement('canvas');
            canvas.width = own(image).width;
            canvas.height = own(image).height;
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            return context.getImageData(0, 0, canvas.width, canvas.height);
        };
        const a = pixelsOf(shown);
        const b = pixelsOf(reference);
        if (a.width * scale !== b.width || a.height * scale !== b.height)
            return `the page shows ${a.width * scale}x${a.height * scale}, the host drew ${b.width}x${b.height}`;
        let differing = 0;
        for (let y = 0; y < b.height; ++y)
            for (let x = 0; x < b.width; ++x) {
                const i = (y * b.width + x) * 4;
                const j = (Math.floor(y / scale) * a.width + Math.floor(x / scale)) * 4;
                if (a.data[j] !== b.data[i] || a.data[j + 1] !== b.data[i + 1] || a.data[j + 2] !== b.data[i + 2])
                    ++differing;
            }
        return differing === 0 ? 'same' : `${differing} pixels differ`;
    }, data);
}

const control = (page, name) => page.locator(`.control[data-name="${name}"]`);
const card = (page, name) => page.locator(`article[data-module="${name}"]`);
const timeText = (page) => page.locator('#time').textContent();
const frameShown = async (page) => Number((await timeText(page)).match(/frame (\d+) of/)[1]);

async function typeValue(page, name, text) {
    const field = control(page, name).locator('input.number, input.text');
    await field.fill(text);
    await field.press('Enter');
    await idle(page);
}

// Where on the page a gauge point of a module's picture lies.
async function pagePoint(page, name, x, y) {
    const image = card(page, name).locator('.picture-frame canvas');
    await image.scrollIntoViewIfNeeded();
    const box = await image.boundingBox();
    const place = await image.evaluate((canvas) => ({
        x: Number(canvas.dataset.originX),
        y: Number(canvas.dataset.originY),
        unit: canvas.clientWidth / canvas.width,
    }));
    return {x: box.x + (x - place.x + 0.5) * place.unit, y: box.y + (y - place.y + 0.5) * place.unit};
}

async function clickGaugePoint(page, name, x, y) {
    const point = await pagePoint(page, name, x, y);
    await page.mouse.click(point.x, point.y);
    await idle(page);
}

// Where a gauge point of a module's picture shows on the page, if it can be
// seen there (within its card's scrolled box, above the dock, not covered).
async function shownAt(page, x, y) {
    const point = await pagePoint(page, 'Vannick', x, y);
    return page.evaluate(({x, y}) => {
        const canvas = document.querySelector('article[data-module="Vannick"] .picture-frame canvas');
        const pictures = canvas.closest('.pictures').getBoundingClientRect();
        const dock = document.querySelector('#dock').getBoundingClientRect().top;
        return x >= pictures.left && x < pictures.right && y >= pictures.top && y < Math.min(pictures.bottom, dock) &&
               document.elementFromPoint(x, y) === canvas ? {x, y} : null;
    }, point);
}

// Scrolls the navigation display's card to a gauge point, as a hand on its scroll bars would.
function scrollToKnob(page, x, y) {
    return card(page, 'Vannick').locator('.pictures').evaluate((box, {x, y}) => {
        const canvas = box.querySelector('canvas');
        const unit = canvas.clientWidth / canvas.width;
        box.scrollTo({left: (x - Number(canvas.dataset.originX)) * unit - box.clientWidth / 2,
                      top: (y - Number(canvas.dataset.originY)) * unit - box.clientHeight / 2});
    }, {x, y});
}

// The requests a page makes from now on, by address.
function requestsOf(page) {
    const made = [];
    page.on('request', (request) => made.push(request.url()));
    return made;
}

// Resolves with the time (on the system's clock, in ms) of the first frame
// painted after `shown` holds for a module's picture; to be started before
// the change that leads there. A message posted from a frame's animation
// callback is taken after that frame's paint.
function paintedWhen(page, name, shown, argument) {
    return page.evaluate(async ({name, shown, argument}) => {
        const holds = new Function('image', 'argument', `return (${shown})(image, argument);`);
        const image = document.querySelector(`article[data-module="${name}"] .picture-frame canvas`);
        return new Promise((resolve) => {
            const look = () => {
                if (!holds(image, argument)) return requestAnimationFrame(look);
                const channel = new MessageChannel();
                channel.port1.onmessage = () => resolve(performance.timeOrigin + performance.now());
                channel.port2.postMessage(null);
            };
            requestAnimationFrame(look);
        });
    }, {name, shown: shown.toString(), argument});
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.ceil(values.length * share) - 1];

test('a value moved on the page redraws the gauges as the host draws them', async () => {
    const broken = path.join(scratch, 'Broken.so');
    fs.writeFileSync(broken, 'not a module');
    const bench = await startBench([...everyModule, broken]);
    try {
        const page = await openPage(bench);
        assert.equal(await page.evaluate(() => typeof ImageDecoder), 'function');
        assert.equal(await compareShown(page, 'Vannick', hostPicture('Vannick', ['--scale', '3'])), 'same');

        await control(page, 'heading').locator('input[type=range]').fill('90');
        await idle(page);
        assert.equal(await control(page, 'heading').locator('input.number').inputValue(), '90');
        const turned = hostPicture('Vannick', ['--set', 'heading=90', '--scale', '3']);
        assert.equal(await compareShown(page, 'Vannick', turned), 'same');
        assert.notEqual(await compareShown(page, 'Vannick', hostPicture('Vannick', ['--scale', '3'])), 'same',
                        'the heading changed nothing on the screen');

        // A page with no image decoder (one that is not a secure context)
        // decodes through a blob and shows the same.
        const plain = await openPage(bench, undefined, '3×', () => delete window.ImageDecoder);
        assert.equal(await plain.evaluate(() => typeof ImageDecoder), 'undefined');
        await control(plain, 'heading').locator('input[type=range]').fill('180');
        await idle(plain);
        assert.equal(await compareShown(plain, 'Vannick',
                                        hostPicture('Vannick', ['--set', 'heading=180', '--scale', '3'])),
                     'same');
        assert.deepEqual(plain.problems, []);
        await plain.close();

        await typeValue(page, 'vertical_speed', '2601');
        assert.equal(await compareShown(page, 'Pelmar',
                                        hostPicture('Pelmar', ['--set', 'vertical_speed=2601', '--scale', '3'])),
                     'same');

        // Any number can be typed: the gauge gets it, the bench goes on.
        await typeValue(page, 'heading', 'nan');
        assert.equal(await control(page, 'heading').locator('input.number').inputValue(), 'nan');
        await typeValue(page, 'heading', 'fast');
        assert.match(await control(page, 'heading').locator('.problem').textContent(), /is not a number/);
        await typeValue(page, 'heading', '-inf');
        assert.equal(await control(page, 'heading').locator('.problem').isHidden(), true);

        // A text, then no text at all.
        await control(page, 'vor1_ident').locator('input.text').fill('KLO');
        await idle(page);
        assert.match(await page.locator('#line').textContent(), /vor1_ident=KLO/);
        await control(page, 'vor1_ident').locator('input[type=checkbox]').check();
        await idle(page);
        assert.match(await page.locator('#line').textContent(), /vor1_ident \(no text\)/);

        // The module that cannot load says why; the others went on.
        assert.match(await card(page, 'Broken').locator('.error').textContent(), /not a loadable module/);
        assert.equal(await card(page, 'Vannick').evaluate((node) => node.classList.contains('failed')), false);
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('a click on the mode knob switches the navigation display to rose mode', async () => {
    const bench = await startBench([modules.Vannick]);
    try {
        const page = await openPage(bench);
        await page.locator('#outside').check();
        await idle(page);
        const image = card(page, 'Vannick').locator('.picture-frame canvas');
        assert.equal(await image.evaluate((canvas) => canvas.dataset.originY < 0), true, 'the outside view shows the knobs');

        // The pointer shows that the knob is a mouse area.
        const knob = await pagePoint(page, 'Vannick', 207, -84);
        await page.mouse.move(knob.x, knob.y);
        assert.equal(await card(page, 'Vannick').locator('.picture-frame').evaluate(
            (frame) => frame.classList.contains('over-area') && getComputedStyle(frame.querySelector('canvas')).cursor),
                     'pointer');
        assert.match(await card(page, 'Vannick').locator('.pointer').textContent(), /gauge point 207,-84 · mouse area/);

        await clickGaugePoint(page, 'Vannick', 207, -84);
        assert.match(await page.locator('#status').textContent(), /ran the mouse area's callback/);
        const rows = page.locator('#elements tbody tr');
        // Rose mode: the arc overlay shows nothing, the mode knob its picture.
        assert.equal(await rows.nth(1).locator('td').nth(4).textContent(), 'none');
        assert.equal(await rows.nth(55).locator('td').nth(4).textContent(), '20496');
        const rose = hostPicture('Vannick', ['--outside', '--click', '207,-84', '--scale', '3']);
        assert.equal(await compareShown(page, 'Vannick', rose), 'same');

        // The inspector outlines the element chosen in its table.
        await rows.nth(56).click();
        assert.equal(await card(page, 'Vannick').locator('.outline.chosen').isVisible(), true);
        assert.match(await page.locator('#pointed').textContent(), /chosen: Vannick #57 needle showing 20512 at 92,99/);

        // A click where no mouse area lies reaches none.
        await clickGaugePoint(page, 'Vannick', 10, 10);
        assert.match(await page.locator('#status').textContent(), /no mouse area at 10,10/);
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('the flight plays, steps and scrubs, and the values follow it', async () => {
    const bench = await startBench([modules.Vannick]);
    try {
        const page = await openPage(bench);
        await page.locator('#load-builtin').click();
        await idle(page);
        assert.match(await timeText(page), /^0:00\.0 of 4:00\.0 · frame 0 of 2400/);
        assert.equal(await control(page, 'heading').locator('input.number').inputValue(), '270');

        await page.locator('#step-on').click();
        await idle(page);
        assert.equal(await frameShown(page), 1);
        // The flight's keys, with no control in focus.
        await page.locator('h1').click();
        await page.locator('body').press('.');
        await idle(page);
        assert.equal(await frameShown(page), 2);
        await page.locator('body').press(',');
        await idle(page);
        assert.equal(await frameShown(page), 1);

        await page.locator('#play').click();
        await page.waitForFunction(() => Number(document.querySelector('#time').textContent.match(/frame (\d+)/)[1]) >= 8);
        await page.locator('#play').click();
        await idle(page);
        const paused = await frameShown(page);
        await page.waitForTimeout(400);
        assert.equal(await frameShown(page), paused, 'the flight went on after the pause');

        // Scrubbing far ahead: the heading is the flight's, the slider follows.
        await page.locator('#timeline').fill('1300');
        await idle(page);
        assert.equal(await frameShown(page), 1300);
        assert.match(await timeText(page), /^2:10\.0/);
        assert.notEqual(await control(page, 'heading').locator('input.number').inputValue(), '270');

        // A scenario file chosen on the page plays as --scenario plays it, forward and back.
        const file = path.join(scratch, 'knob.scenario');
        fs.writeFileSync(file, 'fps 10\n0 heading=0 vor1_flag:=1\n1 gauge=Vannick click=207,-84\n' +
                               '2 heading=90 key=turned\n3 heading=180\n');
        await page.locator('#scenario-file').setInputFiles(file);
        await idle(page);
        assert.match(await timeText(page), /frame 0 of 30 · 10 fps · knob\.scenario/);
        await page.locator('#key-frames button', {hasText: 'turned'}).click();
        await idle(page);
        assert.equal(await frameShown(page), 20);
        const gif = path.join(scratch, 'Vannick.gif');
        execFileSync(gaugeview, [modules.Vannick, '--scenario', file, '--scale', '3', '--no-progress', '-o', gif]);
        const keyFrame = path.join(scratch, 'Vannick-turned.png');
        assert.equal(await compareShown(page, 'Vannick', keyFrame), 'same');
        await page.locator('#to-start').click();
        await idle(page);
        assert.notEqual(await compareShown(page, 'Vannick', keyFrame), 'same');
        await page.locator('#timeline').fill('20');
        await idle(page);
        assert.equal(await compareShown(page, 'Vannick', keyFrame), 'same');
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('a scenario with an error shows the error and its line', async () => {
    const bench = await startBench([modules.Pelmar]);
    try {
        const page = await openPage(bench);
        await page.locator('#scenario-editor summary').click();
        await page.locator('#scenario-text').fill('0 vertical_speed=0\n5 vertical_speed=fast\n');
        await page.locator('#load-text').click();
        await idle(page);
        const error = page.locator('#scenario-error');
        assert.equal(await error.isVisible(), true);
        assert.match(await error.textContent(), /scenario text:2: vertical_speed \(token 65\): "fast" is not a number/);
        // The line is chosen in the text.
        const chosen = await page.locator('#scenario-text').evaluate(
            (text) => text.value.slice(text.selectionStart, text.selectionEnd));
        assert.equal(chosen, '5 vertical_speed=fast');
        assert.equal(await page.locator('#transport').isHidden(), true);
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('a request with a foreign Host header is refused', async () => {
    const bench = await startBench([modules.Pelmar]);
    const get = (host) => new Promise((resolve, reject) => {
        const url = new URL('/api/state', bench.url);
        http.get({host: url.hostname, port: url.port, path: url.pathname, headers: {Host: host}}, (response) => {
            let body = '';
            response.on('data', (chunk) => (body += chunk));
            response.on('end', () => resolve({status: response.statusCode, body}));
        }).on('error', reject);
    });
    try {
        const foreign = await get('attacker.example');
        assert.equal(foreign.status, 403);
        assert.match(JSON.parse(foreign.body).error, /answers only at http:\/\/127\.0\.0\.1:\d+\//);
        const rebound = await get(`attacker.example:${new URL(bench.url).port}`);
        assert.equal(rebound.status, 403);
        const own = await get(new URL(bench.url).host);
        assert.equal(own.status, 200);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('a module file rebuilt while the bench serves it shows on the page without a click', async () => {
    const served = path.join(scratch, 'Rebuilt.so');
    fs.copyFileSync(modules.Pelmar, served);
    const bench = await startBench([served]);
    try {
        const page = await openPage(bench);
        const requests = requestsOf(page);
        assert.match(await card(page, 'Rebuilt').locator('.hint').textContent(), /gauge Lissend/);
        const widthIs = (canvas, width) => canvas.width === width;
        const painted = paintedWhen(page, 'Rebuilt', widthIs, 189);
        fs.copyFileSync(modules.Ostrel, served);  // as a build writes it, in place
        await painted;
        await idle(page);
        assert.match(await card(page, 'Rebuilt').locator('.hint').textContent(), /gauge Ostrel/);
        // The vertical speed scale's value has no reader any more: its row has gone.
        assert.equal(await control(page, 'vertical_speed').count(), 0);
        assert.match(await card(page, 'Rebuilt').locator('.note').textContent(), /reloaded at .*: the file changed/);
        assert.equal(await compareShown(page, 'Rebuilt', hostPicture('Ostrel', ['--scale', '3'])), 'same');

        // From the file's last write to the picture painted, over several
        // rebuilds, the bench's quarter second of quiet included.
        const spans = [];
        for (let i = 0; i < 6; ++i) {
            const [file, width] = i % 2 === 0 ? [modules.Pelmar, 11] : [modules.Ostrel, 189];
            const shown = paintedWhen(page, 'Rebuilt', widthIs, width);
            fs.copyFileSync(file, served);
            const written = performance.timeOrigin + performance.now();
            spans.push(await shown - written);
            await idle(page);
        }
        console.log(`a rebuilt module's picture painted after the file's last write: median ${median(spans).toFixed(0)} ms, ` +
                    `slowest ${Math.max(...spans).toFixed(0)} ms over ${spans.length} rebuilds`);
        assert.deepEqual(requests, [], 'the page asked for what the bench sends by itself');
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('two pages follow one bench, and a page says when the bench stops and carries on when it is back',
     async () => {
    let bench = await startBench([modules.Pelmar]);
    const port = new URL(bench.url).port;
    try {
        const one = await openPage(bench);
        const other = await openPage(bench);
        const asked = requestsOf(other);
        await typeValue(one, 'vertical_speed', '2601');
        await other.waitForFunction(
            () => document.querySelector('.control[data-name="vertical_speed"] input.number').value === '2601',
            null, {timeout: 1500});
        await idle(other);
        assert.equal(await compareShown(other, 'Pelmar', hostPicture('Pelmar', ['--set', 'vertical_speed=2601', '--scale', '3'])),
                     'same');
        assert.equal(await other.locator('#connection').textContent(), 'connected');

        // A value set in one page to its picture painted in the other.
        const serialAbove = (canvas, serial) => Number(canvas.dataset.serial) > serial;
        const spans = [];
        for (let i = 0; i < 15; ++i) {
            const serial = await card(other, 'Pelmar').locator('.picture-frame canvas')
                .evaluate((canvas) => Number(canvas.dataset.serial));
            const painted = paintedWhen(other, 'Pelmar', serialAbove, serial);
            const sent = await one.evaluate((value) => {
                const field = document.querySelector('.control[data-name="vertical_speed"] input.number');
                field.value = value;
                const at = performance.timeOrigin + performance.now();
                field.dispatchEvent(new Event('change'));
                return at;
            }, String(-3000 + i * 400));
            spans.push(await painted - sent);
            await idle(one);
            await idle(other);
        }
        console.log(`a value set in one page painted in another: median ${median(spans).toFixed(1)} ms, ` +
                    `slowest ${Math.max(...spans).toFixed(1)} ms over ${spans.length} changes`);
        // The other page asked for nothing: the bench sent it all.
        assert.deepEqual(asked, []);

        assert.equal(await bench.stop(), 0);
        const stopped = Date.now();
        await other.waitForFunction(() => document.querySelector('#connection').classList.contains('lost'), null,
                                    {timeout: 2500});
        assert.ok(Date.now() - stopped < 2500);
        assert.match(await other.locator('#connection').textContent(), /the bench does not answer/);
        assert.equal(await other.locator('article[data-module="Pelmar"] .picture-frame canvas').isVisible(), true,
                     'the picture stays');

        bench = await startBench([modules.Pelmar, '--port', port]);
        await other.waitForFunction(() => document.querySelector('#connection').classList.contains('connected'),
                                    null, {timeout: 3000});
        // The new bench starts afresh: the page shows its values.
        await other.waitForFunction(
            () => document.querySelector('.control[data-name="vertical_speed"] input.number').value === '0', null,
            {timeout: 1500});
        assert.deepEqual(one.problems, []);
        assert.deepEqual(other.problems, []);
    } finally {
        await bench.stop();
    }
});

test('a value goes back to its start value, and every value at once', async () => {
    const bench = await startBench([modules.Vannick, '--set', 'heading=62']);
    try {
        const page = await openPage(bench);
        const start = hostPicture('Vannick', ['--set', 'heading=62', '--scale', '3']);
        await typeValue(page, 'heading', '90');
        await typeValue(page, 'wind_heading', '234');
        await control(page, 'heading').locator('button.reset').click();
        await idle(page);
        assert.equal(await control(page, 'heading').locator('input.number').inputValue(), '62');
        await page.locator('#reset-all').click();
        await idle(page);
        assert.equal(await control(page, 'wind_heading').locator('input.number').inputValue(), '0');
        assert.equal(await control(page, 'wind_heading').locator('button.reset').isDisabled(), true);
        assert.equal(await compareShown(page, 'Vannick', start), 'same');
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('the inspector names the module, shows texts as texts and filters its rows', async () => {
    const bench = await startBench([modules.Vannick, modules.Pelmar, '--set', 'vor1_flag=1', '--set', 'course=5']);
    try {
        const page = await openPage(bench);
        assert.match(await page.locator('#elements-of').textContent(), /The elements of Vannick/);
        // The course readout: its text with the degree sign, its result as that text.
        const course = page.locator('#elements tbody tr').nth(51);
        assert.equal(await course.locator('td').nth(7).textContent(), '005°');
        assert.equal(await course.locator('td').nth(5).textContent(), '“005°” (4 characters)');
        assert.equal(await course.locator('td').nth(5).getAttribute('title'), 'returned “005°”');

        await course.hover();
        assert.equal(await page.locator('#elements tbody tr.hovered').count(), 1);
        assert.match(await page.locator('#pointed').textContent(), /under the pointer: Vannick /);
        await page.mouse.move(0, 0);
        assert.equal(await page.locator('#elements tbody tr.hovered').count(), 0);
        assert.equal(await page.locator('#pointed').textContent(), '');

        await page.locator('#element-filter').fill('string');
        const kinds = await page.locator('#elements tbody tr:not([hidden]) td:nth-child(3)').allTextContents();
        assert.ok(kinds.length > 0 && kinds.every((kind) => kind === 'string'), kinds.join(','));
        // Texts and the other cells are found too.
        await page.locator('#element-filter').fill('°');
        const texts = await page.locator('#elements tbody tr:not([hidden]) td:nth-child(8)').allTextContents();
        assert.ok(texts.length > 0 && texts.every((text) => text.includes('°')), texts.join(','));
        assert.ok(texts.includes('005°'), texts.join(','));
        await page.locator('#element-filter').fill('yes');
        const hidden = await page.locator('#elements tbody tr:not([hidden]) td:nth-child(7)').allTextContents();
        assert.ok(hidden.length > 0 && hidden.every((cell) => cell === 'yes'), hidden.join(','));
        await page.locator('#element-filter').fill('');

        await page.locator('#inspected').selectOption({label: 'Pelmar'});
        assert.match(await page.locator('#elements-of').textContent(), /The elements of Pelmar/);
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('small things: a broken module tried again, a rejected scenario, the arrow step, the tab stops', async () => {
    const broken = path.join(scratch, 'StillBroken.so');
    fs.writeFileSync(broken, 'not a module');
    const bench = await startBench([modules.Vannick, broken]);
    try {
        const page = await openPage(bench);
        await card(page, 'StillBroken').locator('header button').click();
        await idle(page);
        assert.match(await page.locator('#status').textContent(), /StillBroken still does not load: /);

        await page.locator('#scenario-editor summary').click();
        await page.locator('#scenario-text').fill('0 heading=fast\n');
        await page.locator('#load-text').click();
        await idle(page);
        assert.match(await page.locator('#status').textContent(), /the text was not loaded/);

        // A reload of the page keeps the scenario text and the scale.
        await page.locator('#scale button', {hasText: '2×'}).click();
        await page.reload();
        await page.waitForSelector('article.gauge');
        await idle(page);
        assert.equal(await page.locator('#scenario-text').inputValue(), '0 heading=fast\n');
        assert.equal(await page.locator('#scale button[aria-pressed=true]').textContent(), '2×');

        // The heading steps by a degree, ten with Shift.
        await typeValue(page, 'heading', '90');
        const field = control(page, 'heading').locator('input.number');
        await field.press('ArrowUp');
        await idle(page);
        assert.equal(await field.inputValue(), '91');
        await field.press('Shift+ArrowDown');
        await idle(page);
        assert.equal(await field.inputValue(), '81');

        // The inspector's rows are one tab stop; a skip link leads past the gauges.
        const stops = await page.evaluate(() => [...document.querySelectorAll('#elements tbody tr')]
            .filter((row) => row.tabIndex === 0).length);
        assert.equal(stops, 1);
        const order = await page.evaluate(() => {
            const focusable = [...document.querySelectorAll('a[href], button, input, select, textarea, tr')]
                .filter((node) => node.tabIndex >= 0 && !node.disabled && !node.closest('[hidden]'));
            return {first: focusable[0].textContent,
                    beforeCopy: focusable.indexOf(document.querySelector('#copy-line'))};
        });
        assert.equal(order.first, 'Skip to the flight');
        assert.ok(order.beforeCopy < 80, `${order.beforeCopy} tab stops before Copy`);
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('at 1280 x 720 the gauge, the transport and the feedback are in view together; at 8x nothing overlaps; ' +
     '"fit" fits the whole gauge, with the outside view too', async () => {
    const bench = await startBench([...everyModule]);
    try {
        const page = await openPage(bench, {width: 1280, height: 720}, 'fit');
        const header = async () => (await page.locator('body > header').boundingBox()).height;
        const oneLine = await header();
        // Loading the flight scrolls nothing out of view: the page stays where it was.
        await page.evaluate(() => document.querySelector('#load-builtin').click());
        await idle(page);
        assert.equal(await page.evaluate(() => window.scrollY), 0);
        await page.locator('#key-frames button', {hasText: 'rose_magenta'}).click();
        await idle(page);
        const inView = async (selector) => {
            const box = await page.locator(selector).first().boundingBox();
            const dock = await page.locator('#dock').boundingBox();
            // Above the dock, unless it is in the dock.
            const bottom = (await page.locator(selector).first().evaluate((node) => Boolean(node.closest('#dock'))))
                ? 720 : dock.y;
            return box && box.y >= 0 && box.x >= 0 && box.y + box.height <= bottom && box.x + box.width <= 1280;
        };
        assert.equal(await inView('article[data-module="Vannick"] .picture-frame canvas'), true, 'the first gauge');
        assert.equal(await inView('#transport'), true, 'the transport');
        assert.equal(await inView('#status'), true, 'the feedback');
        // A click's result on the gauge's own card too.
        await card(page, 'Vannick').locator('.areas button').first().click();
        await idle(page);
        assert.match(await card(page, 'Vannick').locator('.note').textContent(), /ran the mouse area's callback/);

        for (const outside of [false, true]) {
            if (outside) await page.locator('#outside').check();
            await page.locator('#scale button', {hasText: '8×'}).click();
            await idle(page);
            const layout = await page.evaluate(() => {
                const cardBox = document.querySelector('article.gauge').getBoundingClientRect();
                const values = document.querySelector('#values').getBoundingClientRect();
                return {cardRight: cardBox.right, valuesLeft: values.left, width: document.documentElement.scrollWidth};
            });
            assert.ok(layout.cardRight <= layout.valuesLeft, `the card reaches ${layout.cardRight}, the values begin at ${layout.valuesLeft}`);
            assert.ok(layout.width <= 1280, `the page is ${layout.width} px wide`);
            // The picture scrolls within a frame that fits above the dock, its scroll bars in view with it.
            const pictures = await page.locator('article[data-module="Vannick"] .pictures').boundingBox();
            assert.ok(pictures.height <= (await page.locator('#dock').boundingBox()).y,
                      `the picture's frame is ${pictures.height} px high`);
        }

        // From 8x with the outside view to "fit": the whole gauge, the dock and the status in view.
        await page.locator('#scale button', {hasText: 'fit'}).click();
        await idle(page);
        await page.evaluate(() => window.scrollTo(0, 0));
        assert.equal(await inView('article[data-module="Vannick"] .picture-frame canvas'), true,
                     'the whole gauge at "fit"');
        assert.equal(await inView('#dock'), true, 'the dock');
        assert.equal(await inView('#status'), true, 'the status');
        const fitted = await card(page, 'Vannick').locator('.picture-frame canvas')
            .evaluate((canvas) => canvas.clientWidth / canvas.width);
        assert.ok(Number.isInteger(fitted) && fitted >= 1, `"fit" shows the picture at ${fitted}`);
        // One scale more and it would not fit: "fit" is the largest that does.
        const larger = await page.evaluate((scale) => {
            const canvas = document.querySelector('article[data-module="Vannick"] .picture-frame canvas');
            const dock = document.querySelector('#dock').getBoundingClientRect().top;
            const top = canvas.getBoundingClientRect().top;
            const next = scale + 1;
            // A few pixels spare for the frame's scroll bars; the card's padding and border beside it.
            return next <= 8 && canvas.height * next <= dock - top - 4 &&
                   canvas.width * next <= document.querySelector('#panel').clientWidth - 24;
        }, fitted);
        assert.equal(Boolean(larger), false, `a scale larger than ${fitted} would fit too`);

        // The bench stops: the connection's state is in the dock, and the header stays one line.
        await bench.stop();
        await page.waitForFunction(() => document.querySelector('#connection').classList.contains('lost'));
        assert.equal(await page.locator('#dock #connection').isVisible(), true);
        assert.equal(await header(), oneLine, 'the header wrapped');
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('a bench started again at the address gets the page\'s values and clicks back on the button', async () => {
    let bench = await startBench([modules.Vannick]);
    const port = new URL(bench.url).port;
    try {
        const page = await openPage(bench);
        await typeValue(page, 'heading', '45');
        await card(page, 'Vannick').locator('.areas button').first().click();
        await idle(page);
        const before = hostPicture('Vannick', ['--set', 'heading=45', '--click', '207,-84', '--scale', '3']);
        assert.equal(await compareShown(page, 'Vannick', before), 'same');

        assert.equal(await bench.stop(), 0);
        await page.waitForFunction(() => document.querySelector('#connection').classList.contains('lost'));
        // A value typed while the bench is away is refused, and says so under its field.
        await typeValue(page, 'wind_heading', '120');
        assert.match(await control(page, 'wind_heading').locator('.problem').textContent(), /does not answer/);

        bench = await startBench([modules.Vannick, '--port', port]);
        await page.waitForFunction(() => document.querySelector('#connection').classList.contains('connected'),
                                   null, {timeout: 3000});
        await idle(page);
        // The fresh bench's own values, nothing stale, and the offer to set the page's again.
        assert.equal(await control(page, 'heading').locator('input.number').inputValue(), '0');
        assert.equal(await control(page, 'wind_heading').locator('.problem').isHidden(), true);
        // The field still in focus shows the fresh bench's value, not the one it never applied.
        const windField = control(page, 'wind_heading').locator('input.number');
        assert.equal(await windField.evaluate((field) => document.activeElement === field), true);
        assert.equal(await windField.inputValue(), '0');
        assert.equal(await page.locator('#fresh-bench').isVisible(), true);
        await page.locator('#set-again').click();
        await idle(page);
        assert.equal(await control(page, 'heading').locator('input.number').inputValue(), '45');
        assert.equal(await compareShown(page, 'Vannick', before), 'same');
        assert.equal(await page.locator('#fresh-bench').isHidden(), true);
        assert.match(await page.locator('#status').textContent(), /set again/);
        assert.deepEqual(page.problems, []);
    } finally {
        await bench.stop();
    }
});

test('two pages, one flight: the bench plays it, each page shows its frame and Play or Pause', async () => {
    const bench = await startBench([modules.Vannick]);
    try {
        const one = await openPage(bench);
        const other = await openPage(bench);
        await one.locator('#load-builtin').click();
        await idle(one);
        await other.waitForSelector('#transport:not([hidden])');
        await other.locator('#play').click();
        // Both pages show the one flight playing, whichever page started it.
        for (const page of [one, other]) {
            await page.waitForFunction(() => document.querySelector('#play').textContent === '⏸ Pause');
            await page.waitForFunction(() => Number(document.querySelector('#time').textContent.match(/frame (\d+)/)[1]) >= 5);
        }
        // Play on the first page is Pause there: one flight, paused for both.
        assert.equal(await one.locator('#play').textContent(), '⏸ Pause');
        await one.locator('#play').click();
        for (const page of [one, other])
            await page.waitForFunction(() => document.querySelector('#play').textContent === '▶ Play');
        await idle(one);
        await idle(other);
        await one.waitForTimeout(300);
        const frames = [await frameShown(one), await frameShown(other)];
        assert.equal(frames[0], frames[1], 'the pages show different frames');
        await one.waitForTimeout(300);
        assert.equal(await frameShown(other), frames[1], 'the flight went on after the pause');
        assert.deepEqual(one.problems, []);
        assert.deepEqual(other.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('keyboard: the flight\'s keys act with no control in focus, a focused control keeps Space and Enter; ' +
     'each button names its module', async () => {
    const bench = await startBench([...everyModule]);
    try {
        const page = await openPage(bench);
        await page.locator('#load-builtin').focus();
        await page.keyboard.press('Enter');
        await idle(page);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'load-builtin');
        assert.match(await timeText(page), /built-in flight/);

        // Space on a focused checkbox ticks it, on a focused button presses it: neither plays.
        await page.locator('#outside').focus();
        await page.keyboard.press(' ');
        await idle(page);
        assert.equal(await page.locator('#outside').isChecked(), true);
        assert.equal(await card(page, 'Vannick').locator('.picture-frame canvas')
            .evaluate((canvas) => canvas.dataset.originY < 0), true, 'the outside view is not shown');
        await typeValue(page, 'heading', '33');
        await page.locator('#reset-all').focus();
        await page.keyboard.press(' ');
        await idle(page);
        assert.match(await page.locator('#status').textContent(), /every value back to its start/);
        await page.locator('#reset-all').press('Enter');
        await idle(page);
        await page.waitForTimeout(300);
        assert.equal(await page.locator('#play').textContent(), '▶ Play', 'a key on a control played the flight');
        assert.equal(await frameShown(page), 0);

        // With the focus on no control, Space plays and pauses, '.' steps, Home goes to the start.
        await page.locator('h1').click();
        assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
        await page.keyboard.press(' ');
        await page.waitForFunction(() => document.querySelector('#play').textContent === '⏸ Pause');
        await page.waitForFunction(() => Number(document.querySelector('#time').textContent.match(/frame (\d+)/)[1]) >= 3);
        await page.keyboard.press(' ');
        await page.waitForFunction(() => document.querySelector('#play').textContent === '▶ Play');
        await page.keyboard.press('.');
        await idle(page);
        assert.ok(await frameShown(page) > 0);
        await page.keyboard.press('Home');
        await idle(page);
        assert.equal(await frameShown(page), 0);
        // In a text field the keys are the field's.
        const field = control(page, 'heading').locator('input.number');
        await field.fill('12');
        await field.press('.');
        await idle(page);
        assert.equal(await frameShown(page), 0);
        assert.equal(await field.inputValue(), '12.');

        // From the top of the page, Play is a few Tab stops away.
        const stops = await page.evaluate(() => [...document.querySelectorAll('a[href], button, input, select, textarea, tr')]
            .filter((node) => node.tabIndex >= 0 && !node.disabled && !node.closest('[hidden]'))
            .indexOf(document.querySelector('#play')));
        assert.ok(stops >= 0 && stops < 8, `Play is ${stops + 1} Tab stops away`);

        const names = await page.locator('article.gauge').evaluateAll((cards) => cards.flatMap((node) =>
            [...node.querySelectorAll('button, a.button')].map((button) => button.getAttribute('aria-label') ||
                                                                          button.textContent)));
        assert.equal(new Set(names).size, names.length, `buttons share names: ${names.join(', ')}`);
        assert.ok(names.includes('Save PNG of Pelmar') && names.includes('Restart Ostrel'), names.join(', '));
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('compare: A kept, beside now and as a difference with its count, then back to A in one step', async () => {
    const bench = await startBench([modules.Vannick]);
    try {
        const page = await openPage(bench);
        await typeValue(page, 'heading', '45');
        await page.locator('#keep-name').fill('A');
        await page.locator('#keep').click();
        await idle(page);
        const kept = page.locator('#kept-states li[data-name="A"]');
        assert.match(decodeURIComponent(await kept.locator('a').getAttribute('href')), /heading=45/);

        await typeValue(page, 'heading', '90');
        const a = hostPicture('Vannick', ['--set', 'heading=45', '--scale', '3']);
        await kept.locator('button', {hasText: 'Beside now'}).click();
        await idle(page);
        await page.waitForSelector('article[data-module="Vannick"] .compared img');
        assert.equal(await compareShown(page, 'Vannick', a, '.compared img'), 'same');
        assert.match(await card(page, 'Vannick').locator('.compared figcaption').textContent(), /A, as kept/);

        await kept.locator('button', {hasText: 'Difference'}).click();
        await page.waitForFunction(() => /pixels? differ/.test(
            document.querySelector('article[data-module="Vannick"] .compared figcaption')?.textContent || ''));
        const caption = await card(page, 'Vannick').locator('.compared figcaption').textContent();
        const count = Number(caption.match(/A against now: (\d+) pixels? differs?/)[1]);
        assert.ok(count > 100, caption);
        // The count is the bench's, of the pixels that differ.
        const header = await page.evaluate(async () => (await fetch('/api/difference?module=0&name=A'))
            .headers.get('X-Differing-Pixels'));
        assert.equal(String(count), header);

        await kept.locator('button', {hasText: 'Back to A'}).click();
        await idle(page);
        assert.equal(await control(page, 'heading').locator('input.number').inputValue(), '45');
        assert.equal(await compareShown(page, 'Vannick', a), 'same');
        await page.waitForFunction(() => /A against now: 0 pixels differ/.test(
            document.querySelector('article[data-module="Vannick"] .compared figcaption').textContent));
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('at 1280 x 720 with the outside view at 3x every knob is scrolled to and clicked; cards fit their pictures, ' +
     'Compare is beside them and the key frames wrap', async () => {
    const bench = await startBench([...everyModule, '--outside']);
    try {
        const page = await openPage(bench, {width: 1280, height: 720});
        await page.evaluate(() => document.querySelector('#load-builtin').click());
        await idle(page);
        await page.evaluate(() => window.scrollTo(0, 0));
        const layout = await page.evaluate(() => {
            const box = (node) => node.getBoundingClientRect();
            const cards = [...document.querySelectorAll('article.gauge')];
            const pelmar = document.querySelector('article[data-module="Pelmar"]');
            return {
                cardsRight: Math.max(...cards.map((card) => box(card).right)),
                cardsTop: Math.min(...cards.map((card) => box(card).top)),
                compare: box(document.querySelector('#compare')).toJSON(),
                dockTop: box(document.querySelector('#dock')).top,
                pelmarCard: box(pelmar).width,
                pelmarPicture: box(pelmar.querySelector('.picture-frame canvas')).width,
                keys: [...document.querySelectorAll('#key-frames button')].map((button) => box(button).right),
                keysFrame: document.querySelector('#key-frames').scrollWidth,
            };
        });
        assert.ok(layout.pelmarCard - layout.pelmarPicture < 100,
                  `the vertical speed scale's card is ${layout.pelmarCard} px wide for its ${layout.pelmarPicture} px picture`);
        assert.ok(layout.compare.left >= layout.cardsRight && layout.compare.top < layout.dockTop &&
                  layout.compare.top <= layout.cardsTop + 20, `Compare lies at ${JSON.stringify(layout.compare)}`);
        assert.ok(layout.keys.length > 10 && Math.max(...layout.keys) <= 1280 && layout.keysFrame <= 1280,
                  `key frames reach ${Math.max(...layout.keys)} px`);

        // The navigation display is wider and taller than its column: its card scrolls to every knob.
        const state = await page.evaluate(async () => (await fetch('/api/state')).json());
        const areas = state.modules[0].mouseAreas.filter((area) => area.active);
        assert.ok(areas.length >= 2);
        const centre = (area) => [Math.floor((area.box[0] + area.box[2]) / 2), Math.floor((area.box[1] + area.box[3]) / 2)];
        const everyKnobShown = async (page, where) => {
            assert.ok((await card(page, 'Vannick').locator('.pictures').evaluate((box) => box.scrollWidth > box.clientWidth)),
                      `${where}: the picture fits, nothing to scroll`);
            for (const area of areas) {
                const [x, y] = centre(area);
                await scrollToKnob(page, x, y);
                assert.notEqual(await shownAt(page, x, y), null, `${where}: the knob at ${x},${y} cannot be seen`);
            }
        };
        const before = await page.evaluate(() => window.scrollY);
        await everyKnobShown(page, '1280 px, 3x');
        await page.evaluate((y) => window.scrollTo(0, y), before);
        const right = areas.reduce((most, area) => (area.box[2] > most.box[2] ? area : most));
        const [x, y] = centre(right);
        await scrollToKnob(page, x, y);
        const point = await shownAt(page, x, y);
        const serial = await card(page, 'Vannick').locator('.picture-frame canvas').evaluate((c) => Number(c.dataset.serial));
        await page.mouse.click(point.x, point.y);
        await idle(page);
        assert.match(await page.locator('#status').textContent(), new RegExp(`click at ${x},${y} ran the mouse area's callback`));
        assert.ok(await card(page, 'Vannick').locator('.picture-frame canvas').evaluate((c) => Number(c.dataset.serial)) > serial,
                  'the picture did not change');
        assert.deepEqual(page.problems, []);
        // Wider windows at 4x: the picture is larger still, every knob in reach all the same.
        for (const width of [1400, 1600]) {
            const wider = await openPage(bench, {width, height: 900}, '4×');
            await everyKnobShown(wider, `${width} px, 4x`);
            assert.deepEqual(wider.problems, []);
            await wider.close();
        }
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('"fit" with the outside view shows the whole outside picture, at the largest scale that does', async () => {
    const bench = await startBench([modules.Vannick, '--outside']);
    try {
        for (const viewport of [{width: 1280, height: 720}, {width: 1600, height: 1200}]) {
            const page = await openPage(bench, viewport, 'fit');
            const shown = await page.evaluate(() => {
                const canvas = document.querySelector('.picture-frame canvas');
                const box = canvas.closest('.pictures');
                return {scale: canvas.clientWidth / canvas.width, whole: box.scrollWidth <= box.clientWidth &&
                        box.scrollHeight <= box.clientHeight, width: canvas.width, height: canvas.height,
                        room: {width: document.querySelector('#panel').clientWidth,
                               height: document.querySelector('#dock').getBoundingClientRect().top -
                                       box.getBoundingClientRect().top}};
            });
            assert.equal(shown.whole, true, `at ${viewport.width} px the outside picture is cut at ${shown.scale}x`);
            assert.ok((shown.scale + 1) * shown.width > shown.room.width || (shown.scale + 1) * shown.height > shown.room.height,
                      `${shown.scale + 1}x would fit ${JSON.stringify(shown)}`);
            assert.deepEqual(page.problems, []);
            await page.close();
        }
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('the flight\'s time rounds to the tenth before minutes and seconds: 59.97 s is 1:00.0', async () => {
    const bench = await startBench([modules.Pelmar]);
    try {
        const page = await openPage(bench);
        await page.locator('#scenario-editor summary').click();
        await page.locator('#scenario-text').fill('fps 30\n0 vertical_speed=0\n59.97 vertical_speed=100\n');
        await page.locator('#load-text').click();
        await idle(page);
        await page.locator('#to-end').click();
        await idle(page);
        assert.match(await timeText(page), /^1:00\.0 of 1:00\.0 · frame 1799 of 1799/);
        await page.locator('#timeline').fill('1798');
        await idle(page);
        assert.match(await timeText(page), /^0:59\.9 of 1:00\.0/);
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('saving: downloads named after the gauge and the time, the typed scenario, and the flight\'s GIF with its ' +
     'progress', async () => {
    const bench = await startBench([modules.Vannick]);
    try {
        const page = await openPage(bench);
        const saved = async (click) => {
            const [download] = await Promise.all([page.waitForEvent('download'), click()]);
            return {name: download.suggestedFilename(), text: fs.readFileSync(await download.path())};
        };
        const timed = (ending) => new RegExp(`^Vannick-\\d{4}-\\d{2}-\\d{2}-\\d{4}\\.${ending}$`);
        assert.match((await saved(() => card(page, 'Vannick').locator('a', {hasText: 'Save PNG'}).click())).name,
                     timed('png'));
        await typeValue(page, 'heading', '45');
        const line = await saved(() => page.locator('#save-line').click());
        assert.match(line.name, timed('scenario'));
        assert.match(line.text.toString(), /heading=45/);

        const text = 'fps 10\n0 heading=0 vor1_flag:=1\n1 gauge=Vannick click=207,-84\n2 heading=90 key=turned\n3 heading=180\n';
        await page.locator('#scenario-editor summary').click();
        await page.locator('#scenario-text').fill(text);
        const typed = await saved(() => page.locator('#save-text').click());
        assert.match(typed.name, timed('scenario'));
        assert.equal(typed.text.toString(), text);

        await page.locator('#load-text').click();
        await idle(page);
        await page.locator('#make-gif').click();
        await page.locator('#gif-file').waitFor({state: 'visible', timeout: 30000});
        await idle(page);
        const bar = await page.locator('#gif-progress').evaluate((progress) => [progress.value, progress.max]);
        assert.deepEqual(bar, [31, 31], 'the progress bar stopped short');
        assert.match(await page.locator('#gif-status').textContent(), /Vannick's GIF is made: 31 frames/);
        const gif = await saved(() => page.locator('#gif-file').click());
        assert.match(gif.name, timed('gif'));
        const file = path.join(scratch, 'page.scenario');
        fs.writeFileSync(file, text);
        const own = path.join(scratch, 'own.gif');
        execFileSync(gaugeview, [modules.Vannick, '--scenario', file, '--scale', '3', '--no-progress', '-o', own]);
        assert.ok(gif.text.equals(fs.readFileSync(own)), 'the page\'s GIF is not gaugeview\'s');
        // Its first frame is the flight's first frame as the page shows it.
        await page.locator('#to-start').click();
        await idle(page);
        const first = await card(page, 'Vannick').locator('.picture-frame canvas').evaluate(async (canvas, data) => {
            const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
            const decoder = new ImageDecoder({data: bytes, type: 'image/gif'});
            const {image} = await decoder.decode({frameIndex: 0});
            const scale = canvas.clientWidth / canvas.width;
            if (image.displayWidth !== canvas.width * scale || image.displayHeight !== canvas.height * scale)
                return `the GIF is ${image.displayWidth}x${image.displayHeight}`;
            const drawn = new OffscreenCanvas(image.displayWidth, image.displayHeight).getContext('2d');
            drawn.drawImage(image, 0, 0);
            const frame = drawn.getImageData(0, 0, image.displayWidth, image.displayHeight).data;
            const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let differing = 0;
            for (let y = 0; y < image.displayHeight; ++y)
                for (let x = 0; x < image.displayWidth; ++x) {
                    const i = (y * image.displayWidth + x) * 4;
                    const j = (Math.floor(y / scale) * canvas.width + Math.floor(x / scale)) * 4;
                    if (frame[i] !== shown[j] || frame[i + 1] !== shown[j + 1] || frame[i + 2] !== shown[j + 2]) ++differing;
                }
            return differing === 0 ? 'same' : `${differing} pixels differ`;
        }, gif.text.toString('base64'));
        assert.equal(first, 'same');
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

// How long a value typed on the page takes to reach the painted picture of
// the navigation display at 3x: the median of 30 changes, printed. The
// picture is on screen once the frame in which it was put in place has been
// painted: a message posted from that frame's animation callback is taken
// after the frame's paint.
test('a value reaches the painted picture: the round trip, measured', async () => {
    const bench = await startBench([modules.Vannick]);
    try {
        const page = await openPage(bench, {width: 1280, height: 720});
        const measured = await page.evaluate(async () => {
            const field = document.querySelector('.control[data-name="heading"] input.number');
            const image = document.querySelector('article[data-module="Vannick"] .picture-frame canvas');
            const pixels = () => {
                const canvas = document.createElement('canvas');
                canvas.width = image.width;
                canvas.height = image.height;
                const context = canvas.getContext('2d');
                context.drawImage(image, 0, 0);
                // A hash of the pixels: no large text to collect while measuring.
                let hash = 2166136261;
                for (const byte of context.getImageData(0, 0, canvas.width, canvas.height).data)
                    hash = Math.imul(hash ^ byte, 16777619);
                return hash;
            };
            // A hand's change comes at any moment of the display's frame, not
            // just after a paint: each change here waits first for a delay
            // spread over a frame (0 to 17 ms, the same sequence every run),
            // or every figure would lock to the frames' phase.
            let seed = 12345;
            const spread = () => {
                seed = (seed * 1103515245 + 12345) % 2147483648;
                return (seed / 2147483648) * 17;
            };
            const spans = [];
            const unchanged = [];
            let before = pixels();
            let serial = Number(image.dataset.serial);
            for (let i = 0; i < 30; ++i) {
                await new Promise((resolve) => setTimeout(resolve, spread()));
                // The card draws in an animation frame's callback: the message
                // posted there is taken after that frame's paint.
                const painted = new Promise((resolve) => image.addEventListener('drawn', () => {
                    const channel = new MessageChannel();
                    channel.port1.onmessage = resolve;
                    channel.port2.postMessage(null);
                }, {once: true}));
                const start = performance.now();
                field.value = String(100 + i * 7);
                field.dispatchEvent(new Event('change'));
                await painted;
                spans.push(performance.now() - start);
                const after = pixels();
                if (after === before || Number(image.dataset.serial) <= serial) unchanged.push(field.value);
                before = after;
                serial = Number(image.dataset.serial);
            }
            return {spans: spans.sort((x, y) => x - y), unchanged};
        });
        const times = measured.spans;
        console.log(`a value to the painted picture (navigation display, 3x): median ${median(times).toFixed(1)} ms, ` +
                    `90th percentile ${percentile(times, 0.9).toFixed(1)} ms, fastest ${times[0].toFixed(1)} ms, ` +
                    `slowest ${times[29].toFixed(1)} ms over 30 changes`);
        assert.equal(times.length, 30);
        assert.deepEqual(measured.unchanged, [], 'headings whose picture did not change');
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('the navigation display\'s .gau beside its .so shows the same pictures and links their difference',
     {skip: !gauModules.Vannick && 'no .gau: the Windows tree is not built'}, async () => {
    const bench = await startBench([modules.Vannick, gauModules.Vannick, '--outside']);
    try {
        const page = await openPage(bench);
        const cards = page.locator('article.gauge');
        const bothShow = async (args) => {
            const expected = hostPicture('Vannick', ['--outside', '--scale', '3', ...args]);
            for (const i of [0, 1])
                assert.equal(await compareShownAt(cards.nth(i).locator('.picture-frame canvas'), expected), 'same',
                             `${i === 0 ? '.so' : '.gau'} after ${args.join(' ')}`);
        };
        await bothShow([]);
        // Halves that msvcrt rounds away from zero, in both builds.
        await typeValue(page, 'wind_speed', '2.5');
        await typeValue(page, 'course', '94.5');
        await bothShow(['--set', 'wind_speed=2.5', '--set', 'course=94.5']);

        const link = cards.nth(0).locator('a', {hasText: 'Difference from Vannick.gau'});
        assert.equal(await link.isVisible(), true);
        const differing = await page.evaluate(async (address) => {
            const answer = await fetch(address);
            return answer.headers.get('X-Differing-Pixels');
        }, await link.getAttribute('href'));
        assert.equal(differing, '0');
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('the page with every gauge, for the README', async () => {
    const bench = await startBench([...everyModule, '--scale', '2',
                                    '--set', 'heading=62', '--set', 'vertical_speed_fpm=1500',
                                    '--set', 'altitude=3000', '--set', 'course=90', '--set', 'vor1_flag=1']);
    try {
        const page = await openPage(bench, {width: 1600, height: 1000}, '2×');
        for (const name of Object.keys(modules))
            assert.equal(await card(page, name).evaluate((node) => node.classList.contains('failed')), false, name);
        // The mode knob lies outside the screen: its button clicks it.
        await card(page, 'Vannick').locator('.areas button').first().click();
        await idle(page);
        assert.match(await page.locator('#status').textContent(), /ran the mouse area's callback/);
        await page.locator('#elements tbody tr').nth(56).click();
        await page.evaluate(() => window.scrollTo(0, 0));
        assert.equal(await card(page, 'Vannick').locator('.outline.chosen').isVisible(), true);
        if (process.env.BENCH_SCREENSHOT) await page.screenshot({path: process.env.BENCH_SCREENSHOT});
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});

test('a compile error shows on its module\'s card and in the dock, and the mended build reloads', async () => {
    // A source tree in small, as make and CMake leave one: the bench knows
    // the module for the tree's and builds it with `make gauge` on each edit.
    const root = fs.mkdtempSync(path.join(scratch, 'tree-'));
    const tree = path.join(root, 'build', 'native');
    const served = path.join(tree, 'modules', 'built', 'Built.so');
    const source = path.join(root, 'gauges', 'built', 'gauge.cpp');
    fs.mkdirSync(path.dirname(served), {recursive: true});
    fs.mkdirSync(path.dirname(source), {recursive: true});
    fs.copyFileSync(modules.Pelmar, served);
    fs.writeFileSync(source, '// the gauge\nint answer() { return 42; }\n');
    fs.writeFileSync(path.join(tree, 'CMakeCache.txt'), `CMAKE_HOME_DIRECTORY:INTERNAL=${root}\n`);
    fs.writeFileSync(path.join(tree, 'gauge_modules.txt'), `Built\t${served}\tinside\n`);
    fs.writeFileSync(path.join(root, 'Makefile'),
                     'gauge:\n\tc++ -fsyntax-only gauges/$(GAUGE)/gauge.cpp\n' +
                     `\tcp '${modules.Ostrel}' build/native/modules/$(GAUGE)/Built.new\n` +
                     '\tmv build/native/modules/$(GAUGE)/Built.new build/native/modules/$(GAUGE)/Built.so\n');
    const bench = await startBench([served]);
    try {
        const page = await openPage(bench, {width: 1280, height: 720});
        fs.writeFileSync(source, '// the gauge\nint answer() { return undeclared; }\n');
        const firstError = card(page, 'Built').locator('.build-errors li').first();
        await firstError.waitFor();
        assert.match(await firstError.textContent(), /^gauges\/built\/gauge\.cpp:2:\d+: .*undeclared/);
        assert.match(await card(page, 'Built').locator('.build-status').textContent(), /Build failed with 1 error/);
        // The first error in view at 1280 x 720, and the dock's line for the module.
        const box = await firstError.boundingBox();
        const dock = await page.locator('#dock').boundingBox();
        assert.ok(box.y >= 0 && box.y + box.height <= dock.y, `the first error lies at ${box.y}, the dock at ${dock.y}`);
        const line = page.locator('#events li[data-module="0"]');
        assert.match(await line.textContent(), /Built: build failed with 1 error; the first: gauges\/built\/gauge\.cpp:2/);
        assert.equal(await line.getAttribute('class'), 'failed');
        // The whole log a click away.
        await card(page, 'Built').locator('.build-log summary').click();
        await page.waitForFunction(() => /error:/.test(document.querySelector('.build-log pre').textContent));
        // What the status line says of the module gives way to its next event.
        await card(page, 'Built').locator('button', {hasText: 'Restart'}).click();
        await idle(page);
        assert.match(await page.locator('#status').textContent(), /^Built loaded afresh/);

        fs.writeFileSync(source, '// the gauge\nint answer() { return 42; }\n');
        await page.waitForFunction(() => /Built: reloaded/.test(document.querySelector('#events li[data-module="0"]')
            ?.textContent));
        await idle(page);
        assert.match(await card(page, 'Built').locator('.hint').first().textContent(), /gauge Ostrel/);
        assert.equal(await card(page, 'Built').locator('.build-errors').isHidden(), true);
        assert.equal(await line.getAttribute('class'), '');
        assert.equal(await page.locator('#status').textContent(), 'Built: reloaded');
        assert.deepEqual(page.problems, []);
    } finally {
        assert.equal(await bench.stop(), 0);
    }
});
