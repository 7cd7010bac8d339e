// The engine's Web Worker: the WebAssembly brain, fed protocol lines by the page. A text message
// is whole lines; each reply line goes back as {line}. Questions carry a key: {id, candidates:
// side} asks for the engine's root candidates on its board, answered as {id, answer: {rule,
// moves}}; the analysis calls are answered the same way, with the key they came with. Moves are
// searched
// here, on the worker's own thread, so the page never waits on the engine.

// The smallest module that uses WebAssembly SIMD (a function returning i8x16.popcnt of a
// splat): an engine that validates it runs the SIMD build, any other the plain one. The page
// may ask for the plain one (engine-worker.js?engine=plain), to compare the two.
const SIMD_PROBE = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98,
    11,
]);
const simd =
    new URLSearchParams(self.location.search).get("engine") !== "plain" && WebAssembly.validate(SIMD_PROBE);
importScripts(simd ? "ombrix-engine-simd.js" : "ombrix-engine.js");

const waiting = []; // messages that arrived while the module was loading

// self.engine is global so that a test can reach it from the worker's scope.
self.engine = null;

function feed(text) {
    const bytes = new TextEncoder().encode(text);
    const module = self.engine.module;
    const at = module._malloc(bytes.length);
    module.HEAPU8.set(bytes, at);
    module._ombrix_feed(at, bytes.length);
    module._free(at);
}

function candidates(side) {
    const module = self.engine.module;
    const at = module._ombrix_root_candidates(side) >> 2;
    const [rule, count] = module.HEAP32.subarray(at, at + 2);
    const moves = [];
    for (let i = 0; i < count; i++)
        moves.push({ x: module.HEAP32[at + 2 + 2 * i], y: module.HEAP32[at + 3 + 2 * i] });
    return { rule, moves };
}

// A NUL-terminated string of the module's memory (valid until its next analysis call).
function text(pointer) {
    const heap = self.engine.module.HEAPU8;
    let end = pointer;
    while (heap[end]) end++;
    return new TextDecoder().decode(heap.subarray(pointer, end));
}

// Calls `call(width, height, stones, count)` with the position's stones copied into the
// module's memory as (x, y, c) triples, c = 1 for the side to move and 2 for the other.
function withPosition({ width, height, stones, toMove }, call) {
    const module = self.engine.module;
    const at = module._malloc(Math.max(1, stones.length) * 12);
    let i = at >> 2;
    for (const s of stones) {
        module.HEAP32[i++] = s.x;
        module.HEAP32[i++] = s.y;
        module.HEAP32[i++] = s.colour === toMove ? 1 : 2;
    }
    try {
        return call(width, height, at, stones.length);
    } finally {
        module._free(at);
    }
}

// The analysis layer's calls: live analysis ({analyse}, then {step} per depth), a game's
// review ({review} per position, {mark} per move). Each answer is the module's JSON or word;
// null when this engine build has no analysis layer.
const ANALYSIS = {
    analyse: ({ position, lines }, m) =>
        withPosition(position, (w, h, at, n) => m._ombrix_analysis_begin(w, h, at, n, lines)),
    step: (timeMs, m) => text(m._ombrix_analysis_step(timeMs)),
    review: ({ position, depth, timeMs }, m) =>
        text(withPosition(position, (w, h, at, n) => m._ombrix_review_position(w, h, at, n, depth, timeMs))),
    mark: ([before, after], m) => text(m._ombrix_review_mark(before, after)),
    reviewGame: ({ width, height, stones, assigned, depth, timeMs }, m) => {
        if (!m._ombrix_review_game_begin) return null;
        const at = m._malloc(Math.max(1, stones.length) * 12);
        stones.forEach((s, i) => m.HEAP32.set([s.x, s.y, s.colour], (at >> 2) + 3 * i));
        try {
            return m._ombrix_review_game_begin(width, height, at, stones.length, assigned, depth, timeMs);
        } finally {
            m._free(at);
        }
    },
    reviewStep: (_, m) => (m._ombrix_review_game_step ? text(m._ombrix_review_game_step()) : null),
};

function handle(data) {
    if (typeof data === "string") return self.engine.feed(data);
    const { id } = data;
    if (data.candidates) return postMessage({ id, answer: candidates(data.candidates) });
    const module = self.engine.module;
    for (const [key, call] of Object.entries(ANALYSIS))
        if (key in data)
            return postMessage({
                id,
                answer: module._ombrix_analysis_begin ? call(data[key], module) : null,
            });
    postMessage({ id, answer: null });
}

self.onmessage = (event) => {
    if (self.engine) handle(event.data);
    else waiting.push(event.data);
};

createOmbrixEngine({
    print: (line) => postMessage({ line }),
    printErr: (line) => postMessage({ log: line }),
}).then((module) => {
    module._ombrix_init();
    self.engine = { module, feed };
    postMessage({
        ready: true,
        module: simd ? "simd" : "plain",
        analysis: Boolean(module._ombrix_analysis_begin),
        reviewGame: Boolean(module._ombrix_review_game_begin),
    });
    for (const data of waiting.splice(0)) handle(data);
});
