// The flight's GIF: made by the bench beside its work, as gaugeview
// --scenario makes it, its progress shown as it comes, saved from a link
// once made.
import {act, busyDuring, call, inTurn} from './api.js';
import {$, bench, downloadName, element, failed, report} from './page-state.js';

const lookEvery = 150;

let followed = false;  // a GIF this page asked for, or found being made when it opened

export function showGif(state) {
    $('gif').hidden = !state.scenario;
    if (!followed) {
        // A GIF another page (or this one before a reload) asked for is followed here too.
        followed = true;
        call('GET', '/api/gif/progress').then((progress) => {
            if (progress.stage === 'making') busyDuring(() => followMaking().catch(failed));
        }, () => {});
    }
    const select = $('gif-module');
    const key = JSON.stringify(state.modules.map((module) => module.name));
    if (select.dataset.key === key) return;
    select.dataset.key = key;
    const chosen = select.value;
    select.replaceChildren(...state.modules.map((module) =>
        element('option', {value: String(module.index), text: module.name})));
    if (chosen && state.modules[Number(chosen)]) select.value = chosen;
}

function showProgress(progress) {
    const bar = $('gif-progress');
    bar.hidden = false;
    bar.max = Math.max(1, progress.total);
    bar.value = progress.stage === 'ready' ? bar.max : progress.done;
    const status = $('gif-status');
    if (progress.stage === 'making') {
        status.textContent = progress.total > 0 ? `${progress.module}: frame ${progress.done} of ${progress.total}`
                                                : `${progress.module}: starting`;
    } else if (progress.stage === 'ready') {
        status.textContent = `${progress.module}'s GIF is made: ${progress.total} frames`;
        const link = $('gif-file');
        link.href = `/api/gif/file?order=${progress.order}`;
        link.download = downloadName(progress.module, '.gif');
        link.textContent = `Save ${progress.module}.gif`;
        link.hidden = false;
    } else if (progress.stage === 'failed') {
        status.textContent = `${progress.module}'s GIF was not made: ${progress.error}`;
    }
}

async function follow() {
    for (;;) {
        const progress = await call('GET', '/api/gif/progress');
        showProgress(progress);
        if (progress.stage !== 'making') return progress;
        await new Promise((resolve) => setTimeout(resolve, lookEvery));
    }
}

async function followMaking() {
    $('make-gif').disabled = true;
    try {
        const progress = await follow();
        if (progress.stage === 'ready') report(`${progress.module}'s GIF of the flight is made: save it under the flight`);
        else report(`${progress.module}'s GIF was not made: ${progress.error}`, true);
    } finally {
        $('make-gif').disabled = false;
    }
}

async function makeGif() {
    const module = Number($('gif-module').value);
    $('gif-file').hidden = true;
    try {
        await inTurn(() => act('/api/gif', {module, scale: bench.scale}));
        await followMaking();
    } catch (error) {
        failed(error);
    }
}

export function wireGif() {
    $('make-gif').addEventListener('click', () => busyDuring(makeGif));
}
