// The bench's page: shows what the bench sends on the page's live socket as
// it happens (each new picture, then what changed in the state), whoever
// made the change, and sends the user's changes on the same socket one at a
// time. For a slider only the latest position waits while a change is on its
// way, so the gauge follows the hand.
'use strict';

const scales = [1, 2, 3, 4, 6, 8];
const longestScenarioText = 256 * 1024;

const bench = {
    state: null,
    scale: 3,
    cards: new Map(),     // module index -> the card's elements
    controls: new Map(),  // token -> the control's elements
    chosen: null,         // {module, index}: the element outlined until chosen again
    hovered: null,        // {module, index}: the element under the pointer
    inspected: 0,
    playing: false,
    busy: 0,              // actions on their way, pictures loading and the rest of the page to follow
    builtinText: null,
};

const $ = (id) => document.getElementById(id);

function element(tag, properties = {}, children = []) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(properties)) {
        if (key === 'className') node.className = value;
        else if (key === 'text') node.textContent = value;
        else if (key.startsWith('data-') || key.startsWith('aria-')) node.setAttribute(key, value);
        else node[key] = value;
    }
    for (const child of children) node.append(child);
    return node;
}

function setBusy(change) {
    bench.busy += change;
    document.body.dataset.busy = String(bench.busy);
}

// --- Talking to the bench ------------------------------------------------

class RequestFailure extends Error {
    constructor(message, status, details) {
        super(message);
        this.status = status;
        this.details = details || {};
    }
}

// A request of the page's own (a file, the built-in flight's text).
async function call(method, path) {
    try {
        const response = await fetch(path, {method});
        const type = response.headers.get('Content-Type') || '';
        const data = type.startsWith('application/json') ? await response.json() : await response.text();
        if (!response.ok) {
            const message = data && data.error ? data.error : `${response.status} ${response.statusText}`;
            throw new RequestFailure(message, response.status, data);
        }
        return data;
    } catch (error) {
        if (error instanceof RequestFailure) throw error;
        throw new RequestFailure(`the bench does not answer (${error.message}); is gaugeview still running?`, 0);
    }
}

// The live socket. The bench sends on it:
// - each module's new picture the moment its process has drawn it, as a
//   binary message: the module's index and the picture's serial (32 bits
//   big-endian each), then the PNG;
// - the state's changes as JSON, {"version", "changes": [{"at", "value"}]},
//   each putting a value in place along its path into the state the page
//   holds (the path [] the whole state, which comes first);
// - the answer to each of the page's actions, {"reply": id, ...} or
//   {"reply": id, "error", "status"}, after the state the action made.
// The page sends its actions as {"id", "post": route, ...the route's fields}.
const live = {
    socket: null,
    greeted: false,      // the socket's first state has come
    nextId: 1,
    waiting: new Map(),  // action id -> {resolve, reject}, in the order sent
    pictures: new Map(), // module index -> {serial, address}: the newest that came
    held: null,          // the texts that wait while a new picture is painted
};
const reconnectEvery = 1000;

// A picture's bytes as an address that the image loads from at once, with
// no request: a blob's address goes through the browser's loader.
function pngAddress(png) {
    let text = '';
    for (let i = 0; i < png.length; i += 8192) text += String.fromCharCode(...png.subarray(i, i + 8192));
    return `data:image/png;base64,${btoa(text)}`;
}

function connect() {
    const socket = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/api/live`);
    socket.binaryType = 'arraybuffer';
    live.socket = socket;
    live.greeted = false;
    socket.addEventListener('open', () => {
        // A bench, maybe a new one, greets the page with every picture.
        live.pictures.clear();
        for (const card of bench.cards.values()) card.shownSerial = -1;
    });
    socket.addEventListener('message', (event) => {
        if (typeof event.data !== 'string') takePicture(new Uint8Array(event.data));
        else if (live.held) live.held.push(event.data);
        else takeText(JSON.parse(event.data));
    });
    socket.addEventListener('close', () => {
        if (live.socket !== socket) return;
        live.socket = null;
        const failure = new RequestFailure('the bench does not answer; is gaugeview still running?', 0);
        for (const {reject} of live.waiting.values()) reject(failure);
        live.waiting.clear();
        if (!bench.state) failed(failure);
        showConnection(false);
        setTimeout(connect, reconnectEvery);
    });
}

// Each picture goes to its card as soon as it has come.
function takePicture(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
    const module = view.getUint32(0);
    const serial = view.getUint32(4);
    const picture = {serial, address: pngAddress(bytes.subarray(8))};
    live.pictures.set(module, picture);
    const card = bench.cards.get(module);
    if (!card || serial <= card.shownSerial) return;
    showPicture(card, picture.address, serial);
    // The new picture has the next frame to itself; the state and the rest
    // of the page follow, in the order they came.
    if (live.held) return;
    live.held = [];
    afterPaint().then(() => {
        const held = live.held;
        live.held = null;
        for (const text of held) takeText(JSON.parse(text));
    });
}

// Resolves once the frame being made now has been painted, and the tasks
// queued while it was made have run.
function afterPaint() {
    return new Promise((resolve) => requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => setTimeout(resolve, 0);
        channel.port2.postMessage(null);
    }));
}

function takeText(message) {
    if ('reply' in message) return takeReply(message);
    let state = bench.state;
    for (const change of message.changes) {
        if (change.at.length === 0) {
            state = change.value;
            continue;
        }
        let place = state;
        for (const step of change.at.slice(0, -1)) place = place[step];
        place[change.at[change.at.length - 1]] = change.value;
    }
    show(state);
    if (!live.greeted) {
        live.greeted = true;
        const wasLost = bench.lostSince !== null;
        showConnection(true);
        if (wasLost) report('the bench answers again');
    }
}

// The bench answers the actions in the order they came; one whose text it
// could not read it answers with no id.
function takeReply(message) {
    const id = message.reply === null ? live.waiting.keys().next().value : message.reply;
    const waiting = live.waiting.get(id);
    if (!waiting) return;
    live.waiting.delete(id);
    if (message.error) waiting.reject(new RequestFailure(message.error, message.status, message));
    else waiting.resolve('hit' in message ? {...bench.state, hit: message.hit} : bench.state);
}

// A change to the bench, as the POST of that route would make it; resolves
// with the state it made, once that state has been shown.
function act(path, body) {
    return new Promise((resolve, reject) => {
        const socket = live.socket;
        if (!socket || socket.readyState !== WebSocket.OPEN || !live.greeted) {
            reject(new RequestFailure('the bench does not answer; is gaugeview still running?', 0));
            return;
        }
        const id = live.nextId++;
        live.waiting.set(id, {resolve, reject});
        socket.send(JSON.stringify({...body, id, post: path}));
    });
}

// Actions one after another, so that their answers come in order. The
// page counts as busy from the moment an action is asked for.
let chain = Promise.resolve();
function inTurn(work) {
    setBusy(1);
    const result = chain.then(work, work);
    chain = result.catch(() => {});
    const done = () => setBusy(-1);
    result.then(done, done);
    return result;
}

// An event's work that waits on more than one request, busy throughout.
async function busyDuring(work) {
    setBusy(1);
    try {
        await work();
    } finally {
        setBusy(-1);
    }
}

// A lane per kind of change: while one is on its way, only the latest next
// change waits; the ones it replaces resolve with null.
const lanes = new Map();
function change(lane, path, body) {
    return new Promise((resolve, reject) => {
        let queue = lanes.get(lane);
        if (!queue) {
            queue = {running: false, next: null};
            lanes.set(lane, queue);
        }
        if (queue.next) queue.next.resolve(null);
        queue.next = {path, body, resolve, reject};
        if (!queue.running) runLane(queue);
    });
}

async function runLane(queue) {
    queue.running = true;
    setBusy(1);
    while (queue.next) {
        const job = queue.next;
        queue.next = null;
        try {
            job.resolve(await inTurn(() => act(job.path, job.body)));
        } catch (error) {
            job.reject(error);
        }
    }
    queue.running = false;
    setBusy(-1);
}

function report(message, failed = false) {
    const status = $('status');
    status.textContent = message;
    status.classList.toggle('failed', failed);
}

function failed(error) {
    report(error.message, true);
}

// What an action on a gauge did, on the gauge's own card as well as in the dock.
function reportOn(index, message, failedToo = false) {
    report(message, failedToo);
    const card = bench.cards.get(index);
    if (!card) return;
    card.note.hidden = false;
    card.note.textContent = message;
    card.note.classList.add('fresh');
    clearTimeout(card.noteTimer);
    card.noteTimer = setTimeout(() => card.note.classList.remove('fresh'), 5000);
}

// --- Gauges --------------------------------------------------------------

function gaugePoint(card, module, event) {
    const rect = card.img.getBoundingClientRect();
    const picture = module.picture;
    const x = picture.x + Math.floor(((event.clientX - rect.left) * picture.width) / rect.width);
    const y = picture.y + Math.floor(((event.clientY - rect.top) * picture.height) / rect.height);
    return {x, y};
}

const inside = (box, point) => box && point.x >= box[0] && point.x < box[2] && point.y >= box[1] && point.y < box[3];

function areaAt(module, point) {
    return module.mouseAreas.findIndex((area) => area.active && inside(area.box, point));
}

// The topmost drawn element whose picture or text box holds the point.
function elementAt(module, point) {
    for (let i = module.elements.length - 1; i >= 0; --i) {
        const row = module.elements[i];
        if (row.drawn && inside(row.box, point)) return i;
    }
    return -1;
}

function placeOutline(outline, card, module, box) {
    if (!box || !module.picture) {
        outline.style.display = 'none';
        return;
    }
    const unit = card.img.clientWidth / module.picture.width;
    outline.style.display = 'block';
    outline.style.left = `${(box[0] - module.picture.x) * unit}px`;
    outline.style.top = `${(box[1] - module.picture.y) * unit}px`;
    outline.style.width = `${(box[2] - box[0]) * unit}px`;
    outline.style.height = `${(box[3] - box[1]) * unit}px`;
}

function describeElement(row) {
    const shows = row.shows !== null ? ` showing ${row.shows}` : '';
    return `#${row.index} ${row.kind}${shows} at ${row.position.join(',')}`;
}

async function clickAt(index, point) {
    try {
        const state = await inTurn(() => act('/api/click', {module: index, x: point.x, y: point.y}));
        const name = state.modules[index].name;
        reportOn(index, state.hit ? `${name}: click at ${point.x},${point.y} ran the mouse area's callback`
                                  : `${name}: no mouse area at ${point.x},${point.y}`);
    } catch (error) {
        failed(error);
    }
}

function createCard(module) {
    const card = {};
    card.title = element('h3');
    card.details = element('span', {className: 'hint'});
    card.save = element('a', {className: 'button', text: 'Save PNG'});
    card.restart = element('button', {type: 'button', text: 'Restart'});
    card.restart.title = 'Load the module afresh with the values set so far';
    card.img = element('img', {alt: `${module.name} as the panel draws it`});
    card.img.draggable = false;
    card.hoveredOutline = element('div', {className: 'outline hovered'});
    card.chosenOutline = element('div', {className: 'outline chosen'});
    card.areaOutline = element('div', {className: 'outline area'});
    card.frame = element('div', {className: 'picture-frame'},
                         [card.img, card.areaOutline, card.hoveredOutline, card.chosenOutline]);
    card.pointer = element('p', {className: 'pointer', text: ' '});
    card.areas = element('div', {className: 'row areas', 'aria-label': 'Mouse areas'});
    card.error = element('p', {className: 'error', hidden: true});
    card.lastGood = element('p', {className: 'last-good-note', hidden: true,
                                  text: 'The last good build\'s picture, controls and values, kept until the next'});
    card.note = element('p', {className: 'note', role: 'status', hidden: true});
    card.warnings = element('ul', {className: 'warnings', 'aria-label': 'Warnings of the host'});
    card.root = element('article', {className: 'gauge', 'data-module': module.name}, [
        element('header', {}, [card.title, card.details, card.save, card.restart]),
        card.error, card.lastGood, card.frame, card.pointer, card.areas, card.note, card.warnings,
    ]);
    card.shownSerial = -1;
    card.shownReloads = module.reloads;

    card.img.addEventListener('load', () => {
        if (card.loading) {
            card.loading = false;
            setBusy(-1);
        }
        refreshOutlines();
    });
    card.img.addEventListener('error', () => {
        if (card.loading) {
            card.loading = false;
            setBusy(-1);
        }
    });
    card.img.addEventListener('mousemove', (event) => {
        const current = bench.state.modules[module.index];
        if (!current.picture) return;
        const point = gaugePoint(card, current, event);
        const area = areaAt(current, point);
        const under = elementAt(current, point);
        card.frame.classList.toggle('over-area', area >= 0);
        placeOutline(card.areaOutline, card, current, area >= 0 ? current.mouseAreas[area].box : null);
        const parts = [`gauge point ${point.x},${point.y}`];
        if (area >= 0) parts.push(`mouse area ${area + 1}: a click here goes to the module`);
        if (under >= 0) parts.push(describeElement(current.elements[under]));
        card.pointer.textContent = parts.join(' · ');
        setHovered(under >= 0 ? {module: module.index, index: under} : null);
    });
    card.img.addEventListener('mouseleave', () => {
        card.frame.classList.remove('over-area');
        card.areaOutline.style.display = 'none';
        card.pointer.textContent = ' ';
        setHovered(null);
    });
    card.img.addEventListener('click', (event) => {
        const current = bench.state.modules[module.index];
        if (!current.picture || !current.running) return;
        clickAt(module.index, gaugePoint(card, current, event));
    });
    card.restart.addEventListener('click', async () => {
        try {
            const state = await inTurn(() => act('/api/restart', {module: module.index}));
            const now = state.modules[module.index];
            if (now.running) reportOn(module.index, `${module.name} loaded afresh, its clicks forgotten`);
            else reportOn(module.index, `${module.name} still does not load: ${now.error}`, true);
        } catch (error) {
            failed(error);
        }
    });
    $('gauges').append(card.root);
    return card;
}

// A picture from the bench's answer or from its picture route.
function showPicture(card, source, serial) {
    card.shownSerial = serial;
    if (!card.loading) {
        card.loading = true;
        setBusy(1);
    }
    card.img.src = source;
    card.img.dataset.serial = String(serial);
}

// Sets a property only when it differs.
function changeTo(target, name, value) {
    if (target[name] !== value) target[name] = value;
}

function updateCard(card, module) {
    // Only what differs is written: a write of the same text still lays
    // the page out again.
    changeTo(card.title, 'textContent', module.name);
    changeTo(card.title, 'title', module.path);
    changeTo(card.details, 'textContent', module.gauge ? `gauge ${module.gauge}` : '');
    card.root.classList.toggle('failed', !module.running);
    changeTo(card.error, 'hidden', !module.error);
    changeTo(card.error, 'textContent', module.error ? `Stopped: ${module.error}` : '');
    changeTo(card.lastGood, 'hidden', !module.lastGood);
    card.root.classList.toggle('last-good', Boolean(module.lastGood));
    changeTo(card.restart, 'textContent', module.running ? 'Restart' : 'Try again');
    if (module.reloads !== card.shownReloads) {
        card.shownReloads = module.reloads;
        const time = new Date().toLocaleTimeString();
        card.note.hidden = false;
        const clicks = module.reloadClicks === 1 ? '1 click' : `${module.reloadClicks} clicks`;
        card.note.textContent = !module.running ? `the file changed at ${time}; it does not load (below)`
            : module.reloadClicks > 0 ? `reloaded at ${time}: the file changed; ${clicks} played again`
            : `reloaded at ${time}: the file changed`;
        card.note.classList.add('fresh');
        clearTimeout(card.noteTimer);
        card.noteTimer = setTimeout(() => card.note.classList.remove('fresh'), 5000);
    }

    const picture = module.picture;
    changeTo(card.frame, 'hidden', !picture);
    changeTo(card.save, 'hidden', !picture);
    if (picture) {
        // The picture comes pixel for pixel; the browser enlarges it, each
        // pixel a crisp square, which costs the bench nothing at any scale.
        changeTo(card.img, 'width', picture.width * bench.scale);
        changeTo(card.img, 'height', picture.height * bench.scale);
        // Picture pixel (0,0) shows this gauge point.
        changeTo(card.img.dataset, 'originX', String(picture.x));
        changeTo(card.img.dataset, 'originY', String(picture.y));
        // The socket brings each new picture before the state that names
        // it; one too large for it to carry the picture route gives.
        if (module.serial > card.shownSerial) {
            const pushed = live.pictures.get(module.index);
            if (pushed && pushed.serial >= module.serial) showPicture(card, pushed.address, pushed.serial);
            else showPicture(card, `/api/picture?module=${module.index}&serial=${module.serial}`, module.serial);
        }
        changeTo(card.save, 'href', new URL(`/api/picture?module=${module.index}&scale=${bench.scale}&download=1`, location.href).href);
        changeTo(card.save, 'download', `${module.name}.png`);
    }

    // Buttons for the mouse areas, for the keyboard and for areas off the picture.
    const active = module.mouseAreas.filter((area) => area.active);
    const key = JSON.stringify(active.map((area) => area.box));
    if (card.areasKey !== key) {
        card.areasKey = key;
        card.areas.replaceChildren();
        active.forEach((area, i) => {
            const x = Math.floor((area.box[0] + area.box[2]) / 2);
            const y = Math.floor((area.box[1] + area.box[3]) / 2);
            const button = element('button', {type: 'button', text: `Click area ${i + 1} (${x},${y})`});
            button.addEventListener('click', () => clickAt(module.index, {x, y}));
            card.areas.append(button);
        });
    }
    card.areas.querySelectorAll('button').forEach((button) => changeTo(button, 'disabled', !module.running));

    const warnings = module.warnings.map((warning) => ({
        className: warning.serial === module.serial ? 'fresh' : '',
        text: warning.count > 1 ? `${warning.text} (${warning.count} times)` : warning.text,
    }));
    const warningsKey = JSON.stringify(warnings);
    if (card.warningsKey !== warningsKey) {
        card.warningsKey = warningsKey;
        card.warnings.replaceChildren(...warnings.map((warning) => element('li', warning)));
    }
}

function showGauges(state) {
    for (const module of state.modules) {
        let card = bench.cards.get(module.index);
        if (!card) {
            card = createCard(module);
            bench.cards.set(module.index, card);
        }
        updateCard(card, module);
    }
    refreshOutlines();
}

function refreshOutlines() {
    if (!bench.state) return;
    for (const [index, card] of bench.cards) {
        const module = bench.state.modules[index];
        const box = (mark) => mark && mark.module === index && module.elements[mark.index]
                                  ? module.elements[mark.index].box : null;
        placeOutline(card.hoveredOutline, card, module, box(bench.hovered));
        placeOutline(card.chosenOutline, card, module, box(bench.chosen));
    }
}

// --- Values --------------------------------------------------------------

function sendValue(control, body) {
    change(`value ${control.token}`, '/api/value', {token: control.token, ...body})
        .then((state) => {
            if (state) showProblem(control, '');
        })
        .catch((error) => showProblem(control, error.message));
}

// Back to the value it started with; the same lane as its changes, so that
// no change sent before overtakes it.
function resetValue(control) {
    change(`value ${control.token}`, '/api/reset', {token: control.token})
        .then((state) => {
            if (state) showProblem(control, '');
        })
        .catch((error) => showProblem(control, error.message));
}

function showProblem(control, message) {
    const row = bench.controls.get(control.token);
    if (!row) return;
    changeTo(row.problem, 'textContent', message);
    changeTo(row.problem, 'hidden', !message);
    for (const field of row.fields) field.classList.toggle('invalid', Boolean(message));
}

function createControl(control) {
    const id = `value-${control.token}`;
    const row = {fields: []};
    row.given = element('span', {className: 'given'});
    row.reset = element('button', {type: 'button', className: 'reset', text: '↺',
                                   title: 'Back to its start value',
                                   'aria-label': `${control.name}: back to its start value`});
    row.reset.addEventListener('click', () => resetValue(control));
    const title = element('div', {className: 'title'}, [
        element('label', {htmlFor: id}, [element('b', {text: control.name})]),
        element('span', {className: 'token', text: `token ${control.token} · ${control.kind}`}),
        row.given, row.reset,
    ]);
    const others = control.otherNames.length ? ` · also as ${control.otherNames.join(', ')}` : '';
    const meaning = element('p', {className: 'meaning',
                                  text: `${control.meaning} · read by ${control.readers.join(', ')}${others}`});
    const inputs = element('div', {className: 'inputs'});
    row.problem = element('p', {className: 'problem', hidden: true});

    if (control.kind === 'number') {
        row.slider = element('input', {type: 'range', min: control.slider.least, max: control.slider.most,
                                       step: control.slider.step, 'aria-label': `${control.name}, slider`});
        row.field = element('input', {type: 'text', id, className: 'number', inputMode: 'decimal',
                                      spellcheck: false, title: 'Any number, nan, inf or -inf; Enter sets it'});
        row.slider.addEventListener('pointerdown', () => (row.dragging = true));
        row.slider.addEventListener('pointerup', () => (row.dragging = false));
        row.slider.addEventListener('input', () => {
            row.field.value = row.slider.value;
            sendValue(control, {value: row.slider.value});
        });
        row.field.addEventListener('change', () => sendValue(control, {value: row.field.value.trim()}));
        row.field.addEventListener('keydown', (event) => {
            if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
            const now = Number(row.field.value);
            if (!Number.isFinite(now)) return;
            event.preventDefault();
            const step = Number(control.slider.keyStep ?? control.slider.step) * (event.shiftKey ? 10 : 1);
            const next = now + (event.key === 'ArrowUp' ? step : -step);
            row.field.value = String(Math.round(next * 1e6) / 1e6);
            sendValue(control, {value: row.field.value});
        });
        inputs.append(row.slider, row.field);
        row.fields.push(row.field);
    } else if (control.kind === 'integer') {
        row.field = element('input', {type: 'text', id, className: 'number', inputMode: 'numeric',
                                      spellcheck: false, title: 'A 32-bit whole number; Enter sets it'});
        row.field.addEventListener('change', () => sendValue(control, {value: row.field.value.trim()}));
        row.field.addEventListener('keydown', (event) => {
            if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
            const now = Number(row.field.value);
            if (!Number.isInteger(now)) return;
            event.preventDefault();
            row.field.value = String(now + (event.key === 'ArrowUp' ? 1 : -1));
            sendValue(control, {value: row.field.value});
        });
        inputs.append(row.field);
        row.fields.push(row.field);
    } else {
        row.field = element('input', {type: 'text', id, className: 'text', maxLength: 16, spellcheck: false});
        row.noText = element('input', {type: 'checkbox'});
        row.field.addEventListener('input', () => {
            row.noText.checked = false;
            sendValue(control, {value: row.field.value});
        });
        row.noText.addEventListener('change', () => {
            row.field.disabled = row.noText.checked;
            sendValue(control, row.noText.checked ? {noText: true} : {value: row.field.value});
        });
        inputs.append(row.field, element('label', {className: 'switch'}, [row.noText, 'no text (null)']));
        row.fields.push(row.field);
    }
    row.root = element('div', {className: 'control', 'data-token': control.token, 'data-name': control.name},
                       [title, meaning, inputs, row.problem]);
    row.search = `${control.name} ${control.token} ${control.meaning}`.toLowerCase();
    $('controls').append(row.root);
    return row;
}

function updateControl(row, control) {
    row.given.textContent = control.given ? 'set here' : '';
    row.reset.disabled = !control.given;
    const editing = document.activeElement === row.field;
    if (control.kind === 'text') {
        if (!editing) row.field.value = control.value;
        if (document.activeElement !== row.noText) row.noText.checked = control.noText;
        row.field.disabled = control.noText;
        return;
    }
    if (!editing) row.field.value = control.value;
    if (row.slider && !row.dragging && document.activeElement !== row.slider) {
        const number = Number(control.value);
        if (Number.isFinite(number)) row.slider.value = String(number);
    }
}

function showControls(state) {
    const read = new Set(state.controls.map((control) => control.token));
    // A module loaded afresh may read other tokens than before: no row stays
    // for a token that no module reads now.
    for (const [token, row] of bench.controls) {
        if (read.has(token)) continue;
        row.root.remove();
        bench.controls.delete(token);
    }
    for (const control of state.controls) {
        let row = bench.controls.get(control.token);
        if (!row) {
            row = createControl(control);
            bench.controls.set(control.token, row);
        }
        updateControl(row, control);
    }
    applyFilter();
}

function applyFilter() {
    const words = $('filter').value.toLowerCase().split(/\s+/).filter(Boolean);
    for (const row of bench.controls.values()) row.root.hidden = !words.every((word) => row.search.includes(word));
}

// --- The flight ------------------------------------------------------------

function showScenario(state) {
    const scenario = state.scenario;
    $('transport').hidden = !scenario;
    $('close-scenario').hidden = !scenario;
    if (!scenario) {
        stopPlaying();
        return;
    }
    const timeline = $('timeline');
    timeline.max = String(scenario.frames - 1);
    if (document.activeElement !== timeline || !bench.scrubbing) timeline.value = String(scenario.frame);
    $('time').textContent = `${scenario.time} of ${scenario.length} · frame ${scenario.frame} of ` +
                            `${scenario.frames - 1} · ${scenario.fps} fps · ${scenario.source}`;
    const keysKey = JSON.stringify(scenario.keys) + scenario.source;
    const keys = $('key-frames');
    if (keys.dataset.key !== keysKey) {
        keys.dataset.key = keysKey;
        keys.replaceChildren(...scenario.keys.map((key) => {
            const button = element('button', {type: 'button', text: key.label,
                                              title: `frame ${key.frame}${key.gauge ? ` (${key.gauge})` : ''}`});
            button.dataset.frame = String(key.frame);
            button.addEventListener('click', () => seek(key.frame));
            return button;
        }));
    }
    for (const button of keys.children) button.classList.toggle('passed', Number(button.dataset.frame) < scenario.frame);
}

function seek(frame) {
    return change('seek', '/api/scenario/seek', {frame}).catch((error) => {
        stopPlaying();
        failed(error);
    });
}

function step(by) {
    const scenario = bench.state && bench.state.scenario;
    if (!scenario) return;
    stopPlaying();
    seek(Math.max(0, Math.min(scenario.frames - 1, scenario.frame + by)));
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Plays in real time: each turn shows the frame that the clock has reached,
// running every frame between on the bench.
async function play() {
    const scenario = bench.state && bench.state.scenario;
    if (!scenario || bench.playing) return;
    bench.playing = true;
    $('play').textContent = '⏸ Pause';
    $('play').setAttribute('aria-pressed', 'true');
    const from = scenario.frame >= scenario.frames - 1 ? 0 : scenario.frame;
    if (from !== scenario.frame) await seek(from);
    const started = performance.now();
    while (bench.playing && bench.state.scenario) {
        const current = bench.state.scenario;
        const last = current.frames - 1;
        const target = Math.min(last, from + Math.floor(((performance.now() - started) / 1000) * current.fps));
        if (target !== current.frame) await seek(target);
        if (target >= last) break;
        await sleep(1000 / current.fps / 2);
    }
    stopPlaying();
}

function stopPlaying() {
    bench.playing = false;
    $('play').textContent = '▶ Play';
    $('play').setAttribute('aria-pressed', 'false');
}

function showScenarioError(error) {
    const box = $('scenario-error');
    box.hidden = false;
    box.textContent = error.message;
    const line = error.details && error.details.line;
    if (line) {
        const editor = $('scenario-editor');
        editor.open = true;
        const text = $('scenario-text');
        const lines = text.value.split('\n');
        const start = lines.slice(0, line - 1).reduce((sum, l) => sum + l.length + 1, 0);
        text.focus();
        text.setSelectionRange(start, start + (lines[line - 1] || '').length);
    }
}

async function loadScenario(body, what) {
    stopPlaying();
    $('scenario-error').hidden = true;
    try {
        await inTurn(() => act('/api/scenario', body));
        report(`${what} loaded: every module started afresh at its first frame`);
        // The gauges and the transport in view together, to watch the flight.
        $('panel').scrollIntoView({block: 'start'});
    } catch (error) {
        if (error.status === 422 || error.status === 413) {
            showScenarioError(error);
            report(`${what} was not loaded: see the error under the flight`, true);
        } else {
            failed(error);
        }
    }
}

// --- The inspector ---------------------------------------------------------

function picturesText(row) {
    if (row.pictures.length <= 3) return row.pictures.join(', ');
    return `${row.pictures[0]} … ${row.pictures[row.pictures.length - 1]} (${row.pictures.length})`;
}

// A number as a cell shows it: rounded to fit, the exact one on hover.
function fitted(number) {
    if (number === undefined || number === null) return '-';
    if (number.length <= 10) return number;
    const value = Number(number);
    if (!Number.isFinite(value)) return number;
    const [mantissa, exponent] = value.toPrecision(6).split('e');
    const trimmed = mantissa.includes('.') ? mantissa.replace(/0+$/, '').replace(/\.$/, '') : mantissa;
    return exponent ? `${trimmed}e${exponent}` : trimmed;
}

// A text's result is what its callback returned, often the address of a
// text read as a double: the row shows the text and its length instead.
function resultText(row) {
    if (row.kind === 'sprite')
        return `x ${fitted(row.results[0])}, y ${fitted(row.results[1])}, turn ${fitted(row.results[2])}`;
    if (row.kind === 'string') return `“${row.text}” (${row.length} characters)`;
    return fitted(row.results[0]);
}

function exactResult(row) {
    if (row.kind === 'string') return `“${row.text}”`;
    return row.kind === 'sprite' ? row.results.map((r) => r ?? '-').join(', ') : row.results[0] ?? '-';
}

// Whether a row is among those the filter asks for: any of its cells, its
// resource and pictures included, holds the filter's text.
function rowWanted(row, cells, filter) {
    if (!filter) return true;
    return [...cells, row.resource].some((text) => String(text).toLowerCase().includes(filter));
}

function setHovered(mark) {
    const same = (a, b) => (a && b ? a.module === b.module && a.index === b.index : a === b);
    if (same(mark, bench.hovered)) return;
    bench.hovered = mark;
    if (mark && mark.module !== bench.inspected) {
        bench.inspected = mark.module;
        $('inspected').value = String(mark.module);
    }
    showInspector();
    refreshOutlines();
    const rows = $('elements').tBodies[0].rows;
    if (mark && rows[mark.index]) revealRow(rows[mark.index]);
}

// Scrolls the table, and only the table, so that the row shows: the page
// must stay where it is under the pointer.
function revealRow(row) {
    const frame = row.closest('.table-frame');
    const head = $('elements').tHead.offsetHeight;
    if (row.offsetTop - head < frame.scrollTop) frame.scrollTop = row.offsetTop - head;
    else if (row.offsetTop + row.offsetHeight > frame.scrollTop + frame.clientHeight)
        frame.scrollTop = row.offsetTop + row.offsetHeight - frame.clientHeight;
}

function choose(mark) {
    const same = bench.chosen && mark && bench.chosen.module === mark.module && bench.chosen.index === mark.index;
    bench.chosen = same ? null : mark;
    showInspector();
    refreshOutlines();
}

function showInspector() {
    const state = bench.state;
    if (!state) return;
    const select = $('inspected');
    if (select.options.length !== state.modules.length) {
        select.replaceChildren(...state.modules.map((module) =>
            element('option', {value: String(module.index), text: module.name})));
        select.value = String(bench.inspected);
    }
    const module = state.modules[bench.inspected];
    const body = $('elements').tBodies[0];
    const elements = module ? module.elements : [];
    while (body.rows.length > elements.length) body.deleteRow(-1);
    while (body.rows.length < elements.length) {
        const tr = body.insertRow();
        // One tab stop for the whole table; the arrow keys go from row to row.
        tr.tabIndex = body.rows.length === 1 ? 0 : -1;
        for (let i = 0; i < 11; ++i) tr.insertCell();
        const index = body.rows.length - 1;
        tr.addEventListener('click', () => choose({module: bench.inspected, index}));
        tr.addEventListener('keydown', (event) => {
            if (event.key === 'Enter' || event.key === ' ') {
                event.preventDefault();
                choose({module: bench.inspected, index});
            } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
                event.preventDefault();
                let next = event.key === 'ArrowDown' ? tr.nextElementSibling : tr.previousElementSibling;
                while (next && next.hidden)
                    next = event.key === 'ArrowDown' ? next.nextElementSibling : next.previousElementSibling;
                if (!next) return;
                tr.tabIndex = -1;
                next.tabIndex = 0;
                next.focus();
            }
        });
        tr.addEventListener('mouseenter', () => {
            bench.hovered = {module: bench.inspected, index};
            showInspector();
            refreshOutlines();
        });
    }
    $('elements-of').textContent = module ? `The elements of ${module.name}, in tree order` : '';
    const filter = $('element-filter').value.trim().toLowerCase();
    elements.forEach((row, i) => {
        const tr = body.rows[i];
        const cells = [String(row.index), row.after ?? '-', row.kind, picturesText(row),
                       row.shows ?? 'none', resultText(row), row.hidden ? 'yes' : 'no', row.text ?? '', '',
                       row.position.join(','), row.flags];
        tr.hidden = !rowWanted(row, [...cells, row.colour ?? ''], filter);
        tr.cells[5].title = `returned ${exactResult(row)}`;
        cells.forEach((text, c) => {
            if (c !== 8 && tr.cells[c].textContent !== String(text)) tr.cells[c].textContent = String(text);
        });
        const colour = row.colour || '';
        if (tr.cells[8].dataset.colour !== colour) {
            tr.cells[8].dataset.colour = colour;
            tr.cells[8].replaceChildren();
            if (colour) {
                const swatch = element('span', {className: 'swatch'});
                swatch.style.background = colour;
                tr.cells[8].append(swatch, colour);
            }
        }
        tr.classList.toggle('not-drawn', !row.drawn);
        const marked = (mark) => mark && mark.module === bench.inspected && mark.index === i;
        tr.classList.toggle('hovered', marked(bench.hovered));
        tr.classList.toggle('chosen', marked(bench.chosen));
        tr.setAttribute('aria-selected', marked(bench.chosen) ? 'true' : 'false');
    });
    const pointed = bench.hovered && state.modules[bench.hovered.module] &&
                    state.modules[bench.hovered.module].elements[bench.hovered.index];
    const chosen = bench.chosen && state.modules[bench.chosen.module] &&
                   state.modules[bench.chosen.module].elements[bench.chosen.index];
    const of = (mark) => state.modules[mark.module].name;
    $('pointed').textContent = [pointed ? `under the pointer: ${of(bench.hovered)} ${describeElement(pointed)}` : '',
                                chosen ? `chosen: ${of(bench.chosen)} ${describeElement(chosen)}` : '']
                                   .filter(Boolean).join(' · ');
}

// --- Everything at once ----------------------------------------------------

function show(state) {
    if (!state) return;
    const first = !bench.state;
    bench.state = state;
    if (first) {
        bench.scale = bench.keptScale || (scales.includes(state.scale) ? state.scale : 3);
        showScales();
    }
    $('outside').checked = state.outside;
    showGauges(state);
    if (first) showTheRest();
    else whenIdle(showTheRest);
}

// What the pictures do not wait for: the controls, the flight, the
// inspector and the line follow once the changes have settled for a moment,
// so that while a hand moves a value every frame goes to the new pictures
// (the table of elements alone takes several milliseconds to lay out and
// paint). The page counts as busy until they have.
function showTheRest() {
    const state = bench.state;
    showControls(state);
    showScenario(state);
    showInspector();
    $('line').textContent = state.line;
}

// The rest waits until no new state has come for a moment, but never
// longer than a quarter second, so that it follows a flight as it plays.
const settleMilliseconds = 50;
const longestWait = 250;
let idleWork = null;
function whenIdle(work) {
    if (!idleWork) {
        idleWork = {work, asked: performance.now(), timer: 0, waiting: false};
        setBusy(1);
    }
    idleWork.work = work;
    // Its idle callback is on its way, or it has waited long enough.
    if (idleWork.waiting || (idleWork.timer && performance.now() - idleWork.asked > longestWait)) return;
    const run = () => {
        const {work: due} = idleWork;
        idleWork = null;
        try {
            due();
        } finally {
            setBusy(-1);
        }
    };
    clearTimeout(idleWork.timer);
    idleWork.timer = setTimeout(() => {
        idleWork.waiting = true;
        if (window.requestIdleCallback) requestIdleCallback(run, {timeout: 100});
        else run();
    }, settleMilliseconds);
}

function showScales() {
    const group = $('scale');
    group.querySelectorAll('button').forEach((button) => button.remove());
    for (const scale of scales) {
        const button = element('button', {type: 'button', text: `${scale}×`});
        button.setAttribute('aria-pressed', String(scale === bench.scale));
        button.dataset.scale = String(scale);
        button.addEventListener('click', () => {
            bench.scale = scale;
            kept.write('scale', String(scale));
            group.querySelectorAll('button').forEach((b) => b.setAttribute('aria-pressed', String(b === button)));
            showGauges(bench.state);
        });
        group.append(button);
    }
}

function wire() {
    $('outside').addEventListener('change', async (event) => {
        try {
            await inTurn(() => act('/api/view', {outside: event.target.checked}));
        } catch (error) {
            failed(error);
        }
    });
    $('filter').addEventListener('input', applyFilter);
    $('reset-all').addEventListener('click', async () => {
        try {
            await inTurn(() => act('/api/reset', {all: true}));
            report('every value back to its start');
        } catch (error) {
            failed(error);
        }
    });
    $('copy-line').addEventListener('click', async () => {
        try {
            await navigator.clipboard.writeText($('line').textContent);
            report('scenario line copied');
        } catch {
            getSelection().selectAllChildren($('line'));
            report('the browser keeps the clipboard closed: the line is selected, copy it by hand');
        }
    });
    $('inspected').addEventListener('change', (event) => {
        bench.inspected = Number(event.target.value);
        // What was under the pointer belongs to the module shown before.
        bench.hovered = null;
        showInspector();
        refreshOutlines();
    });
    $('element-filter').addEventListener('input', showInspector);
    $('elements').tBodies[0].addEventListener('mouseleave', () => {
        bench.hovered = null;
        showInspector();
        refreshOutlines();
    });

    $('load-builtin').addEventListener('click', () => busyDuring(async () => {
        try {
            if (bench.builtinText === null) bench.builtinText = await inTurn(() => call('GET', '/api/builtin-scenario'));
            $('scenario-text').value = bench.builtinText;
            kept.write('scenarioText', bench.builtinText);
        } catch (error) {
            failed(error);
        }
        bench.scenarioName = null;
        await loadScenario({builtin: true}, 'the built-in flight');
    }));
    $('scenario-file').addEventListener('change', (event) => busyDuring(async () => {
        const file = event.target.files[0];
        event.target.value = '';
        if (!file) return;
        if (file.size > longestScenarioText) {
            showScenarioError(new RequestFailure(
                `${file.name} is ${file.size} bytes; the bench takes scenarios of at most ${longestScenarioText}`));
            return;
        }
        const text = await file.text();
        $('scenario-text').value = text;
        kept.write('scenarioText', text);
        bench.scenarioName = file.name;
        await loadScenario({source: file.name, text}, file.name);
    }));
    $('load-text').addEventListener('click', () =>
        loadScenario({source: bench.scenarioName || 'scenario text', text: $('scenario-text').value}, 'the text'));
    $('close-scenario').addEventListener('click', async () => {
        stopPlaying();
        try {
            await inTurn(() => act('/api/scenario/close', {}));
            report('scenario closed: the values stay as they are');
        } catch (error) {
            failed(error);
        }
    });

    $('play').addEventListener('click', () => (bench.playing ? stopPlaying() : play()));
    $('step-back').addEventListener('click', () => step(-1));
    $('step-on').addEventListener('click', () => step(1));
    $('to-start').addEventListener('click', () => step(-Infinity));
    $('to-end').addEventListener('click', () => step(Infinity));
    const timeline = $('timeline');
    timeline.addEventListener('pointerdown', () => (bench.scrubbing = true));
    timeline.addEventListener('pointerup', () => (bench.scrubbing = false));
    timeline.addEventListener('input', () => {
        stopPlaying();
        seek(Number(timeline.value));
    });

    document.addEventListener('keydown', (event) => {
        const target = event.target;
        const typing = target.matches('input[type=text], input[type=search], textarea, select') ||
                       (target.matches('input') && target.type !== 'range' && target.type !== 'checkbox');
        if (event.key === 'Escape') {
            bench.chosen = null;
            showInspector();
            refreshOutlines();
            return;
        }
        if (typing || event.ctrlKey || event.metaKey || event.altKey) return;
        if (event.key === ' ' && !target.matches('button, a, tr, input[type=checkbox]')) {
            event.preventDefault();
            bench.playing ? stopPlaying() : play();
        } else if (event.key === ',') {
            step(-1);
        } else if (event.key === '.') {
            step(1);
        } else if (event.key === 'Home' && target === document.body) {
            step(-Infinity);
        }
    });
    window.addEventListener('resize', refreshOutlines);
}

// --- Following the bench -----------------------------------------------------
// Whatever changes the bench (another page, the flight, a module file
// rebuilt, a module's crash) comes on the live socket. A bench that goes
// away is said so in the header, the pictures stay, and the page carries on
// once a bench answers at that address again.

function showConnection(answering) {
    const connection = $('connection');
    if (answering === (bench.lostSince === null)) return;
    bench.lostSince = answering ? null : new Date();
    connection.className = answering ? 'connected' : 'lost';
    connection.textContent = answering ? 'connected'
        : `the bench does not answer (since ${bench.lostSince.toLocaleTimeString()}); trying again`;
}

// What a reload of the page keeps: the scenario text and the scale.
const kept = {
    read(name) {
        try {
            return sessionStorage.getItem(`bench.${name}`);
        } catch {
            return null;
        }
    },
    write(name, value) {
        try {
            sessionStorage.setItem(`bench.${name}`, value);
        } catch {
            // a browser that keeps nothing keeps nothing
        }
    },
};

function keepAcrossReloads() {
    const text = kept.read('scenarioText');
    if (text !== null && $('scenario-text').value === '') $('scenario-text').value = text;
    $('scenario-text').addEventListener('input', () => kept.write('scenarioText', $('scenario-text').value));
    const scale = Number(kept.read('scale'));
    if (scales.includes(scale)) bench.keptScale = scale;
}

function start() {
    document.body.dataset.busy = '0';
    bench.lostSince = null;
    wire();
    keepAcrossReloads();
    report('Move a value, click a knob or play a flight.');
    connect();
}

start();
