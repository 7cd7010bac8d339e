// The engine of the board page: the package `ombrix` (served in ombrix/), its worker and its API,
// given as its createEngine (the page's app.js imports it; a test gives a stand-in).
// This module keeps the engine's life cycle (loading, idle, thinking, failed), restarts an engine
// that stops answering, and brings the brain's protocol session to the position the page asks
// about: it works out whether TAKEBACK and TURN take the brain's board there or the whole position
// must be sent, and every move carries the position it was asked for, so that the page can drop
// an answer about another one.

// Beyond the time per move, an engine that says nothing is stuck.
export const WATCHDOG_GRACE_MS = 5000;
// How long one review position or one depth of analysis with no time limit may search before the
// engine counts as stuck: far beyond what a depth takes on a slow phone.
export const REVIEW_POSITION_MS = 60000;
export const UNLIMITED_STEP_MS = 600000;
// The deepest depth the package analyses: live analysis goes on until the result is final, a
// depth takes too long or it is stopped.
const DEEPEST = 60;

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

// The position in the package's text form, for `toMove`: each stone x,y,c with c 1 for the side
// to move, in the order the stones were placed (set-up stones need not alternate).
export function packagePosition({ width, height, stones }, toMove) {
    return [width, height, ...stones.map((s) => `${s.x},${s.y},${s.colour === toMove ? 1 : 2}`)].join(" ");
}

const sameStone = (a, b) => a.x === b.x && a.y === b.y && a.colour === b.colour;

// The lines that take a brain holding `held` ({width, height, stones, own} or null) to a move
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
    // onLine(line): every line the brain prints; onFault(reason): the engine was restarted;
    // onReady(module, analysis, threatRules): the module has loaded ("simd" or "plain"; whether it
    // has the analysis layer; its threat rules' scores, the package's threatRules()), at every
    // start; onState(state, timeMs). `create` is the package's createEngine; `simd:
    // false` runs the plain module where the SIMD one would run.
    constructor({ onLine, onFault, onReady, onState, create, simd }) {
        Object.assign(this, { onLine, onFault, onReady, onState, simd, create });
        this.current = null; // the engine of this start: {engine, session, threatRules, loaded}
        this.state = "loading";
        this.timeMs = 0; // the time of the move request under way
        this.calls = new Set(); // the calls not yet answered: {reject, timer}
        this.queue = Promise.resolve();
        this.held = null; // the position on the brain's board: {width, height, stones, own}
        this.hasAnalysis = true;
    }

    // Starts an engine: the package's worker, a protocol session on it. The calls made meanwhile
    // wait for it.
    start() {
        const current = { engine: null, session: null, threatRules: null };
        current.loaded = (async () => {
            const engine = await this.create({
                simd: this.simd,
                onError: () => {
                    if (current === this.current) this.fault("the engine stopped with an error");
                },
            });
            current.engine = engine;
            current.threatRules = engine.threatRules();
            if (current !== this.current) {
                engine.close();
                throw new EngineStopped("stopped");
            }
            current.session = await engine.protocol({
                onLine: (line) => current === this.current && this.onLine(line),
            });
            return current;
        })();
        current.loaded.then(
            () => {
                if (current !== this.current) return;
                this.onReady(current.engine.module, true, current.threatRules);
                this.setState(this.moving ? "thinking" : "idle");
            },
            () => {
                if (current === this.current) this.fault("the engine failed to load");
            },
        );
        this.current = current;
        this.queue = Promise.resolve();
        this.held = null;
        this.moving = false;
        this.setState("loading");
    }

    get busy() {
        return this.state === "thinking";
    }

    setState(state) {
        this.state = state;
        this.onState(state, this.timeMs);
    }

    // Stops whatever the engine is doing: the engine is closed and another started (a search
    // cannot be interrupted from outside); what waited for it is rejected.
    stop() {
        if (!this.moving && !this.asking) return;
        this.replace();
    }

    // Whether a call other than a move is still unanswered (an analysis, a review).
    get asking() {
        return [...this.calls].some((call) => call.asks);
    }

    replace() {
        this.rejectCalls("stopped");
        const old = this.current;
        old.loaded.then(({ engine }) => engine.close()).catch(() => {});
        this.start();
    }

    rejectCalls(reason) {
        for (const call of this.calls) {
            clearTimeout(call.timer);
            call.reject(new EngineStopped(reason));
        }
        this.calls.clear();
        this.moving = false;
    }

    // Runs `run(engine, session, arm)` after the calls before it, once the engine has loaded.
    // `expectMs` is how long it may search: the watchdog restarts an engine that stays silent
    // longer than that and the grace; `arm(ms)` starts that count again (a new depth). `asks`:
    // a question the page waits on (not a move, nor a protocol line sent on the way).
    call(expectMs, run, asks = true) {
        if (this.state === "failed") return Promise.reject(new EngineStopped("the engine failed to load"));
        const current = this.current;
        return new Promise((resolve, reject) => {
            const call = { reject, timer: null, asks };
            this.calls.add(call);
            const arm = (ms) => {
                clearTimeout(call.timer);
                call.timer = setTimeout(
                    () => this.fault("the engine gave no answer in time"),
                    ms + WATCHDOG_GRACE_MS,
                );
            };
            const live = () => this.current === current && this.calls.has(call);
            this.queue = this.queue.then(async () => {
                // The watchdog starts once the module has loaded: loading is not thinking.
                await current.loaded.catch(() => {});
                if (!live()) return;
                arm(expectMs);
                try {
                    const result = await run(current.engine, current.session, arm);
                    if (live()) resolve(result);
                } catch (error) {
                    // The page asks only about positions it has checked: any other error is
                    // the engine's own (a crash of its module), and it starts again. What a
                    // replaced engine says on its way out is its stopping.
                    if (!live()) return;
                    if (error instanceof EngineStopped) reject(error);
                    else this.fault("the engine stopped with an error");
                } finally {
                    clearTimeout(call.timer);
                    this.calls.delete(call);
                }
            });
        });
    }

    // The engine's move for `own` in `position`: {key, own, x, y, messages}. Rejects with
    // EngineStopped when the engine fails or is stopped first.
    move(position, own, timeMs) {
        if (this.state === "failed") return Promise.reject(new EngineStopped("the engine failed to load"));
        // A move waits for nothing: a search still running is given up.
        if (this.moving || this.asking) this.replace();
        const lines = requestLines(this.held, position, own, timeMs);
        this.timeMs = timeMs;
        this.moving = true;
        if (this.state !== "loading") this.setState("thinking");
        return this.call(
            timeMs,
            async (engine, session) => {
                const answer = await session.send(lines.join("\n") + "\n");
                const messages = answer.filter((l) => l.startsWith("MESSAGE ")).map((l) => l.slice(8));
                const move = answer.map((l) => /^(\d+),(\d+)$/.exec(l)).find(Boolean);
                if (!move) return this.fault("the engine gave no move");
                const x = Number(move[1]);
                const y = Number(move[2]);
                this.held = { ...position, stones: [...position.stones, { x, y, colour: own }], own };
                this.moving = false;
                this.setState("idle");
                return { key: positionKey(position), own, x, y, messages };
            },
            false,
        );
    }

    // Takes the move the brain just played off its board again, when it is the last stone
    // there: the brain then holds the position the move was asked for.
    takeBackAnswer({ x, y }) {
        const last = this.held?.stones[this.held.stones.length - 1];
        if (!last || last.x !== x || last.y !== y) return false;
        this.call(0, (engine, session) => session.send(`TAKEBACK ${x},${y}\n`), false).catch(() => {});
        this.held.stones.pop();
        return true;
    }

    // The brain's ranked root candidates on its board for the side it last played:
    // {rule, moves: [{x, y}]}, best first; the rule is the package's name for it.
    candidates() {
        return this.call(0, (engine, session) => session.candidates());
    }

    // Analysis of `position` for `toMove`: up to `lines` candidates, depth after depth, each
    // given to onDepth ({depth, candidates: [{x, y, move, score, ending, line, proven, estimate}]})
    // as it completes. `timeMs` is the time in all (the first depth whole); without it the
    // analysis deepens until the result is final or a depth does not complete in `depthTimeMs`
    // (0: a depth takes what it needs). Resolves to the last depth completed.
    analyse(position, toMove, { lines, timeMs = 0, depthTimeMs = 0, onDepth, signal }) {
        const first = depthTimeMs || UNLIMITED_STEP_MS;
        const next = depthTimeMs || timeMs || UNLIMITED_STEP_MS;
        return this.call(first, (engine, session, arm) =>
            engine.analyse(packagePosition(position, toMove), {
                lines,
                ...(timeMs ? { timeMs } : { depth: DEEPEST }),
                ...(depthTimeMs ? { depthTimeMs } : {}),
                signal,
                onDepth: (report) => {
                    arm(next);
                    onDepth?.(report);
                },
            }),
        );
    }

    // One position scored for the side to move, as a review scores it: {score, chance, ending,
    // best, depth, proven, estimate}; `depth` 0 for the review's default budget.
    evaluate(position, toMove, { depth = 0 } = {}) {
        return this.call(REVIEW_POSITION_MS, (engine) =>
            engine.evaluate(packagePosition(position, toMove), depth ? { depth } : {}),
        );
    }

    // A whole game reviewed at the review's default budget: {width, height, stones: [{x, y,
    // colour}], assigned}; resolves to the reviewed game ({moves, summary, depth}); onProgress
    // gets {done, total} after each position.
    reviewGame({ width, height, stones, assigned }, { onProgress } = {}) {
        const moves = stones.map(({ x, y, colour }) => [x, y, colour === 1 ? "B" : "W"]);
        return this.call(REVIEW_POSITION_MS, (engine, session, arm) =>
            engine.reviewGame(
                { width, height, moves, assigned },
                {
                    onProgress: (progress) => {
                        arm(REVIEW_POSITION_MS);
                        onProgress?.(progress);
                    },
                },
            ),
        );
    }

    // An engine that fails before its module has loaded will fail again: the engine is reported
    // as failed, not restarted in a loop.
    fault(reason) {
        if (this.state === "loading") {
            const old = this.current;
            this.current = null;
            this.rejectCalls(reason);
            old?.loaded.then(({ engine }) => engine.close()).catch(() => {});
            this.setState("failed");
        } else this.replace();
        this.onFault(reason);
    }
}
