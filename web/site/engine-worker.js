// The engine's Web Worker: the WebAssembly brain, fed protocol lines by the page. A text message
// is whole lines; each reply line goes back as {line}. {candidates: side} asks for the engine's
// root candidates on its board, answered as {answer: {rule, moves}}. Moves are searched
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

function handle(data) {
    if (typeof data === "string") self.engine.feed(data);
    else if (data.candidates) postMessage({ answer: candidates(data.candidates) });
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
    postMessage({ ready: true, module: simd ? "simd" : "plain" });
    for (const data of waiting.splice(0)) handle(data);
});
