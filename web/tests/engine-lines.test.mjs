// The page's engine.js: the lines that bring the brain from the position it holds to a move
// request in the position the page asks about (TAKEBACK and TURN when they reach it, else the
// whole board), and its calls on the package: in order, watched, restarted when they fail.
import { test } from "node:test";
import assert from "node:assert/strict";
import { requestLines, positionKey, Engine, EngineStopped, WATCHDOG_GRACE_MS } from "../site/engine.js";
import { BLACK, WHITE } from "../site/board.js";

const stone = (x, y, colour) => ({ x, y, colour });
const A = stone(7, 7, BLACK);
const B = stone(8, 8, WHITE);
const C = stone(9, 9, BLACK);
const D = stone(6, 6, WHITE);
const E = stone(5, 5, BLACK);
const at = (...stones) => ({ width: 15, height: 15, stones });
const held = (own, ...stones) => ({ ...at(...stones), own });

// Each case: what the brain holds, the position asked, the colour to play, the lines.
const CASES = [
    ["nothing held, empty board", null, at(), BLACK, ["START 15", "INFO timeout_turn 100", "BEGIN"]],
    [
        "nothing held, a position",
        null,
        at(A, B, C),
        WHITE,
        ["START 15", "INFO timeout_turn 100", "BOARD", "7,7,2", "8,8,1", "9,9,2", "DONE"],
    ],
    ["one new opponent stone", held(WHITE, A, B), at(A, B, C), WHITE, ["INFO timeout_turn 100", "TURN 9,9"]],
    [
        "a variation two moves back",
        held(WHITE, A, B, C, D),
        at(A, B, E),
        WHITE,
        ["TAKEBACK 6,6", "TAKEBACK 9,9", "INFO timeout_turn 100", "TURN 5,5"],
    ],
    [
        "back to the empty board",
        held(BLACK, A, B),
        at(),
        BLACK,
        ["TAKEBACK 8,8", "TAKEBACK 7,7", "INFO timeout_turn 100", "BEGIN"],
    ],
    // The engine now plays the other colour (a hint for the person): the board goes whole.
    [
        "the other colour",
        held(WHITE, A, B),
        at(A, B, C),
        BLACK,
        ["START 15", "INFO timeout_turn 100", "BOARD", "7,7,1", "8,8,2", "9,9,1", "DONE"],
    ],
    [
        "two new stones",
        held(WHITE, A, B),
        at(A, B, C, D),
        BLACK,
        ["START 15", "INFO timeout_turn 100", "BOARD", "7,7,1", "8,8,2", "9,9,1", "6,6,2", "DONE"],
    ],
    [
        "another board size",
        { ...held(WHITE, A, B), width: 9, height: 9 },
        { width: 9, height: 12, stones: [] },
        BLACK,
        ["RECTSTART 9,12", "INFO timeout_turn 100", "BEGIN"],
    ],
];

test("the worker is brought to the position asked by the shortest lines that reach it", () => {
    for (const [name, worker, position, own, lines] of CASES)
        assert.deepEqual(requestLines(worker, position, own, 100), lines, name);
});

test("a position's key tells positions apart by size, stones and their order", () => {
    const keys = [at(A, B), at(B, A), { ...at(A, B), width: 16 }, at(A, stone(8, 8, BLACK)), at(A)].map(
        positionKey,
    );
    assert.equal(new Set(keys).size, keys.length);
    assert.equal(positionKey(at(A, B)), positionKey(at(A, B)));
});

// A stand-in for the package: each engine it creates (with its protocol session) records the
// calls made of it, and each call waits until the test answers it.
class FakePackage {
    constructor() {
        this.engines = [];
        this.create = async (options) => {
            const engine = new FakePackageEngine(options, this.engines.length);
            this.engines.push(engine);
            return engine;
        };
    }
    get last() {
        return this.engines.at(-1);
    }
}

class FakePackageEngine {
    constructor(options, number) {
        Object.assign(this, { options, module: "simd", calls: [], closed: false });
        // The threat rules' scores, told apart by the engine that gave them.
        this.rules = { scores: { "own-four": 999999 - number }, codes: { M4: "own-four" } };
    }
    threatRules() {
        return this.rules;
    }
    wait(name, args) {
        return new Promise((resolve, reject) => this.calls.push({ name, args, resolve, reject }));
    }
    analyse(...args) {
        return this.wait("analyse", args);
    }
    evaluate(...args) {
        return this.wait("evaluate", args);
    }
    async protocol() {
        return { send: (text) => this.wait("send", [text]), candidates: () => this.wait("candidates", []) };
    }
    close() {
        this.closed = true;
    }
    // Answers the oldest call not yet answered, which must be `name`.
    async answer(name, value) {
        await settled();
        const call = this.calls.shift();
        assert.equal(call?.name, name);
        call.resolve(value);
        await settled();
        return call.args;
    }
}

const settled = () => new Promise((resolve) => setImmediate(resolve));

async function startedEngine(faults = [], ready = []) {
    const fake = new FakePackage();
    const engine = new Engine({
        onLine: () => {},
        onFault: (reason) => faults.push(reason),
        onReady: (...args) => ready.push(args),
        onState: () => {},
        create: fake.create,
    });
    engine.start();
    await settled();
    return { engine, fake };
}

test("one call at a time, each answered with its own result; the brain's board is followed", async () => {
    const { engine, fake } = await startedEngine();
    const moved = engine.move(at(A), WHITE, 100);
    const scored = engine.evaluate(at(A, B), BLACK, { depth: 4 });
    await settled();
    assert.equal(fake.last.calls.length, 1, "the evaluation waits for the move");
    assert.equal(engine.busy, true);
    assert.deepEqual(await fake.last.answer("send", ["MESSAGE depth 4", "8,8"]), [
        "START 15\nINFO timeout_turn 100\nBOARD\n7,7,2\nDONE\n",
    ]);
    assert.deepEqual(await fake.last.answer("evaluate", { score: 40 }), ["15 15 7,7,1 8,8,2", { depth: 4 }]);
    assert.deepEqual(await Promise.all([moved, scored]), [
        { key: positionKey(at(A)), own: WHITE, x: 8, y: 8, messages: ["depth 4"] },
        { score: 40 },
    ]);
    assert.equal(engine.busy, false);
    assert.equal(engine.asking, false);
    // The brain holds the answer: the next move is one TURN; an answer taken back is a TAKEBACK.
    const next = engine.move(at(A, B, C), WHITE, 100);
    assert.deepEqual(await fake.last.answer("send", ["10,10"]), ["INFO timeout_turn 100\nTURN 9,9\n"]);
    assert.equal(engine.takeBackAnswer(await next), true);
    assert.deepEqual(await fake.last.answer("send", []), ["TAKEBACK 10,10\n"]);
});

test("the watchdog covers every call: a silent engine is closed and another started, its callers told", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const faults = [];
    const { engine, fake } = await startedEngine(faults);
    const first = fake.last;
    const depths = [];
    const analysed = engine.analyse(at(A), WHITE, {
        lines: 3,
        depthTimeMs: 3000,
        onDepth: (r) => depths.push(r),
    });
    await settled();
    const [, options] = first.calls[0].args;
    assert.deepEqual([options.lines, options.depth, options.depthTimeMs], [3, 60, 3000]);
    // Each depth that comes in time starts the count again.
    for (const depth of [2, 4]) {
        t.mock.timers.tick(3000 + WATCHDOG_GRACE_MS - 1);
        options.onDepth({ depth, candidates: [] });
    }
    assert.deepEqual(faults, []);
    assert.equal(engine.asking, true);
    t.mock.timers.tick(3000 + WATCHDOG_GRACE_MS);
    await assert.rejects(analysed, EngineStopped);
    assert.deepEqual(faults, ["the engine gave no answer in time"]);
    assert.deepEqual(
        depths.map((r) => r.depth),
        [2, 4],
    );
    await settled();
    assert.equal(first.closed, true);
    assert.equal(fake.engines.length, 2, "a new engine took its place");
    // The old engine's late answer reaches nobody; the new one answers what is asked of it.
    first.calls[0].resolve({ depth: 4, candidates: [] });
    const scored = engine.evaluate(at(A), WHITE);
    assert.deepEqual(await fake.last.answer("evaluate", { score: 7 }), ["15 15 7,7,2", {}]);
    assert.deepEqual(await scored, { score: 7 });
});

test("a crash restarts the engine; one that fails while loading is reported failed, not restarted", async () => {
    const faults = [];
    const ready = [];
    const { engine, fake } = await startedEngine(faults, ready);
    const waiting = engine.move(at(), BLACK, 100);
    await settled();
    fake.last.options.onError(new Error("ombrix: the engine's worker failed"));
    await assert.rejects(waiting, EngineStopped);
    assert.deepEqual(faults, ["the engine stopped with an error"]);
    await settled();
    assert.equal(fake.engines.length, 2);
    assert.equal(engine.state, "idle");
    // Each start hands on the threat rules of the engine it started.
    assert.deepEqual(
        ready,
        fake.engines.map((e) => ["simd", true, e.rules]),
    );
    // An error thrown by a call is the engine's too.
    const scored = engine.evaluate(at(A), WHITE);
    await settled();
    fake.last.calls.shift().reject(new RangeError("memory access out of bounds"));
    await assert.rejects(scored, EngineStopped);
    assert.equal(faults.length, 2);
    await settled();
    assert.equal(fake.engines.length, 3);

    const failing = new Engine({
        onLine: () => {},
        onFault: (reason) => faults.push(reason),
        onReady: () => {},
        onState: () => {},
        create: async () => {
            throw new Error("ombrix: cannot load wasm/ombrix-engine-simd.wasm: HTTP 404");
        },
    });
    failing.start();
    const never = failing.move(at(), BLACK, 100);
    await assert.rejects(never, EngineStopped);
    assert.equal(failing.state, "failed");
    assert.equal(faults.at(-1), "the engine failed to load");
    await assert.rejects(failing.evaluate(at(A), WHITE), EngineStopped);
});
