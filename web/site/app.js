// The board page: the engine, the controller that holds the game and its settings, the drawing
// and the page's events, put together; the start from the URL, a shared link or the saved game.
import { pointName } from "./board.js";
import { Engine } from "./engine.js";
import { createEngine } from "./ombrix/index.js";
import { createController, DEFAULT_SETTINGS } from "./controller.js";
import { createRenderer, fillSettingControls } from "./render.js";
import { listen } from "./events.js";
import { readParameters } from "./params.js";
import { LEVELS } from "./levels.js";
import { saveGame, restoreGame, saveCollection, restoreCollection } from "./store.js";

const LOG_LINES = 60;
const $ = (id) => document.getElementById(id);
const read = readParameters(location.search);

let controller = null;
const engine = new Engine({
    onLine: appendLog,
    onFault: (reason) => controller.engineFault(reason),
    onReady: (module, analysis, threatRules) => controller.engineReady(module, threatRules),
    onState: showEngineState,
    create: createEngine,
    // ?engine=plain runs the module without SIMD even where SIMD is there, to compare them.
    simd: read.plainEngine ? false : undefined,
});

// The engine's lines, points named as on the board beside the raw protocol line.
function appendLog(line) {
    const log = $("engine-log");
    const point = /^(\d+),(\d+)$/.exec(line);
    const { state } = controller;
    const height = state.mode === "play" ? state.tree.height : state.editor.board.height;
    const text = point
        ? `${pointName(Number(point[1]), Number(point[2]), height)}   [protocol: ${line}]`
        : line;
    log.textContent = (log.textContent + text + "\n").split("\n").slice(-LOG_LINES).join("\n");
}

let thinkingTimer = null;

// The thinking indicator, counting down the time left for the move.
function showEngineState(state, timeMs) {
    clearInterval(thinkingTimer);
    controller?.engineState(state);
    const thinking = state === "thinking";
    $("thinking").hidden = !thinking;
    $("engine-info").setAttribute("aria-busy", thinking ? "true" : "false");
    if (!thinking) return;
    const end = performance.now() + timeMs;
    const tick = () =>
        ($("thinking-time").textContent =
            `${(Math.max(0, end - performance.now()) / 1000).toFixed(1)} s left`);
    tick();
    thinkingTimer = setInterval(tick, 100);
}

// A game in the link's fragment: opened at its move, then the fragment is dropped so that a
// reload shows the game as it goes on. False when there is none.
function openLink() {
    const text = location.hash.slice(1);
    if (!text) return false;
    history.replaceState(null, "", location.pathname + location.search);
    return controller.openShared(text);
}

function setUp() {
    const restored = read.newGame ? null : restoreGame();
    const settings = { ...DEFAULT_SETTINGS, ...(restored?.settings ?? {}) };
    if (restored?.timeMs) settings.timeMs = restored.timeMs;
    if (restored?.level && LEVELS.some((l) => l.key === restored.level)) settings.level = restored.level;
    if (!restored?.settings && matchMedia("(pointer: coarse)").matches) settings.tapTwice = true;
    settings.width = read.width;
    settings.height = read.height;
    if (read.timeMs) settings.timeMs = read.timeMs;
    if (read.engineFirst !== null) settings.personColour = read.engineFirst ? "white" : "black";
    if (read.level) settings.level = read.level;

    controller = createController({ engine, storage: { saveGame, saveCollection }, settings });
    fillSettingControls();
    const render = createRenderer(controller);
    controller.subscribe(render);
    listen(controller, { openLink });
    engine.start();

    if (restored) controller.restoreCollection(restoreCollection(), restored);
    controller.start(restored);
    // A link's game replaces it; one that does not read is noticed and the game stays.
    openLink();
    if (read.notes.length) controller.notify(`From the link: ${read.notes.join("; ")}.`, "error");
    render(controller.state);

    if ("serviceWorker" in navigator) navigator.serviceWorker.register("service-worker.js").catch(() => {});
}

setUp();
