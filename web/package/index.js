// ombrix: the gomoku engine Ombrix, compiled to WebAssembly, for node and the browser.
import { Core } from "./core.js";
import { parsePosition, parsePlayablePosition, pointName } from "./position.js";

export { parsePosition, pointName };

/** The package's version, the brain's own. */
export const version = "5.5.0";

const isNode = typeof process === "object" && Boolean(process.versions?.node);
const MAX_DEPTH = 60;
// Why the brain's root moves are what they are, by the engine's code for it.
const ROOT_RULES = ["search", "own-four", "block-four", "double-four-loss", "own-three", "three-loss"];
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
    constructor(worker, listen, onError) {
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
                this.rejectPending(this.failed);
                onError?.(this.failed);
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

    rejectPending(error) {
        for (const waiting of this.pending.values()) waiting.reject(error);
        this.pending.clear();
    }

    // A worker terminated in the middle of a search never answers: what waits for it is rejected.
    async close() {
        this.failed ??= new Error("ombrix: the engine is closed");
        this.rejectPending(this.failed);
        await this.worker.terminate();
    }
}

async function startWorker(onError) {
    const url = new URL("./worker.js", import.meta.url);
    if (isNode) {
        const { Worker } = await import("node:worker_threads");
        const worker = new Worker(url);
        return new InWorker(
            worker,
            (onMessage, onFailure) => {
                worker.on("message", onMessage);
                worker.on("error", onFailure);
            },
            onError,
        );
    }
    const worker = new Worker(url, { type: "module" });
    return new InWorker(
        worker,
        (onMessage, onFailure) => {
            worker.onmessage = (event) => onMessage(event.data);
            worker.onerror = (event) => {
                // Reported here, to the engine's user, not again as the page's own error.
                event.preventDefault?.();
                onFailure(event.message ?? event);
            };
        },
        onError,
    );
}

// A game as reviewGame takes it: the moves as [x, y] (Black first, the sides alternating) or
// [x, y, "B" | "W"] (a set-up stone, or a side that moves twice), read into (x, y, colour)
// triples, colour 1 Black and 2 White.
function parseGame(game) {
    if (!game || typeof game !== "object" || !Array.isArray(game.moves))
        throw new Error("ombrix: reviewGame takes { width, height, moves: [[x, y], ...] }");
    const { width, height, moves, assigned = 0 } = game;
    const colours = [];
    const points = moves.map((move, i) => {
        const named = Array.isArray(move) && move.length === 3;
        if (named && move[2] !== "B" && move[2] !== "W")
            throw new Error(
                `ombrix: move ${i + 1} ${JSON.stringify(move)} has a colour that is not "B" or "W"`,
            );
        colours.push(named ? (move[2] === "B" ? 1 : 2) : (i % 2) + 1);
        return named ? move.slice(0, 2) : move;
    });
    // Read as a position, for its checks: the size, each move on the board and on a free point.
    const { stones } = parsePosition({ width, height, moves: points });
    if (!stones.length) throw new Error("ombrix: the game has no move to review");
    if (!(Number.isInteger(assigned) && assigned >= 0 && assigned <= stones.length))
        throw new Error(`ombrix: assigned must be an integer from 0 to the number of moves, not ${assigned}`);
    return { width, height, moves: stones.map(([x, y], i) => [x, y, colours[i]]), assigned };
}

function checkBudget(options, what) {
    const { depth, timeMs } = options ?? {};
    if (depth !== undefined && timeMs !== undefined)
        throw new Error(`ombrix: ${what} takes { depth } or { timeMs }, not both`);
    if (depth === undefined && timeMs === undefined && what === "bestMove")
        throw new Error("ombrix: bestMove takes either { depth } or { timeMs }");
    checkTime(options?.depthTimeMs, "depthTimeMs");
    if (depth !== undefined && !(Number.isInteger(depth) && depth >= 1 && depth <= MAX_DEPTH))
        throw new Error(`ombrix: depth must be an integer from 1 to ${MAX_DEPTH}, not ${depth}`);
    checkTime(timeMs, "timeMs");
    return { depth, timeMs };
}

function checkTime(ms, name) {
    if (ms !== undefined && !(Number.isInteger(ms) && ms >= 1 && ms < 2 ** 30))
        throw new Error(`ombrix: ${name} must be a positive integer of milliseconds, not ${ms}`);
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
        this.rules = info.threatRules;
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
     * for `timeMs` in all (the first depth is searched whole, whatever the time): up to `lines`
     * candidates each searched to the same depth, best first. `depthTimeMs` is the time one depth
     * may take: a depth that does not complete in it ends the analysis. Resolves to the last
     * depth completed; `onDepth` gets each depth as it completes; `signal` stops it between
     * depths (the promise then rejects with the signal's reason).
     */
    analyse(position, options = {}) {
        try {
            const parsed = parsePlayablePosition(position);
            const { depth, timeMs } = checkBudget(options, "analyse");
            const { lines = 5, signal, onDepth, depthTimeMs = 0 } = options;
            if (!(Number.isInteger(lines) && lines >= 1 && lines <= 10))
                throw new Error(`ombrix: lines must be an integer from 1 to 10, not ${lines}`);
            const limit = timeMs === undefined ? (depth ?? DEFAULT_DEPTH) : MAX_DEPTH;
            return this.enqueue(async () => {
                if (signal?.aborted) throw abortError(signal);
                const deadline = timeMs === undefined ? null : Date.now() + timeMs;
                await this.backend.call("analysisBegin", parsed, lines);
                let last = { depth: 0, candidates: [] };
                for (;;) {
                    const left = deadline === null || last.depth === 0 ? 0 : deadline - Date.now();
                    if (deadline !== null && last.depth > 0 && left <= 0) break;
                    // The step's time: what is left of the whole, and what one depth may take.
                    const stepMs = [left, depthTimeMs].filter((ms) => ms > 0);
                    const report = await this.backend.call(
                        "analysisStep",
                        stepMs.length ? Math.min(...stepMs) : 0,
                    );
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
     * The position scored for its side to move as a review scores it, at `depth` or within
     * `timeMs` (neither: the review's default budget): `{ score, chance, ending, best, depth,
     * proven, estimate }`, best being the engine's move there with its line.
     */
    evaluate(position, options = {}) {
        try {
            const parsed = parsePlayablePosition(position);
            const { depth, timeMs } = checkBudget(options, "evaluate");
            return this.enqueue(() => this.backend.call("evaluate", parsed, depth ?? 0, timeMs ?? 0));
        } catch (error) {
            return Promise.reject(error);
        }
    }

    /**
     * Reviews one game: `{ width, height, moves, assigned }`, the moves as `[x, y]` (Black first,
     * the sides alternating) or `[x, y, "B" | "W"]`, the first `assigned` kept and not judged.
     * Each position is scored for its side to move at `depth` (default: the review's budget) or
     * `timeMs` a position, each move marked. Resolves to the game as `ombrix-analyse review --json`
     * writes it; `onProgress` counts the positions searched; `signal` stops it between two.
     */
    reviewGame(game, options = {}) {
        try {
            const parsed = parseGame(game);
            const { depth, timeMs } = checkBudget(options, "reviewGame");
            const { signal, onProgress } = options;
            return this.enqueue(async () => {
                if (signal?.aborted) throw abortError(signal);
                const total = await this.backend.call("reviewGameBegin", parsed, depth ?? 0, timeMs ?? 0);
                if (!total)
                    throw new Error("ombrix: the game cannot be reviewed: a move comes after five in a row");
                for (;;) {
                    const step = await this.backend.call("reviewGameStep");
                    if (!step) throw new Error("ombrix: the review stopped without a result");
                    if ("moves" in step) return step;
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
            // The moves the brain would search first for its own side on its board as it stands
            // (between move requests), best first, and the rule that chose them.
            async candidates() {
                if (session.ended || engine.session !== session)
                    throw new Error("ombrix: the protocol session has ended");
                const { rule, moves } = await engine.enqueue(() => engine.backend.call("protocolCandidates"));
                return { rule: ROOT_RULES[rule], moves: moves.map(([x, y]) => ({ x, y })) };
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

    /**
     * The scores of the threat rules by which the brain decides a move without a search, as the
     * engine gives them: `scores` maps each root rule to its forced result for the side to move
     * (null for "search" and "block-four", which leave the result to a search), `codes` each code
     * of the brain's "MESSAGE THR:" report to its rule.
     */
    threatRules() {
        const { scores, codes } = this.rules;
        return {
            scores: Object.fromEntries(ROOT_RULES.map((rule, i) => [rule, scores[i]])),
            codes: Object.fromEntries(Object.entries(codes).map(([code, rule]) => [code, ROOT_RULES[rule]])),
        };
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
export async function createEngine({ worker = !isNode, simd, onError } = {}) {
    if (worker) {
        const backend = await startWorker(onError);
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
