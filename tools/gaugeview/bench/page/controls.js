// The values panel: a control for each token a module reads, each sending
// its changes in a lane of its own so that only the latest waits.
import {change} from './api.js';
import {$, bench, changeTo, element} from './page-state.js';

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

export function showProblem(control, message) {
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

    if (control.kind === 'number') numberInputs(row, control, id, inputs);
    else if (control.kind === 'integer') integerInputs(row, control, id, inputs);
    else textInputs(row, control, id, inputs);
    row.root = element('div', {className: 'control', 'data-token': control.token, 'data-name': control.name},
                       [title, meaning, inputs, row.problem]);
    row.search = `${control.name} ${control.token} ${control.meaning}`.toLowerCase();
    $('controls').append(row.root);
    return row;
}

function numberInputs(row, control, id, inputs) {
    row.slider = element('input', {type: 'range', min: control.slider.least, max: control.slider.most,
                                   step: control.slider.step, 'aria-label': `${control.name}, slider`});
    row.field = element('input', {type: 'text', id, className: 'number', inputMode: 'decimal',
                                  spellcheck: false, title: 'Any number, nan, inf or -inf; Enter sets it'});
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
}

function integerInputs(row, control, id, inputs) {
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
}

function textInputs(row, control, id, inputs) {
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

// A field being edited keeps what is typed in it, unless `everyField`: the
// values of a bench started afresh, which never had what was typed.
function updateControl(row, control, everyField) {
    row.given.textContent = control.given ? 'set here' : '';
    row.reset.disabled = !control.given;
    const editing = !everyField && document.activeElement === row.field;
    if (control.kind === 'text') {
        if (!editing) row.field.value = control.value;
        if (everyField || document.activeElement !== row.noText) row.noText.checked = control.noText;
        row.field.disabled = control.noText;
        return;
    }
    if (!editing) row.field.value = control.value;
    if (row.slider && (everyField || (bench.heldSlider !== row.slider && document.activeElement !== row.slider))) {
        const number = Number(control.value);
        if (Number.isFinite(number)) row.slider.value = String(number);
    }
}

export function showControls(state) {
    const everyField = bench.freshValues;
    bench.freshValues = false;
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
        updateControl(row, control, everyField);
    }
    applyFilter();
}

export function applyFilter() {
    const words = $('filter').value.toLowerCase().split(/\s+/).filter(Boolean);
    for (const row of bench.controls.values()) row.root.hidden = !words.every((word) => row.search.includes(word));
}

// A bench started afresh: no message of the bench before stays.
export function clearProblems() {
    for (const [token] of bench.controls) showProblem({token}, '');
}
