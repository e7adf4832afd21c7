// Compare: states kept by name on the bench (their values, clicks and
// pictures), each shown beside now or as the difference from now, brought
// back in one step, and saved as its scenario line.
import {act, inTurn, picture} from './api.js';
import {$, bench, downloadName, element, failed, modulesName, report} from './page-state.js';

// The kept states' list, drawn again only when it changed.
export function showKept(state) {
    const key = JSON.stringify(state.kept) + JSON.stringify(bench.compared);
    const list = $('kept-states');
    if (list.dataset.key !== key) {
        list.dataset.key = key;
        list.replaceChildren(...state.kept.map(keptRow));
    }
    if (bench.compared && !state.kept.some((kept) => kept.name === bench.compared.name)) bench.compared = null;
    showCompared(state);
}

function keptRow(kept) {
    const name = kept.name;
    const shown = (how) => Boolean(bench.compared && bench.compared.name === name && bench.compared.how === how);
    const toggle = (how, text) => {
        const button = element('button', {type: 'button', text, 'aria-pressed': String(shown(how)),
                                          'aria-label': `${text}: ${name}`});
        button.addEventListener('click', () => compare(shown(how) ? null : {name, how}));
        return button;
    };
    const back = element('button', {type: 'button', text: `Back to ${name}`});
    back.addEventListener('click', () => restore(name));
    const save = element('a', {className: 'button', text: 'Save line', 'aria-label': `Save ${name}'s scenario line`,
                               href: `data:text/plain;charset=utf-8,${encodeURIComponent(`${kept.line}\n`)}`,
                               download: downloadName(`${modulesName(bench.state)}-${name}`, '.scenario'),
                               title: kept.line});
    return element('li', {'data-name': name},
                   [element('b', {text: name}), toggle('beside', 'Beside now'), toggle('difference', 'Difference'),
                    back, save]);
}

function compare(what) {
    bench.compared = what;
    for (const card of bench.cards.values()) card.comparedKey = null;
    showKept(bench.state);
}

// Each card shows the kept picture, or the difference, beside its own; a
// new picture of now asks for the difference again.
function showCompared(state) {
    for (const [index, card] of bench.cards) {
        const module = state.modules[index];
        const what = bench.compared;
        if (!what || !module || !module.picture) {
            card.compared.hidden = true;
            card.comparedKey = null;
            continue;
        }
        const key = `${what.name} ${what.how} ${bench.scale} ${what.how === 'difference' ? module.serial : ''}`;
        if (card.comparedKey === key) continue;
        card.comparedKey = key;
        showComparedPicture(card, index, what, key);
    }
}

async function showComparedPicture(card, index, what, key) {
    const route = what.how === 'difference' ? '/api/difference' : '/api/kept-picture';
    const query = `module=${index}&name=${encodeURIComponent(what.name)}&scale=${bench.scale}`;
    try {
        const got = await inTurn(() => picture(`${route}?${query}`));
        if (card.comparedKey !== key) return;
        const image = element('img', {src: got.address, alt: `${what.name} ${what.how === 'difference'
            ? 'against now: the pixels that differ in magenta' : 'as kept'}`});
        const caption = what.how === 'difference'
            ? `${what.name} against now: ${got.differing} ${got.differing === '1' ? 'pixel differs' : 'pixels differ'}`
            : `${what.name}, as kept`;
        card.compared.replaceChildren(image, element('figcaption', {text: caption}));
        card.compared.hidden = false;
        await image.decode().catch(() => {});
    } catch (error) {
        if (card.comparedKey !== key) return;
        card.compared.replaceChildren(element('figcaption', {className: 'error', text: error.message}));
        card.compared.hidden = false;
    }
}

async function keep(event) {
    event.preventDefault();
    const name = $('keep-name').value.trim();
    $('compare-error').hidden = true;
    try {
        await inTurn(() => act('/api/keep', {name}));
        report(`the state kept as ${name}`);
        $('keep-name').value = nextName(name);
    } catch (error) {
        $('compare-error').hidden = false;
        $('compare-error').textContent = error.message;
        failed(error);
    }
}

// A after A, B after B: the next state gets the next letter.
function nextName(name) {
    if (!/^[A-Y]$/.test(name)) return name;
    return String.fromCharCode(name.charCodeAt(0) + 1);
}

async function restore(name) {
    try {
        await inTurn(() => act('/api/restore', {name}));
        report(`back to ${name}: its values and clicks`);
    } catch (error) {
        failed(error);
    }
}

export function wireCompare() {
    $('keep-form').addEventListener('submit', keep);
}
