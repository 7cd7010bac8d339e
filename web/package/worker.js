// The engine's worker: a node worker_threads worker or a browser's module Web Worker, holding
// one engine (core.js) and answering the requests of the one Engine that started it. A request is
// {id, method, args}; its answer {id, result} or {id, error: {name, message}}, in the order asked.
import { Core } from "./core.js";

let core = null;
let post;

async function answer({ id, method, args }) {
    try {
        const result =
            method === "init"
                ? ((core = await Core.create(args[0])), core.info())
                : await core[method](...args);
        post({ id, result });
    } catch (error) {
        post({ id, error: { name: error?.name ?? "Error", message: error?.message ?? String(error) } });
    }
}

// One request at a time: protocolStart loads a module, and what follows it must wait for it.
let queue = Promise.resolve();
const receive = (data) => (queue = queue.then(() => answer(data)));

if (typeof process === "object" && process.versions?.node) {
    const { parentPort } = await import("node:worker_threads");
    post = (message) => parentPort.postMessage(message);
    parentPort.on("message", receive);
} else {
    post = (message) => self.postMessage(message);
    self.onmessage = (event) => receive(event.data);
}
