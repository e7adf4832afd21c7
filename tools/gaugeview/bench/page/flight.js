// The flight: a scenario loaded on the bench, its transport in the dock and
// its keys, which act while no control has the focus.
import {act, busyDuring, call, change, inTurn, RequestFailure} from './api.js';
import {$, acrossReloads, bench, downloadName, element, failed, longestScenarioText, modulesName, report, saveText}
    from './page-state.js';

export function showScenario(state) {
    const scenario = state.scenario;
    $('transport').hidden = !scenario;
    $('close-scenario').hidden = !scenario;
    showPlaying(Boolean(scenario && scenario.playing));
    if (!scenario) return;
    const timeline = $('timeline');
    timeline.max = String(scenario.frames - 1);
    if (document.activeElement !== timeline || !bench.scrubbing) timeline.value = String(scenario.frame);
    $('time').textContent = `${scenario.time} of ${scenario.length} · frame ${scenario.frame} of ` +
                            `${scenario.frames - 1} · ${scenario.fps} fps · ${scenario.source}`;
    showKeyFrames(scenario);
}

function showKeyFrames(scenario) {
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

// Play or Pause as the bench has it, whichever page started the flight.
function showPlaying(playing) {
    const button = $('play');
    const text = playing ? '⏸ Pause' : '▶ Play';
    if (button.textContent !== text) button.textContent = text;
    button.setAttribute('aria-pressed', String(playing));
}

// A seek pauses the flight on the bench.
function seek(frame) {
    return change('seek', '/api/scenario/seek', {frame}).catch(failed);
}

export function step(by) {
    const scenario = bench.state && bench.state.scenario;
    if (!scenario) return;
    seek(Math.max(0, Math.min(scenario.frames - 1, scenario.frame + by)));
}

// The bench plays the flight on its own clock and sends each frame to every
// page: one flight, whichever page asks.
async function setPlaying(playing) {
    try {
        await inTurn(() => act('/api/play', {playing}));
    } catch (error) {
        failed(error);
    }
}

export function togglePlay() {
    const scenario = bench.state && bench.state.scenario;
    if (!scenario) return;
    // The Play button shows at once what was asked; the state confirms it.
    showPlaying(!scenario.playing);
    setPlaying(!scenario.playing);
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

// The page stays where it is: the transport comes in the dock, always in view.
async function loadScenario(body, what) {
    $('scenario-error').hidden = true;
    try {
        const state = await inTurn(() => act('/api/scenario', body));
        // A scenario line opens at its last frame, the state it holds.
        const at = state?.scenario?.frame > 0 ? 'at its last frame, the state the line holds' : 'at its first frame';
        report(`${what} loaded: every module started afresh ${at}`);
    } catch (error) {
        if (error.status === 422 || error.status === 413) {
            showScenarioError(error);
            report(`${what} was not loaded: see the error under the flight`, true);
        } else {
            failed(error);
        }
    }
}

async function loadBuiltin() {
    try {
        if (bench.builtinText === null) bench.builtinText = await inTurn(() => call('GET', '/api/builtin-scenario'));
        $('scenario-text').value = bench.builtinText;
        acrossReloads.write('scenarioText', bench.builtinText);
    } catch (error) {
        failed(error);
    }
    bench.scenarioName = null;
    await loadScenario({builtin: true}, 'the built-in flight');
}

async function loadFile(event) {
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
    acrossReloads.write('scenarioText', text);
    bench.scenarioName = file.name;
    await loadScenario({source: file.name, text}, file.name);
}

// The text as typed, loaded or not, under the file's name it came from or
// after the gauges and the time.
function saveScenarioText() {
    const name = bench.scenarioName || (bench.state ? downloadName(modulesName(bench.state), '.scenario')
                                                    : downloadName('bench', '.scenario'));
    saveText($('scenario-text').value, name);
    report(`the scenario text saved as ${name}`);
}

async function closeScenario() {
    try {
        await inTurn(() => act('/api/scenario/close', {}));
        report('scenario closed: the values stay as they are');
    } catch (error) {
        failed(error);
    }
}

export function wireFlight() {
    $('load-builtin').addEventListener('click', () => busyDuring(loadBuiltin));
    $('scenario-file').addEventListener('change', (event) => busyDuring(() => loadFile(event)));
    $('load-text').addEventListener('click', () =>
        loadScenario({source: bench.scenarioName || 'scenario text', text: $('scenario-text').value}, 'the text'));
    $('save-text').addEventListener('click', saveScenarioText);
    $('close-scenario').addEventListener('click', closeScenario);
    $('play').addEventListener('click', togglePlay);
    $('step-back').addEventListener('click', () => step(-1));
    $('step-on').addEventListener('click', () => step(1));
    $('to-start').addEventListener('click', () => step(-Infinity));
    $('to-end').addEventListener('click', () => step(Infinity));
    const timeline = $('timeline');
    timeline.addEventListener('pointerdown', () => (bench.scrubbing = true));
    timeline.addEventListener('pointerup', () => (bench.scrubbing = false));
    timeline.addEventListener('input', () => seek(Number(timeline.value)));
    document.addEventListener('keydown', flightKey);
}

// A control in focus keeps its keys: Space and Enter press a button, tick a
// checkbox, open a summary, type in a field, as the browser has them.
const controls = 'button, input, select, textarea, summary, a[href], [contenteditable], [tabindex]';

function onAControl(target) {
    return target instanceof Element && target !== document.body && Boolean(target.closest(controls));
}

// Space, ',' '.' and Home act on the flight while no control has the focus;
// with no flight loaded they do what they would anyway.
function flightKey(event) {
    if (!['.', ',', ' ', 'Home'].includes(event.key)) return;
    if (event.ctrlKey || event.metaKey || event.altKey || onAControl(event.target)) return;
    if (!bench.state || !bench.state.scenario) return;
    event.preventDefault();
    if (event.key === ' ') togglePlay();
    else if (event.key === ',') step(-1);
    else if (event.key === '.') step(1);
    else step(-Infinity);
}
