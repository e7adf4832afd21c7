// The bench's API and its live channel: the page's one queue of requests,
// the live socket's pictures and state changes, and the connection's state.
// What the page makes of them the entry module hands in as `handlers`.
import {setBusy} from './page-state.js';

export class RequestFailure extends Error {
    constructor(message, status, details) {
        super(message);
        this.status = status;
        this.details = details || {};
    }
}

// A request of the page's own (a file, the built-in flight's text).
export async function call(method, path) {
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
    // module index -> {serial, bitmap}: the newest that came, its bitmap
    // once decoded if no card took it yet
    pictures: new Map(),
    decoding: 0,         // pictures that came and are being decoded
    held: null,          // the texts that wait while a new picture is decoded and painted
    state: null,         // the state as the changes so far made it
};
const reconnectEvery = 1000;

// A picture's bytes as an address that the image loads from at once, with
// no request: a blob's address goes through the browser's loader.
function pngAddress(png) {
    let text = '';
    for (let i = 0; i < png.length; i += 8192) text += String.fromCharCode(...png.subarray(i, i + 8192));
    return `data:image/png;base64,${btoa(text)}`;
}

// A PNG decoded off the page's thread, ready to draw at once. The image
// decoder takes the bytes as they are; a blob (where the page is not a
// secure context, and the decoder missing) goes through the browser's
// blob registry first, which costs about as much again as the decoding.
async function decode(png) {
    if (typeof ImageDecoder !== 'function') return createImageBitmap(new Blob([png], {type: 'image/png'}));
    const decoder = new ImageDecoder({data: png, type: 'image/png'});
    try {
        const {image} = await decoder.decode();
        try {
            return await createImageBitmap(image);
        } finally {
            image.close();
        }
    } finally {
        decoder.close();
    }
}

// What the live channel hands on: state(state) with each state as changed,
// picture(module, {serial, bitmap}) with each picture decoded (true if it
// was put in place; the taker closes the bitmap),
// opened() when a socket opens, connection(answering) when the bench
// answers again or stops answering.
let handlers = null;

export function connect(given) {
    handlers = given;
    openSocket();
}

// The newest picture that came for a module, {serial, bitmap}: the bitmap
// is null while it is decoded, or once a card has taken it.
export const pushedPicture = (module) => live.pictures.get(module);

function forgetPicture(module) {
    const old = live.pictures.get(module);
    if (old && old.bitmap) old.bitmap.close();
    live.pictures.delete(module);
}

function openSocket() {
    const socket = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/api/live`);
    socket.binaryType = 'arraybuffer';
    live.socket = socket;
    live.greeted = false;
    socket.addEventListener('open', () => {
        // A bench, maybe a new one, greets the page with every picture.
        for (const module of [...live.pictures.keys()]) forgetPicture(module);
        handlers.opened();
    });
    socket.addEventListener('message', (event) => {
        if (typeof event.data !== 'string') takePicture(new Uint8Array(event.data));
        else if (live.held) {
            noteAnswer(event.data);
            live.held.push(event.data);
        } else takeText(JSON.parse(event.data));
    });
    socket.addEventListener('close', () => {
        if (live.socket !== socket) return;
        live.socket = null;
        const failure = new RequestFailure('the bench does not answer; is gaugeview still running?', 0);
        for (const {reject} of live.waiting.values()) reject(failure);
        live.waiting.clear();
        handlers.connection(false, failure);
        setTimeout(openSocket, reconnectEvery);
    });
}

// Each picture is decoded as soon as it has come, and goes to its card
// unless a newer one came while it was decoded. The state and the rest of
// the page wait until the newest is painted, then follow in the order they came.
function takePicture(bytes) {
    if (bytes.length < 8) return;  // no picture at all: the state's serial asks the route
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
    const module = view.getUint32(0);
    const serial = view.getUint32(4);
    const newest = {serial, bitmap: null};
    forgetPicture(module);
    live.pictures.set(module, newest);
    if (!live.held) live.held = [];
    live.decoding += 1;
    setBusy(1);
    decode(bytes.subarray(8))
        .then((bitmap) => {
            if (live.pictures.get(module) !== newest) bitmap.close();
            else if (!handlers.picture(module, {serial, bitmap})) newest.bitmap = bitmap;
        }, () => {
            // Not a picture: the state's serial asks the picture route for it.
            if (live.pictures.get(module) === newest) live.pictures.delete(module);
        })
        .finally(() => {
            live.decoding -= 1;
            setBusy(-1);
            if (live.decoding === 0) releaseHeld();
        });
}

function releaseHeld() {
    afterPaint().then(() => {
        if (live.decoding > 0 || !live.held) return;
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
    let state = live.state;
    for (const change of message.changes) {
        if (change.at.length === 0) {
            state = change.value;
            continue;
        }
        let place = state;
        for (const step of change.at.slice(0, -1)) place = place[step];
        place[change.at[change.at.length - 1]] = change.value;
    }
    live.state = state;
    handlers.state(state);
    if (!live.greeted) {
        live.greeted = true;
        handlers.connection(true);
    }
}

// The bench answers the actions in the order they came; one whose text it
// could not read it answers with no id.
function takeReply(message) {
    const id = message.reply === null ? live.waiting.keys().next().value : message.reply;
    const waiting = live.waiting.get(id);
    if (!waiting) return;
    live.waiting.delete(id);
    waiting.answered();
    if (message.error) waiting.reject(new RequestFailure(message.error, message.status, message));
    else waiting.resolve('hit' in message ? {...live.state, hit: message.hit} : live.state);
}

// A change to the bench, as the POST of that route would make it; resolves
// with the state it made, once that state has been shown.
// The promise has `answered`, which resolves as soon as the bench's answer
// has come, before the page shows what it made.
export function act(path, body) {
    let answered;
    const answer = new Promise((resolve) => (answered = resolve));
    const shown = new Promise((resolve, reject) => {
        const socket = live.socket;
        if (!socket || socket.readyState !== WebSocket.OPEN || !live.greeted) {
            answered();
            reject(new RequestFailure('the bench does not answer; is gaugeview still running?', 0));
            return;
        }
        const id = live.nextId++;
        live.waiting.set(id, {resolve, reject, answered});
        socket.send(JSON.stringify({...body, id, post: path}));
    });
    shown.answered = answer;
    return shown;
}

// An answer that came while a picture is painted: the action it answers is
// answered now, though what it made shows after the picture. Only answers
// are looked into, never a state, which may be large.
const longestAnswer = 1 << 16;
function noteAnswer(text) {
    if (text.length > longestAnswer || !text.includes('"reply"')) return;
    let message;
    try {
        message = JSON.parse(text);
    } catch {
        return;
    }
    if (!('reply' in message)) return;
    const id = message.reply === null ? live.waiting.keys().next().value : message.reply;
    live.waiting.get(id)?.answered();
}

// As inTurn, but the next action in turn may go as soon as this one is
// answered, rather than once what it made is shown: a change that follows
// the hand waits for no painting.
function inTurnAnswered(work) {
    setBusy(1);
    let answered;
    const next = new Promise((resolve) => (answered = resolve));
    const result = chain.then(() => {
        const shown = work();
        (shown.answered ?? shown).then(answered, answered);
        return shown;
    });
    chain = next;
    const done = () => setBusy(-1);
    result.then(done, done);
    return {result, answered: next};
}

// Actions one after another, so that their answers come in order. The
// page counts as busy from the moment an action is asked for.
let chain = Promise.resolve();
export function inTurn(work) {
    setBusy(1);
    const result = chain.then(work, work);
    chain = result.catch(() => {});
    const done = () => setBusy(-1);
    result.then(done, done);
    return result;
}

// An event's work that waits on more than one request, busy throughout.
export async function busyDuring(work) {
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
export function change(lane, path, body) {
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
        const {result, answered} = inTurnAnswered(() => act(job.path, job.body));
        result.then(job.resolve, job.reject);
        await answered;
    }
    queue.running = false;
    setBusy(-1);
}

async function fetched(path) {
    let response;
    try {
        response = await fetch(path);
    } catch (error) {
        throw new RequestFailure(`the bench does not answer (${error.message}); is gaugeview still running?`, 0);
    }
    if (!response.ok) {
        const data = await response.json().catch(() => ({}));
        throw new RequestFailure(data.error || `${response.status} ${response.statusText}`, response.status, data);
    }
    return response;
}

// A picture the bench makes on request (a kept one, a difference), as an
// address to show it from, and the count of differing pixels if it says one.
export async function picture(path) {
    const response = await fetched(path);
    const bytes = new Uint8Array(await response.arrayBuffer());
    return {address: pngAddress(bytes), differing: response.headers.get('X-Differing-Pixels')};
}

// A module's picture from the picture route, decoded: {serial, bitmap}.
export async function decodedPicture(path, serial) {
    const response = await fetched(path);
    const bitmap = await decode(await response.arrayBuffer());
    return {serial: Number(response.headers.get('X-Gauge-Serial') ?? serial), bitmap};
}
