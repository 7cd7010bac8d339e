// ombrix: the gomoku engine Ombrix, compiled to WebAssembly, for node and the browser.
import { Core } from "./core.js";
import { parsePosition, parsePlayablePosition, pointName } from "./position.js";

export { parsePosition, pointName };

/** The package's version, the brain's own. */
export const version = "5.5.0";

const isNode = typeof process === "object" && Boolean(process.versions?.node);
const MAX_DEPTH = 60;
const DEFAULT_DEPTH = 8;

// How a request reaches the engine: a Core in this thread, or a worker that holds one.
class InProcess {
    constructor(core) {
        this.core = core;
    }
    async call(method, ...args) {
        return this.core[method](...args);
    }
    async close() {}
}

class InWorker {
    constructor(worker, listen) {
        this.worker = worker;
        this.pending = new Map();
        this.next = 1;
        this.failed = null;
        listen(
            (message) => {
                const waiting = this.pending.get(message.id);
                this.pending.delete(message.id);
                this.idle();
                if (message.error) {
                    const error = new Error(message.error.message);
                    error.name = message.error.name;
                    waiting.reject(error);
                } else waiting.resolve(message.result);
            },
            (error) => {
                this.failed = new Error(`ombrix: the engine's worker failed: ${error?.message ?? error}`);
                for (const waiting of this.pending.values()) waiting.reject(this.failed);
                this.pending.clear();
            },
        );
    }

    // A node worker that waits for nothing does not keep the process alive.
    idle() {
        if (this.pending.size === 0) this.worker.unref?.();
    }

    call(method, ...args) {
        if (this.failed) return Promise.reject(this.failed);
        const id = this.next++;
        this.worker.ref?.();
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject });
            this.worker.postMessage({ id, method, args });
        });
    }

    async close() {
        await this.worker.terminate();
    }
}

async function startWorker() {
    const url = new URL("./worker.js", import.meta.url);
    if (isNode) {
        const { Worker } = await import("node:worker_threads");
        const worker = new Worker(url);
        return new InWorker(worker, (onMessage, onError) => {
            worker.on("message", onMessage);
            worker.on("error", onError);
        });
    }
    const worker = new Worker(url, { type: "module" });
    return new InWorker(worker, (onMessage, onError) => {
        worker.onmessage = (event) => onMessage(event.data);
        worker.onerror = (event) => onError(event.message ?? event);
    });
}

function checkBudget(options, what) {
    const { depth, timeMs } = options ?? {};
    if (depth !== undefined && timeMs !== undefined)
        throw new Error(`ombrix: ${what} takes { depth } or { timeMs }, not both`);
    if (depth === undefined && timeMs === undefined && what === "bestMove")
        throw new Error("ombrix: bestMove takes either { depth } or { timeMs }");
    if (depth !== undefined && !(Number.isInteger(depth) && depth >= 1 && depth <= MAX_DEPTH))
        throw new Error(`ombrix: depth must be an integer from 1 to ${MAX_DEPTH}, not ${depth}`);
    if (timeMs !== undefined && !(Number.isInteger(timeMs) && timeMs >= 1 && timeMs < 2 ** 30))
        throw new Error(`ombrix: timeMs must be a positive integer of milliseconds, not ${timeMs}`);
    return { depth, timeMs };
}

function abortError(signal) {
    return signal.reason ?? new DOMException("This operation was aborted", "AbortError");
}

// Lets timers and events run between two searches of the caller's own thread: an abort comes in
// as an event.
const yieldToEvents = () => new Promise((resolve) => setTimeout(resolve, 0));

/** An engine: one WebAssembly instance, in this thread or in a worker of its own. */
export class Engine {
    constructor(backend, info) {
        this.backend = backend;
        /** "simd" or "plain": which build of the engine runs. */
        this.module = info.module;
        this.queue = Promise.resolve();
        this.closed = false;
        this.session = null;
    }

    // Runs `task` after every request made before it: one search at a time.
    enqueue(task) {
        if (this.closed) return Promise.reject(new Error("ombrix: the engine is closed"));
        const run = this.queue.then(task);
        this.queue = run.catch(() => {});
        return run;
    }

    /**
     * The engine's move for the side to move, as its brain decides it: `{ depth }` searches to
     * that depth (as ombrix-bench does), `{ timeMs }` as a move request with that much time. Each
     * search starts from the caches of a fresh engine, so that the answer depends on the position
     * and the options alone; `carryOver: true` starts from the caches the last bestMove left, as
     * ombrix-bench goes from one position to the next (a tie between equal moves may then fall
     * otherwise, and the nodes differ).
     */
    bestMove(position, options) {
        try {
            const parsed = parsePlayablePosition(position);
            const { depth, timeMs } = checkBudget(options, "bestMove");
            const { memo = true, carryOver = false } = options;
            return this.enqueue(() =>
                this.backend.call("bestMove", parsed, depth ?? 0, timeMs ?? 0, memo, carryOver),
            );
        } catch (error) {
            return Promise.reject(error);
        }
    }

    /**
     * Analyses the position for its side to move, depth 2, 4, 6 ... up to `depth` (default 8), or
     * for `timeMs` in all: up to `lines` candidates each searched to the same depth, best first.
     * Resolves to the last depth completed; `onDepth` gets each depth as it completes; `signal`
     * stops it between depths (the promise then rejects with the signal's reason).
     */
    analyse(position, options = {}) {
        try {
            const parsed = parsePlayablePosition(position);
            const { depth, timeMs } = checkBudget(options, "analyse");
            const { lines = 5, signal, onDepth } = options;
            if (!(Number.isInteger(lines) && lines >= 1 && lines <= 10))
                throw new Error(`ombrix: lines must be an integer from 1 to 10, not ${lines}`);
            const limit = timeMs === undefined ? (depth ?? DEFAULT_DEPTH) : MAX_DEPTH;
            return this.enqueue(async () => {
                if (signal?.aborted) throw abortError(signal);
                const deadline = timeMs === undefined ? null : Date.now() + timeMs;
                await this.backend.call("analysisBegin", parsed, lines);
                let last = { depth: 0, candidates: [] };
                for (;;) {
                    const left = deadline === null ? 0 : deadline - Date.now();
                    if (deadline !== null && left <= 0) break;
                    const report = await this.backend.call("analysisStep", left);
                    if (!report) break;
                    last = report;
                    onDepth?.(report);
                    if (report.depth + 2 > limit) break;
                    if (this.backend instanceof InProcess) await yieldToEvents();
                    if (signal?.aborted) throw abortError(signal);
                }
                return last;
            });
        } catch (error) {
            return Promise.reject(error);
        }
    }

    /**
     * Reviews every game of an SGF text (one game or a collection): each position scored for its
     * side to move at `depth` (default 8) or `timeMs` a position, each move marked. Resolves to
     * `{ sgf, games, errors }`: the annotated SGF text, one object per game reviewed, and a
     * sentence for each game that could not be read or played (written back as it was). Rejects
     * when no game could be reviewed, with those sentences.
     */
    review(sgfText, options = {}) {
        try {
            if (typeof sgfText !== "string") throw new Error("ombrix: review takes the SGF text as a string");
            const { depth, timeMs } = checkBudget(options, "review");
            const { signal, onProgress } = options;
            return this.enqueue(async () => {
                if (signal?.aborted) throw abortError(signal);
                const games = await this.backend.call("reviewBegin", sgfText, depth ?? 0, timeMs ?? 0);
                if (games === 0) throw new Error("ombrix: the SGF text holds no game");
                for (;;) {
                    const step = await this.backend.call("reviewStep");
                    if (!step) throw new Error("ombrix: the review stopped without a result");
                    // Not one game reviewed: the faults are the answer.
                    if ("sgf" in step && step.games.length === 0)
                        throw new Error(
                            `ombrix: no game of the SGF text could be reviewed: ${step.errors.join("; ")}`,
                        );
                    if ("sgf" in step) return step;
                    onProgress?.(step);
                    if (this.backend instanceof InProcess) await yieldToEvents();
                    if (signal?.aborted) throw abortError(signal);
                }
            });
        } catch (error) {
            return Promise.reject(error);
        }
    }

    /**
     * A fresh brain that speaks the engine's text protocol (START, TURN, BOARD ... DONE, INFO,
     * END): `send(lines)` resolves to the lines it wrote in answer (a BOARD block waits for the
     * line that ends it); `close()` ends its input, as a manager closing its pipe, and resolves
     * to the lines that brought. One session at a time: a new one replaces the last.
     */
    async protocol({ onLine } = {}) {
        await this.enqueue(() => this.backend.call("protocolStart"));
        const engine = this;
        const session = {
            ended: false,
            send(text) {
                if (session.ended || engine.session !== session)
                    return Promise.reject(new Error("ombrix: the protocol session has ended"));
                return engine.enqueue(async () => {
                    const { lines, running } = await engine.backend.call("protocolSend", String(text));
                    if (!running) session.ended = true;
                    if (onLine) lines.forEach((line) => onLine(line));
                    return lines;
                });
            },
            async close() {
                if (session.ended || engine.session !== session) return [];
                session.ended = true;
                const lines = await engine.enqueue(() => engine.backend.call("protocolClose"));
                if (onLine) lines.forEach((line) => onLine(line));
                return lines;
            },
        };
        this.session = session;
        return session;
    }

    /** Stops the engine: a worker is terminated; later calls reject. */
    async close() {
        if (this.closed) return;
        this.closed = true;
        await this.backend.close();
    }
}

/**
 * Starts an engine. In node it runs in this thread unless `worker` is true (then in a
 * worker_threads worker); in a browser in a Web Worker unless `worker` is false. `simd: false`
 * runs the plain build where the SIMD one would run.
 */
export async function createEngine({ worker = !isNode, simd } = {}) {
    if (worker) {
        const backend = await startWorker();
        try {
            return new Engine(backend, await backend.call("init", { simd }));
        } catch (error) {
            await backend.close();
            throw error;
        }
    }
    const core = await Core.create({ simd });
    return new Engine(new InProcess(core), core.info());
}
