// The cards: each module's picture, its notes and errors, its mouse areas,
// and what the pointer finds on the picture.
import {act, decodedPicture, inTurn, pushedPicture} from './api.js';
import {setHovered} from './inspector.js';
import {$, bench, changeTo, downloadName, element, failed, reportOn, setBusy, showNote} from './page-state.js';

function gaugePoint(card, module, event) {
    const rect = card.canvas.getBoundingClientRect();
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
    const unit = card.canvas.clientWidth / module.picture.width;
    outline.style.display = 'block';
    outline.style.left = `${(box[0] - module.picture.x) * unit}px`;
    outline.style.top = `${(box[1] - module.picture.y) * unit}px`;
    outline.style.width = `${(box[2] - box[0]) * unit}px`;
    outline.style.height = `${(box[3] - box[1]) * unit}px`;
}

export function describeElement(row) {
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
    // The same gauge's other build (its .so beside its .gau): the pixels
    // that differ between the two, marked.
    card.sibling = element('a', {className: 'button', hidden: true, target: '_blank'});
    card.restart = element('button', {type: 'button', text: 'Restart'});
    card.restart.title = 'Load the module afresh with the values set so far; its clicks are forgotten';
    // The picture, drawn from a bitmap decoded as it came.
    card.canvas = element('canvas', {className: 'picture', role: 'img',
                                     'aria-label': `${module.name} as the panel draws it`});
    card.canvas.width = 0;
    card.canvas.height = 0;
    card.next = null;  // {serial, bitmap}: the newest decoded, drawn at the next animation frame
    card.hoveredOutline = element('div', {className: 'outline hovered'});
    card.chosenOutline = element('div', {className: 'outline chosen'});
    card.areaOutline = element('div', {className: 'outline area'});
    card.frame = element('div', {className: 'picture-frame'},
                         [card.canvas, card.areaOutline, card.hoveredOutline, card.chosenOutline]);
    // The kept state beside now, or the difference from it; empty until compared.
    card.compared = element('figure', {className: 'compared', hidden: true});
    card.pictures = element('div', {className: 'pictures'}, [card.frame, card.compared]);
    card.pointer = element('p', {className: 'pointer', text: ' '});
    card.areas = element('div', {className: 'row areas', 'aria-label': `Mouse areas of ${module.name}`});
    card.error = element('p', {className: 'error', hidden: true});
    createBuild(card, module);
    card.lastGood = element('p', {className: 'last-good-note', hidden: true,
                                  text: 'The last good build\'s picture, controls and values, kept until the next'});
    card.note = element('p', {className: 'note', role: 'status', hidden: true});
    card.warnings = element('ul', {className: 'warnings', 'aria-label': 'Warnings of the host'});
    card.root = element('article', {className: 'gauge', 'data-module': module.name}, [
        element('header', {}, [card.title, card.details, card.save, card.sibling, card.restart]),
        card.build, card.error, card.lastGood, card.pictures, card.pointer, card.areas, card.note, card.warnings,
    ]);
    card.shownSerial = -1;
    card.shownReloads = module.reloads;
    wirePicture(card, module.index);
    card.restart.addEventListener('click', () => restart(module.index));
    $('gauges').append(card.root);
    return card;
}

function wirePicture(card, index) {
    const picture = card.canvas;
    picture.addEventListener('mousemove', (event) => pointAt(card, index, event));
    picture.addEventListener('mouseleave', () => {
        card.frame.classList.remove('over-area');
        card.areaOutline.style.display = 'none';
        card.pointer.textContent = ' ';
        setHovered(null);
    });
    picture.addEventListener('click', (event) => {
        const current = bench.state.modules[index];
        if (!current.picture || !current.running) return;
        clickAt(index, gaugePoint(card, current, event));
    });
}

// What lies under the pointer: the gauge point, a mouse area, an element.
function pointAt(card, index, event) {
    const current = bench.state.modules[index];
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
    setHovered(under >= 0 ? {module: index, index: under} : null);
}

async function restart(index) {
    try {
        const state = await inTurn(() => act('/api/restart', {module: index}));
        const now = state.modules[index];
        if (now.running) reportOn(index, `${now.name} loaded afresh with the values set so far, its clicks forgotten`);
        else reportOn(index, `${now.name} still does not load: ${now.error}`, true);
    } catch (error) {
        failed(error);
    }
}

// A decoded picture goes on the canvas at the next animation frame; one
// that comes before then replaces it, and the older is never drawn.
function showPicture(card, picture) {
    if (picture.serial <= card.shownSerial) {
        picture.bitmap.close();
        return;
    }
    card.shownSerial = picture.serial;
    if (card.next) {
        card.next.bitmap.close();
        card.next = picture;
        return;
    }
    card.next = picture;
    setBusy(1);
    requestAnimationFrame(() => {
        const {bitmap, serial} = card.next;
        card.next = null;
        drawPicture(card, bitmap, serial);
        bitmap.close();
        setBusy(-1);
    });
}

function drawPicture(card, bitmap, serial) {
    const canvas = card.canvas;
    // Setting a canvas's size clears it: only when the picture's size changes.
    if (canvas.width !== bitmap.width) canvas.width = bitmap.width;
    if (canvas.height !== bitmap.height) canvas.height = bitmap.height;
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    canvas.dataset.serial = String(serial);
    sizeOnPage(card);
    refreshOutlines();
    canvas.dispatchEvent(new Event('drawn'));
}

// The picture comes pixel for pixel; the browser enlarges it, each pixel a
// crisp square, which costs the bench nothing at any scale.
function sizeOnPage(card) {
    changeTo(card.canvas.style, 'width', `${card.canvas.width * bench.scale}px`);
    changeTo(card.canvas.style, 'height', `${card.canvas.height * bench.scale}px`);
}

// A picture pushed on the live socket and decoded, put in place unless a newer one is.
// Before the first state there is no card: the bitmap waits for the one it makes.
export function takePushedPicture(index, picture) {
    const card = bench.cards.get(index);
    if (!card) return false;
    showPicture(card, picture);
    return true;
}

// A picture the socket could not carry (or that came before this page's
// card), from the picture route.
async function fetchPicture(card, index, serial) {
    card.fetching = serial;
    setBusy(1);
    try {
        const picture = await decodedPicture(`/api/picture?module=${index}&serial=${serial}`, serial);
        if (picture) showPicture(card, picture);
    } catch {
        // the next state asks again
    } finally {
        if (card.fetching === serial) card.fetching = null;
        setBusy(-1);
    }
}

function reloadNote(module) {
    const time = new Date().toLocaleTimeString();
    const clicks = module.reloadClicks === 1 ? '1 click' : `${module.reloadClicks} clicks`;
    if (!module.running) return `the file changed at ${time}; it does not load (below)`;
    if (module.reloadClicks > 0) return `reloaded at ${time}: the file changed; ${clicks} played again`;
    return `reloaded at ${time}: the file changed`;
}

function updateCard(card, module) {
    changeTo(card.title, 'textContent', module.name);
    changeTo(card.title, 'title', module.path);
    changeTo(card.details, 'textContent', module.gauge ? `gauge ${module.gauge}` : '');
    card.root.classList.toggle('failed', !module.running);
    changeTo(card.error, 'hidden', !module.error);
    changeTo(card.error, 'textContent', module.error ? `Stopped: ${module.error}` : '');
    changeTo(card.lastGood, 'hidden', !module.lastGood);
    card.root.classList.toggle('last-good', Boolean(module.lastGood));
    changeTo(card.restart, 'textContent', module.running ? 'Restart' : 'Try again');
    // Three cards have the same buttons: each one's name says its module.
    card.restart.setAttribute('aria-label', `${module.running ? 'Restart' : 'Try again'} ${module.name}`);
    card.save.setAttribute('aria-label', `Save PNG of ${module.name}`);
    if (module.reloads !== card.shownReloads) {
        card.shownReloads = module.reloads;
        showNote(card, reloadNote(module));
    }
    updateBuild(card, module);
    updatePicture(card, module);
    updateAreas(card, module);
    updateWarnings(card, module);
}

// The module's build, for a module the bench builds: what it runs, whether
// it runs, and a failed build's errors with their files and lines, the
// first in view; the whole log when asked for.
function createBuild(card, module) {
    card.buildStatus = element('p', {className: 'build-status'});
    card.buildErrors = element('ol', {className: 'build-errors', 'aria-label': `Build errors of ${module.name}`});
    card.buildLogText = element('pre');
    card.buildLog = element('details', {className: 'build-log'},
                            [element('summary', {text: 'The whole build log'}), card.buildLogText]);
    card.buildLog.addEventListener('toggle', () => {
        if (card.buildLog.open) loadBuildLog(card, module.index);
    });
    card.build = element('div', {className: 'build', hidden: true, role: 'group',
                                 'aria-label': `Build of ${module.name}`},
                         [card.buildStatus, card.buildErrors, card.buildLog]);
}

async function loadBuildLog(card, index) {
    const asked = card.buildShown;
    try {
        const response = await fetch(`/api/build-log?module=${index}&build=${asked}`);
        const text = await response.text();
        if (card.buildShown !== asked) return;
        card.buildLogText.textContent = response.ok ? text : `no log: ${text}`;
    } catch (error) {
        card.buildLogText.textContent = `the log did not come: ${error.message}`;
    }
}

function buildErrorItem(error) {
    const place = [error.file, error.line, error.column].filter((part) => part !== null).join(':');
    return element('li', {}, place ? [element('span', {className: 'place', text: place}), `: ${error.message}`]
                                   : [error.message]);
}

function updateBuild(card, module) {
    const build = module.build;
    changeTo(card.build, 'hidden', !build);
    if (!build) return;
    const result = build.result;
    const failedBuild = Boolean(result && !result.succeeded);
    card.build.classList.toggle('failed', failedBuild);
    card.build.classList.toggle('building', build.building);
    const errors = result ? result.errorCount : 0;
    let status = 'builds itself on each edit';
    if (build.building) status = `Building: ${build.command}…`;
    else if (failedBuild && errors > 0) status = `Build failed with ${errors === 1 ? '1 error' : `${errors} errors`}`;
    else if (failedBuild) status = `Build failed (${result.failure})`;
    else if (result) status = `built in ${result.seconds} s`;
    changeTo(card.buildStatus, 'textContent', status);
    changeTo(card.buildStatus, 'title', `${build.command}, on each edit in ${build.watching.join(', ')}`);
    // A build's result stays until the next one has its own.
    const key = `${build.started}.${build.building}`;
    if (card.buildKey === key) return;
    card.buildKey = key;
    if (build.building) return;
    card.buildShown = build.started;
    const shownErrors = failedBuild ? result.errors : [];
    card.buildErrors.replaceChildren(...shownErrors.map(buildErrorItem));
    if (failedBuild && errors > shownErrors.length)
        card.buildErrors.append(element('li', {text: `and ${errors - shownErrors.length} more: see the log`}));
    changeTo(card.buildErrors, 'hidden', shownErrors.length === 0);
    changeTo(card.buildLog, 'hidden', !result);
    card.buildErrors.scrollTop = 0;
    if (card.buildLog.open) loadBuildLog(card, module.index);
}

function updatePicture(card, module) {
    const picture = module.picture;
    changeTo(card.frame, 'hidden', !picture);
    changeTo(card.save, 'hidden', !picture);
    if (!picture) return;
    // The card takes its picture's size before the picture comes, so that the
    // page is laid out (and "fit" measured) once; the next picture draws over it.
    if (card.canvas.width !== picture.width) card.canvas.width = picture.width;
    if (card.canvas.height !== picture.height) card.canvas.height = picture.height;
    sizeOnPage(card);
    // Picture pixel (0,0) shows this gauge point.
    changeTo(card.canvas.dataset, 'originX', String(picture.x));
    changeTo(card.canvas.dataset, 'originY', String(picture.y));
    // The socket brings each new picture before the state that names
    // it; one too large for it to carry the picture route gives.
    if (module.serial > card.shownSerial && (card.fetching ?? -1) < module.serial) {
        const pushed = pushedPicture(module.index);
        if (!pushed || pushed.serial < module.serial) {
            fetchPicture(card, module.index, module.serial);
        } else if (pushed.bitmap) {
            showPicture(card, {serial: pushed.serial, bitmap: pushed.bitmap});
            pushed.bitmap = null;
        }
    }
    const save = `/api/picture?module=${module.index}&scale=${bench.scale}&download=1`;
    changeTo(card.save, 'href', new URL(save, location.href).href);
    changeTo(card.save, 'download', downloadName(module.name, '.png'));
    updateSibling(card, module);
}

function fileOf(module) {
    return module.path.split('/').pop();
}

function updateSibling(card, module) {
    const other = bench.state.modules.find((candidate) => candidate.index !== module.index &&
        candidate.name === module.name && candidate.picture);
    changeTo(card.sibling, 'hidden', !other);
    card.sibling.setAttribute('aria-label', other ? `Difference of ${fileOf(module)} from ${fileOf(other)}`
                                                  : `Difference of ${fileOf(module)} from its other build`);
    if (!other) return;
    changeTo(card.sibling, 'textContent', `Difference from ${fileOf(other)}`);
    const route = `/api/difference?module=${module.index}&against=${other.index}&scale=${bench.scale}` +
        `&serial=${module.serial}.${other.serial}`;
    changeTo(card.sibling, 'href', new URL(route, location.href).href);
}

// Buttons for the mouse areas, for the keyboard and for areas off the picture.
function updateAreas(card, module) {
    const active = module.mouseAreas.filter((area) => area.active);
    const key = JSON.stringify(active.map((area) => area.box)) + module.name;
    if (card.areasKey !== key) {
        card.areasKey = key;
        card.areas.replaceChildren();
        active.forEach((area, i) => {
            const x = Math.floor((area.box[0] + area.box[2]) / 2);
            const y = Math.floor((area.box[1] + area.box[3]) / 2);
            const button = element('button', {type: 'button', text: `Click area ${i + 1} (${x},${y})`,
                                              'aria-label': `${module.name}: click area ${i + 1} (${x},${y})`});
            button.addEventListener('click', () => clickAt(module.index, {x, y}));
            card.areas.append(button);
        });
    }
    card.areas.querySelectorAll('button').forEach((button) => changeTo(button, 'disabled', !module.running));
}

function updateWarnings(card, module) {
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

export function showGauges(state) {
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

export function refreshOutlines() {
    if (!bench.state) return;
    for (const [index, card] of bench.cards) {
        const module = bench.state.modules[index];
        const box = (mark) => mark && mark.module === index && module.elements[mark.index]
                                  ? module.elements[mark.index].box : null;
        placeOutline(card.hoveredOutline, card, module, box(bench.hovered));
        placeOutline(card.chosenOutline, card, module, box(bench.chosen));
    }
}
