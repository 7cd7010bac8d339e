// The engine's Web Worker: the WebAssembly brain, fed protocol lines by the page. Each message
// from the page is text of whole lines; each reply line goes back as {line}. Moves are
// searched here, on the worker's own thread, so the page never waits on the engine.
importScripts("ombrix-engine.js");

const waiting = []; // text that arrived while the module was loading

// self.engine is global so that a test can reach it from the worker's scope.
self.engine = null;

function feed(text) {
    const bytes = new TextEncoder().encode(text);
    const module = self.engine.module;
    const at = module._malloc(bytes.length);
    module.HEAPU8.set(bytes, at);
    const running = module._ombrix_feed(at, bytes.length);
    module._free(at);
    if (!running) postMessage({ ended: true });
}

self.onmessage = (event) => {
    if (self.engine) self.engine.feed(event.data);
    else waiting.push(event.data);
};

createOmbrixEngine({
    print: (line) => postMessage({ line }),
    printErr: (line) => postMessage({ log: line }),
}).then((module) => {
    module._ombrix_init();
    self.engine = { module, feed };
    postMessage({ ready: true });
    for (const text of waiting.splice(0)) self.engine.feed(text);
});
