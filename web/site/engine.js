// The engine in its Web Worker: the worker's life cycle (loading, idle, thinking, failed) and
// the protocol lines that bring it to the position the page asks about. The page names a
// position and the colour to play; this module works out whether TAKEBACK and TURN take the
// worker's board there or the whole position must be sent, and every answer carries the
// position it was asked for, so that the page can drop an answer about another one.
// Beyond the time per move, a worker that says nothing is stuck.
export const WATCHDOG_GRACE_MS = 5000;
// How long one review position or one depth of analysis with no time limit may search before the
// worker counts as stuck: far beyond what a depth takes on a slow phone.
export const REVIEW_POSITION_MS = 60000;
export const UNLIMITED_STEP_MS = 600000;

// Stone values of the protocol's BOARD lines (the brain's own stones, the opponent's).
const OWN = 1;
const OPPONENT = 2;

// The engine stopped or was stopped before it answered.
export class EngineStopped extends Error {}

// A position as the page names it: {width, height, stones: [{x, y, colour}]} in the order
// the stones were placed. Its key names it among all others.
export function positionKey({ width, height, stones }) {
    return `${width}x${height}:` + stones.map((s) => `${s.x},${s.y},${s.colour}`).join(";");
}

const sameStone = (a, b) => a.x === b.x && a.y === b.y && a.colour === b.colour;

// The lines that take a worker holding `held` ({width, height, stones, own} or null) to a move
// request for `own` in `position`: TAKEBACK back to what the two share, then TURN for one new
// opponent stone or BEGIN on an empty board; anything else is sent whole.
export function requestLines(held, position, own, timeMs) {
    const time = `INFO timeout_turn ${timeMs}`;
    const { width, height, stones } = position;
    if (held && held.width === width && held.height === height && held.own === own) {
        let shared = 0;
        while (
            shared < held.stones.length &&
            shared < stones.length &&
            sameStone(held.stones[shared], stones[shared])
        )
            shared++;
        const takeback = held.stones
            .slice(shared)
            .reverse()
            .map((s) => `TAKEBACK ${s.x},${s.y}`);
        const rest = stones.slice(shared);
        if (rest.length === 1 && rest[0].colour !== own)
            return [...takeback, time, `TURN ${rest[0].x},${rest[0].y}`];
        if (!rest.length && !stones.length) return [...takeback, time, "BEGIN"];
    }
    const size = width === height ? `START ${width}` : `RECTSTART ${width},${height}`;
    if (!stones.length) return [size, time, "BEGIN"];
    const board = stones.map((s) => `${s.x},${s.y},${s.colour === own ? OWN : OPPONENT}`);
    return [size, time, "BOARD", ...board, "DONE"];
}

export class Engine {
    // onLine(line): every line the engine prints; onFault(reason): the worker was replaced;
    // onReady(module, analysis): the module has loaded ("simd" or "plain"; whether it has the
    // analysis layer); onState(state, timeMs).
    // `workerUrl` may ask for the plain module: "engine-worker.js?engine=plain".
    constructor({ onLine, onFault, onReady, onState, workerUrl = "engine-worker.js" }) {
        Object.assign(this, { onLine, onFault, onReady, onState, workerUrl });
        this.worker = null;
        this.state = "loading";
        this.request = null; // {resolve, reject, timer, timeMs, messages, key, own, position}
        this.asks = new Map(); // id -> {resolve, reject, timer}: the questions not yet answered
        this.nextId = 1;
        this.held = null; // the position on the worker's board: {width, height, stones, own}
        this.hasAnalysis = false; // whether the module has the analysis layer
        this.hasGameReview = false; // and the review of a whole game in one call
    }

    start() {
        const worker = new Worker(this.workerUrl);
        worker.onmessage = (event) => {
            if (worker !== this.worker) return;
            const data = event.data;
            if (data.line !== undefined) this.line(data.line);
            else if (data.id !== undefined) this.answer(data.id, data.answer);
            else if (data.ready) this.ready(data.module, data.analysis, data.reviewGame);
            else if (data.log !== undefined) this.onLine(data.log);
        };
        worker.onerror = (event) => {
            event.preventDefault();
            if (worker === this.worker) this.fault("the engine stopped with an error");
        };
        this.worker = worker;
        this.held = null;
        this.setState("loading");
    }

    get busy() {
        return this.state === "thinking";
    }

    setState(state) {
        this.state = state;
        this.onState(state, this.request?.timeMs ?? 0);
    }

    ready(module, analysis, reviewGame) {
        this.hasAnalysis = analysis;
        this.hasGameReview = Boolean(reviewGame);
        const first = this.asks.values().next().value;
        if (first) this.armAsk(first);
        this.onReady(module, analysis);
        if (this.request) {
            this.armWatchdog();
            this.setState("thinking");
        } else this.setState("idle");
    }

    // The watchdog starts once the module has loaded: loading is not thinking.
    armWatchdog() {
        const request = this.request;
        request.timer = setTimeout(
            () => this.fault("the engine gave no answer in time"),
            request.timeMs + WATCHDOG_GRACE_MS,
        );
    }

    // Stops whatever the engine is doing: the worker is replaced (a search cannot be interrupted
    // from outside); what waited for it is rejected.
    stop() {
        if (this.state !== "thinking" && !this.asks.size) return;
        this.replace();
    }

    // Whether a question to the worker is still unanswered (a search of the analysis layer).
    get asking() {
        return this.asks.size > 0;
    }

    replace() {
        const request = this.request;
        this.request = null;
        if (request) {
            clearTimeout(request.timer);
            request.reject(new EngineStopped("stopped"));
        }
        this.rejectAsks("stopped");
        this.worker.terminate();
        this.start();
    }

    send(lines) {
        this.worker.postMessage(lines.map((l) => l + "\n").join(""));
    }

    // The engine's move for `own` in `position`: {key, own, x, y, messages}. Rejects with
    // EngineStopped when the worker fails or is stopped first.
    move(position, own, timeMs) {
        if (this.state === "failed") return Promise.reject(new EngineStopped("the engine failed to load"));
        // A move waits for nothing: a search still running in the worker is given up.
        if (this.request || this.asks.size) this.replace();
        const lines = requestLines(this.held, position, own, timeMs);
        return new Promise((resolve, reject) => {
            this.request = { resolve, reject, timer: null, timeMs, messages: [], own, position };
            if (this.state !== "loading") {
                this.armWatchdog();
                this.setState("thinking");
            }
            this.send(lines);
        });
    }

    // Takes the move the worker just played off its board again, when it is the last stone
    // there: the worker then holds the position the move was asked for.
    takeBackAnswer({ x, y }) {
        const last = this.held?.stones[this.held.stones.length - 1];
        if (!last || last.x !== x || last.y !== y) return false;
        this.send([`TAKEBACK ${x},${y}`]);
        this.held.stones.pop();
        return true;
    }

    // The engine's ranked root candidates on the worker's board for the side it last played:
    // {rule, moves: [{x, y}]}, best first.
    candidates() {
        return this.ask({ candidates: OWN });
    }

    // Live analysis of `position` for `toMove`, up to `lines` candidates: how many will be
    // searched (0: nothing to analyse there). Then each analysisStep(ms) is the next depth's
    // report ({depth, candidates: [{x, y, move, score, ending, line, proven?, estimate?}]}), or
    // null when no more will come; `ms` 0 lets a depth take what it needs. The worker's game is
    // left as it was.
    analysisBegin(position, toMove, lines) {
        return this.ask({ analyse: { position: { ...position, toMove }, lines } }, 0);
    }

    async analysisStep(timeMs) {
        const text = await this.ask({ step: timeMs }, timeMs || UNLIMITED_STEP_MS);
        return text ? JSON.parse(text) : null;
    }

    // One position of a game scored for the side to move: {score, chance, ending, best, depth?,
    // proven?, estimate?}; null for a position the engine cannot score.
    async reviewPosition(position, toMove, { depth = 0, timeMs = 0 } = {}) {
        const text = await this.ask(
            { review: { position: { ...position, toMove }, depth, timeMs } },
            timeMs || REVIEW_POSITION_MS,
        );
        return text ? JSON.parse(text) : null;
    }

    // The class of a move from the mover's score before and after it ("" for none).
    reviewMark(before, after) {
        return this.ask({ mark: [before, after] }, 0);
    }

    // A whole game reviewed in the module (where it has that call): the number of positions to
    // search (0: a game it cannot read; null: no such call in this build), then each
    // reviewGameStep() is {done, total} or the finished review ({moves, summary, depth}).
    async reviewGameBegin(game) {
        return this.ask({ reviewGame: game }, 0);
    }

    async reviewGameStep(timeMs) {
        const text = await this.ask({ reviewStep: true }, timeMs || REVIEW_POSITION_MS);
        return text ? JSON.parse(text) : null;
    }

    // A question to the worker, sent with a key ({id, ...}) and answered with it ({id, answer}),
    // so that an answer never goes to another question. `expectMs` is how long the call may
    // search: the watchdog replaces a worker that stays silent longer than that and the grace.
    ask(message, expectMs = 0) {
        if (this.state === "failed") return Promise.reject(new EngineStopped("the engine failed to load"));
        const id = this.nextId++;
        return new Promise((resolve, reject) => {
            // A move request before it in the worker's queue adds its time.
            const ask = { resolve, reject, timer: null, expectMs: expectMs + (this.request?.timeMs ?? 0) };
            this.asks.set(id, ask);
            if (this.state !== "loading" && this.asks.size === 1) this.armAsk(ask);
            this.worker.postMessage({ id, ...message });
        });
    }

    // An ask's watchdog counts from the first answer-less moment: the later asks queue behind
    // the earlier, so each is timed from the answer before it.
    armAsk(ask) {
        clearTimeout(ask.timer);
        ask.timer = setTimeout(
            () => this.fault("the engine gave no answer in time"),
            ask.expectMs + WATCHDOG_GRACE_MS,
        );
    }

    answer(id, value) {
        const ask = this.asks.get(id);
        if (!ask) return;
        clearTimeout(ask.timer);
        this.asks.delete(id);
        // The next question in line starts searching now.
        const next = this.asks.values().next().value;
        if (next) this.armAsk(next);
        ask.resolve(value);
    }

    rejectAsks(reason) {
        for (const ask of this.asks.values()) {
            clearTimeout(ask.timer);
            ask.reject(new EngineStopped(reason));
        }
        this.asks.clear();
    }

    line(text) {
        this.onLine(text);
        const request = this.request;
        if (text.startsWith("MESSAGE ")) {
            request?.messages.push(text.slice(8));
            return;
        }
        const move = /^(\d+),(\d+)$/.exec(text);
        if (!move || !request) return;
        clearTimeout(request.timer);
        this.request = null;
        const x = Number(move[1]);
        const y = Number(move[2]);
        const { position, own } = request;
        this.held = { ...position, stones: [...position.stones, { x, y, colour: own }], own };
        this.setState("idle");
        request.resolve({ key: positionKey(position), own, x, y, messages: request.messages });
    }

    // A worker that fails before its module has loaded will fail again: the engine is
    // reported as failed, not restarted in a loop.
    fault(reason) {
        if (this.state === "loading") {
            this.worker.terminate();
            this.worker = null;
            this.request?.reject(new EngineStopped(reason));
            this.request = null;
            this.rejectAsks(reason);
            this.setState("failed");
        } else this.replace();
        this.onFault(reason);
    }
}
