// The bench's page: shows what the bench sends on the page's live socket as
// it happens (each new picture, then what changed in the state), whoever
// made the change, and sends the user's changes on the same socket one at a
// time. For a slider only the latest position waits while a change is on its
// way, so the gauge follows the hand.
//
// The page's parts, each a module: api.js talks to the bench, cards.js
// shows the gauges, controls.js the values, inspector.js the elements,
// flight.js the scenario; page-state.js holds the page's own state. This one
// puts them together and follows the bench as a whole.
import {act, connect, inTurn} from './api.js';
import {refreshOutlines, showGauges, takePushedPicture} from './cards.js';
import {applyFilter, showControls} from './controls.js';
import {showScenario, wireFlight} from './flight.js';
import {showInspector, wireInspector} from './inspector.js';
import {$, bench, element, failed, kept, report, scales, setBusy} from './page-state.js';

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
    window.addEventListener('resize', refreshOutlines);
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
    if (answering && wasLost) report('the bench answers again');
}

function keepAcrossReloads() {
    const text = kept.read('scenarioText');
    if (text !== null && $('scenario-text').value === '') $('scenario-text').value = text;
    $('scenario-text').addEventListener('input', () => kept.write('scenarioText', $('scenario-text').value));
    const scale = Number(kept.read('scale'));
    if (scales.includes(scale)) bench.keptScale = scale;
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
