// The bench's page: shows what the bench sends on the page's live socket as
// it happens (each new picture, then what changed in the state), whoever
// made the change, and sends the user's changes on the same socket one at a
// time. For a slider only the latest position waits while a change is on its
// way, so the gauge follows the hand.
//
// The page's parts, each a module: api.js talks to the bench, cards.js
// shows the gauges, controls.js the values, inspector.js the elements,
// flight.js the scenario, compare.js the states kept on the bench;
// page-state.js holds the page's own state. This one puts them together
// and follows the bench as a whole.
import {act, connect, inTurn} from './api.js';
import {refreshOutlines, showGauges, takePushedPicture} from './cards.js';
import {showKept, wireCompare} from './compare.js';
import {applyFilter, clearProblems, showControls} from './controls.js';
import {showScenario, wireFlight} from './flight.js';
import {showGif, wireGif} from './gif.js';
import {showInspector, wireInspector} from './inspector.js';
import {$, acrossReloads, bench, downloadName, element, failed, largestScale, modulesName, report, scales,
        setBusy} from './page-state.js';

function show(state) {
    if (!state) return;
    const first = !bench.state;
    if (!first && state.identity !== bench.identity) freshBench(bench.state, state);
    bench.identity = state.identity;
    followScale(first, state);
    bench.state = state;
    $('outside').checked = state.outside;
    if (bench.fit) bench.scale = fitScale(state);
    showGauges(state);
    showEvents(state);
    // The first cards' own header and notes count in what fits.
    if (first && bench.fit) refit();
    if (first) showTheRest();
    else whenIdle(showTheRest);
}

// Each module's latest event in the dock, with the module's name and the
// time; a status line about a module gives way to its next event.
function showEvents(state) {
    const events = state.events || [];
    const key = JSON.stringify(events.map((event) => event.serial));
    if (bench.eventsKey === key) return;
    const before = bench.eventSerials;
    bench.eventsKey = key;
    bench.eventSerials = new Map(events.map((event) => [event.module, event.serial]));
    const status = $('status');
    const line = (event) => `${event.name}: ${event.text}`;
    $('events').replaceChildren(...events.map((event) => {
        const at = new Date(event.at);
        const time = element('time', {text: at.toLocaleTimeString(), dateTime: at.toISOString()});
        return element('li', {className: event.failed ? 'failed' : '', title: line(event),
                               'data-module': String(event.module), 'data-kind': event.kind},
                       [time, line(event)]);
    }));
    for (const event of events)
        if (before.get(event.module) !== event.serial && status.dataset.module === String(event.module)) {
            status.textContent = line(event);
            status.classList.toggle('failed', event.failed);
        }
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
    showGif(state);
    showKept(state);
    showInspector();
    $('line').textContent = state.line;
    $('save-line').download = downloadName(modulesName(state), '.scenario');
}

// The rest waits until no new state has come for a moment, but never
// longer than a quarter second, so that it follows a flight as it plays.
// While the hand holds a slider it waits for the hand to rest (a quarter
// second without a change) or let go, and at most a second: laid out in the
// middle of a drag, it would hold up the next picture by a frame.
const settleMilliseconds = 50;
const longestWait = 250;
const restingMilliseconds = 250;
const longestWaitWhileHeld = 1000;
let idleWork = null;
function whenIdle(work) {
    if (!idleWork) {
        idleWork = {work, asked: performance.now(), timer: 0, waiting: false};
        setBusy(1);
    }
    idleWork.work = work;
    // Its idle callback is on its way, or it has waited long enough.
    const held = bench.heldSlider !== null;
    const longest = held ? longestWaitWhileHeld : longestWait;
    if (idleWork.waiting || (idleWork.timer && performance.now() - idleWork.asked > longest)) return;
    armIdleWork(held ? restingMilliseconds : settleMilliseconds);
}

function armIdleWork(delay) {
    clearTimeout(idleWork.timer);
    idleWork.timer = setTimeout(runIdleWork, delay);
}

function runIdleWork() {
    idleWork.waiting = true;
    const run = () => {
        const {work: due} = idleWork;
        idleWork = null;
        try {
            due();
        } finally {
            setBusy(-1);
        }
    };
    if (window.requestIdleCallback) requestIdleCallback(run, {timeout: 100});
    else run();
}

// The slider the hand holds: the rest waits for it, and its value follows
// the hand rather than the states that come meanwhile.
document.addEventListener('pointerdown', (event) => {
    if (event.target instanceof HTMLInputElement && event.target.type === 'range') bench.heldSlider = event.target;
}, true);
function letGo() {
    if (bench.heldSlider === null) return;
    bench.heldSlider = null;
    // Let go: the rest follows as after any change.
    if (idleWork && !idleWork.waiting) armIdleWork(settleMilliseconds);
}
for (const end of ['pointerup', 'pointercancel']) document.addEventListener(end, letGo, true);
// A release the page never saw (outside the window, or as it lost focus).
document.addEventListener('pointermove', (event) => {
    if (event.buttons === 0) letGo();
}, true);
window.addEventListener('blur', letGo);

// The scale: 'fit', the page's own, or a number, the bench's for every
// page. A number another page chose is this page's too.
function followScale(first, state) {
    if (first) {
        bench.fit = acrossReloads.read('scale') !== 'number';
        showScales();
    } else if (state.scale !== bench.state.scale) {
        bench.fit = false;
    }
    if (!bench.fit) bench.scale = state.scale;
    markScale();
}

function showScales() {
    const group = $('scale');
    group.querySelectorAll('button').forEach((button) => button.remove());
    const fit = element('button', {type: 'button', text: 'fit',
                                   title: 'The largest scale at which each gauge fits its column and the window'});
    fit.dataset.scale = 'fit';
    fit.addEventListener('click', () => {
        bench.fit = true;
        acrossReloads.write('scale', 'fit');
        bench.scale = fitScale(bench.state);
        markScale();
        showGauges(bench.state);
    });
    group.append(fit);
    for (const scale of scales) {
        const button = element('button', {type: 'button', text: `${scale}×`});
        button.dataset.scale = String(scale);
        button.addEventListener('click', () => chooseScale(scale));
        group.append(button);
    }
}

async function chooseScale(scale) {
    bench.fit = false;
    bench.scale = scale;
    acrossReloads.write('scale', 'number');
    markScale();
    showGauges(bench.state);
    try {
        await inTurn(() => act('/api/scale', {scale}));
    } catch (error) {
        failed(error);
    }
}

function markScale() {
    for (const button of $('scale').querySelectorAll('button')) {
        const pressed = bench.fit ? button.dataset.scale === 'fit' : button.dataset.scale === String(bench.scale);
        button.setAttribute('aria-pressed', String(pressed));
    }
}

// The largest whole scale at which every gauge's picture, the outside view's if
// shown, is seen whole in its card: within the panel's width, and between
// the top of the first row of cards and the dock, as each card's own frame
// (its padding, border, header and notes) leaves room for it.
function fitScale(state) {
    const panel = $('panel');
    const style = getComputedStyle(panel);
    const panelWidth = panel.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const dock = $('dock').getBoundingClientRect().height;
    const firstRow = $('gauges').getBoundingClientRect().top + window.scrollY;
    // A few pixels spare for the scroll bars' room.
    const spare = 4;
    const room = [];
    for (const [index, card] of bench.cards) {
        const picture = state.modules[index] && state.modules[index].picture;
        if (!picture) continue;
        const cardStyle = getComputedStyle(card.root);
        const sides = ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth']
            .reduce((sum, side) => sum + parseFloat(cardStyle[side]), 0);
        const shown = card.pictures.getBoundingClientRect();
        // Before its first layout a card is taken to have a header and a line of notes.
        const above = card.root.isConnected && shown.height > 0
            ? shown.top - card.root.getBoundingClientRect().top : 80;
        const boxHeight = parseFloat(getComputedStyle(card.pictures).maxHeight);
        const height = Math.min(window.innerHeight - dock - firstRow - above, Number.isFinite(boxHeight)
            ? boxHeight : Infinity) - spare;
        room.push({picture, width: panelWidth - sides - spare, height});
    }
    const fits = (scale) => room.every(({picture, width, height}) =>
        picture.width * scale <= width && picture.height * scale <= height);
    for (let scale = largestScale; scale > 1; --scale)
        if (fits(scale)) return scale;
    return 1;
}

// The dock's height as it is, so that the page scrolls above it.
function followDock() {
    const dock = $('dock');
    const observer = new ResizeObserver(() => {
        document.documentElement.style.setProperty('--dock', `${dock.getBoundingClientRect().height}px`);
        if (bench.fit && bench.state) refit();
    });
    observer.observe(dock);
    window.addEventListener('resize', () => {
        refreshOutlines();
        if (bench.fit && bench.state) refit();
    });
}

function refit() {
    const scale = fitScale(bench.state);
    if (scale === bench.scale) return;
    bench.scale = scale;
    showGauges(bench.state);
}

async function copyLine() {
    try {
        await navigator.clipboard.writeText($('line').textContent);
        report('scenario line copied');
    } catch {
        getSelection().selectAllChildren($('line'));
        report('the browser keeps the clipboard closed: the line is selected, copy it by hand');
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
    $('copy-line').addEventListener('click', copyLine);
    wireInspector();
    wireFlight();
    wireCompare();
    wireGif();
    $('set-again').addEventListener('click', setAgain);
    followDock();
}

// --- Following the bench -----------------------------------------------------
// Whatever changes the bench (another page, the flight, a module file
// rebuilt, a module's crash) comes on the live socket. A bench that goes
// away is said so in the dock, the pictures stay, and the page carries on
// once a bench answers at that address again.

function showConnection(answering, failure) {
    if (!answering && !bench.state) failed(failure);
    const connection = $('connection');
    if (answering === (bench.lostSince === null)) return;
    const wasLost = bench.lostSince !== null;
    bench.lostSince = answering ? null : new Date();
    connection.className = answering ? 'connected' : 'lost';
    connection.textContent = answering ? 'connected'
        : `the bench does not answer (since ${bench.lostSince.toLocaleTimeString()}); trying again`;
    if (!answering || !wasLost) return;
    // What was refused while the bench was away is no longer so.
    clearProblems();
    if ($('fresh-bench').hidden) report('the bench answers again');
}

// A bench started afresh at the address: the page offers to set what it
// had there again, its line, and says nothing stale of the bench before.
function freshBench(before, now) {
    bench.freshValues = true;
    clearProblems();
    $('scenario-error').hidden = true;
    bench.lostLine = before.line !== now.line ? before.line : null;
    $('fresh-bench').hidden = bench.lostLine === null;
    report(bench.lostLine === null ? 'a bench started afresh answers, with the same values'
                                   : 'a bench started afresh answers: its values are its own');
}

async function setAgain() {
    const text = bench.lostLine;
    if (text === null) return;
    try {
        await inTurn(() => act('/api/line', {text}));
        bench.lostLine = null;
        $('fresh-bench').hidden = true;
        report('the values and clicks this page had are set again');
    } catch (error) {
        failed(error);
    }
}

function keepAcrossReloads() {
    const text = acrossReloads.read('scenarioText');
    if (text !== null && $('scenario-text').value === '') $('scenario-text').value = text;
    $('scenario-text').addEventListener('input',
                                        () => acrossReloads.write('scenarioText', $('scenario-text').value));
}

function start() {
    document.body.dataset.busy = '0';
    wire();
    keepAcrossReloads();
    report('Move a value, click a knob or play a flight.');
    connect({
        state: show,
        picture: takePushedPicture,
        opened: () => {
            for (const card of bench.cards.values()) card.shownSerial = -1;
        },
        connection: showConnection,
    });
}

start();
