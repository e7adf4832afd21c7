// The inspector: the table of one module's elements, the element under the
// pointer and the one chosen, outlined on the module's picture.
import {describeElement, refreshOutlines} from './cards.js';
import {$, bench, element} from './page-state.js';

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

export function setHovered(mark) {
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

export function showInspector() {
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
    while (body.rows.length < elements.length) addRow(body);
    $('elements-of').textContent = module ? `The elements of ${module.name}, in tree order` : '';
    const filter = $('element-filter').value.trim().toLowerCase();
    elements.forEach((row, i) => updateRow(body.rows[i], row, i, filter));
    showPointed(state);
}

function addRow(body) {
    const tr = body.insertRow();
    // One tab stop for the whole table; the arrow keys go from row to row.
    tr.tabIndex = body.rows.length === 1 ? 0 : -1;
    for (let i = 0; i < 11; ++i) tr.insertCell();
    const index = body.rows.length - 1;
    tr.addEventListener('click', () => choose({module: bench.inspected, index}));
    tr.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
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

function updateRow(tr, row, i, filter) {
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
}

function showPointed(state) {
    const pointed = bench.hovered && state.modules[bench.hovered.module] &&
                    state.modules[bench.hovered.module].elements[bench.hovered.index];
    const chosen = bench.chosen && state.modules[bench.chosen.module] &&
                   state.modules[bench.chosen.module].elements[bench.chosen.index];
    const of = (mark) => state.modules[mark.module].name;
    $('pointed').textContent = [pointed ? `under the pointer: ${of(bench.hovered)} ${describeElement(pointed)}` : '',
                                chosen ? `chosen: ${of(bench.chosen)} ${describeElement(chosen)}` : '']
                                   .filter(Boolean).join(' · ');
}

export function wireInspector() {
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
    document.addEventListener('keydown', (event) => {
        if (event.key !== 'Escape') return;
        bench.chosen = null;
        showInspector();
        refreshOutlines();
    });
}
