// The page's own state, declared in one place, and the few helpers every
// part of the page uses: elements by id, new elements, the busy count and
// the status line.

// The scales offered on the page; 'fit' is the largest whole one up to the
// bench's largest at which every gauge fits its column and the window
// above the dock.
export const scales = [1, 2, 3, 4, 6, 8];
export const largestScale = 8;
export const longestScenarioText = 256 * 1024;

export const bench = {
    state: null,          // the bench's state as it came last, changes applied
    identity: null,       // the bench's identity: another one is a bench started afresh
    fit: true,            // the scale follows the window ('fit') rather than a chosen one
    scale: 3,             // the scale the cards show now
    cards: new Map(),     // module index -> the card's elements
    controls: new Map(),  // token -> the control's elements
    chosen: null,         // {module, index}: the element outlined until chosen again
    hovered: null,        // {module, index}: the element under the pointer
    inspected: 0,         // the module the inspector shows
    scrubbing: false,     // the time line is held by the pointer
    heldSlider: null,     // the value's slider the pointer holds, or null
    busy: 0,              // actions on their way, pictures loading and the rest of the page to follow
    builtinText: null,    // the built-in flight's text, once asked for
    scenarioName: null,   // the file the scenario text came from
    lostSince: null,      // when the bench stopped answering, or null
    lostLine: null,       // the line of the bench that went away, to set again on a new one
    freshValues: false,   // the next values shown are a fresh bench's: every field takes them, the focused one too
    eventsKey: null,      // the modules' events the dock shows, by their serials
    eventSerials: new Map(),  // module index -> the serial of its event shown
    compared: null,       // {name, how: 'beside' | 'difference'}: the kept state shown beside now
};

export const $ = (id) => document.getElementById(id);

export function element(tag, properties = {}, children = []) {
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

// Sets a property only when it differs: a write of the same text still lays
// the page out again.
export function changeTo(target, name, value) {
    if (target[name] !== value) target[name] = value;
}

export function setBusy(change) {
    bench.busy += change;
    document.body.dataset.busy = String(bench.busy);
}

export function report(message, failed = false) {
    const status = $('status');
    status.textContent = message;
    status.classList.toggle('failed', failed);
    delete status.dataset.module;
}

export function failed(error) {
    report(error.message, true);
}

// What an action on a gauge did, on the gauge's own card as well as in the dock.
export function reportOn(index, message, failedToo = false) {
    report(message, failedToo);
    // The module's next event replaces it: nothing said of a module stays once untrue.
    $('status').dataset.module = String(index);
    const card = bench.cards.get(index);
    if (card) showNote(card, message);
}

export function showNote(card, message) {
    card.note.hidden = false;
    card.note.textContent = message;
    card.note.classList.add('fresh');
    clearTimeout(card.noteTimer);
    card.noteTimer = setTimeout(() => card.note.classList.remove('fresh'), 5000);
}

// What a reload of the page keeps: the scenario text and the scale.
export const acrossReloads = {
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

// A download's name: what it shows and when it was made, in local time,
// "Vannick-2027-01-05-0312.png", as the bench names its own.
export function downloadName(what, ending, when = new Date()) {
    const two = (n) => String(n).padStart(2, '0');
    const stamp = `${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())}-` +
                  `${two(when.getHours())}${two(when.getMinutes())}`;
    const safe = what.replace(/[^A-Za-z0-9_+-]/g, '') || 'gauge';
    return `${safe}-${stamp}${ending}`;
}

// The modules' names, each once: what a line of all of them is named after.
export function modulesName(state) {
    return [...new Set(state.modules.map((module) => module.name))].join('+');
}

// Saves a text as a file of that name, from the page itself.
export function saveText(text, name) {
    const address = URL.createObjectURL(new Blob([text], {type: 'text/plain;charset=utf-8'}));
    const link = element('a', {href: address, download: name});
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), 60000);
}
