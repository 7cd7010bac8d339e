// The lines that bring the engine's worker from the position it holds to a move request in
// the position the page asks about: TAKEBACK and TURN when they reach it, else the whole board.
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

// Each case: what the worker holds, the position asked, the colour to play, the lines.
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

// A stand-in for the Web Worker: what the page posts, and answers the test sends back.
class FakeWorker {
    static made = [];
    constructor(url) {
        this.url = url;
        this.posted = [];
        this.terminated = false;
        FakeWorker.made.push(this);
    }
    postMessage(message) {
        this.posted.push(message);
    }
    terminate() {
        this.terminated = true;
    }
    reply(data) {
        this.onmessage({ data });
    }
}

function startedEngine(faults = []) {
    globalThis.Worker = FakeWorker;
    FakeWorker.made = [];
    const engine = new Engine({
        onLine: () => {},
        onFault: (reason) => faults.push(reason),
        onReady: () => {},
        onState: () => {},
    });
    engine.start();
    FakeWorker.made[0].reply({ ready: true, module: "simd", analysis: true });
    return engine;
}

test("questions carry a key and each answer goes to its own question, in any order", async () => {
    const engine = startedEngine();
    const worker = FakeWorker.made[0];
    const begun = engine.analysisBegin(at(A), WHITE, 5);
    const step = engine.analysisStep(0);
    const review = engine.reviewPosition(at(A, B), BLACK);
    const ids = worker.posted.map((m) => m.id);
    assert.equal(new Set(ids).size, 3);
    assert.deepEqual(worker.posted[1], { id: ids[1], step: 0 });
    worker.reply({ id: ids[2], answer: '{"score": 40}' });
    worker.reply({ id: ids[0], answer: 3 });
    worker.reply({ id: 999, answer: "about nothing asked" });
    worker.reply({ id: ids[1], answer: '{"depth": 2, "candidates": []}' });
    assert.deepEqual(await Promise.all([begun, step, review]), [
        3,
        { depth: 2, candidates: [] },
        { score: 40 },
    ]);
    assert.equal(engine.asking, false);
});

test("the watchdog covers analysis and review calls: a silent worker is replaced, its callers told", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const faults = [];
    const engine = startedEngine(faults);
    // A depth allowed 3 s answers in time; the next one stays silent.
    const first = engine.analysisStep(3000);
    t.mock.timers.tick(3000 + WATCHDOG_GRACE_MS - 1);
    FakeWorker.made[0].reply({ id: FakeWorker.made[0].posted[0].id, answer: "" });
    assert.equal(await first, null);
    const silent = engine.reviewPosition(at(A), WHITE, { timeMs: 2000 });
    t.mock.timers.tick(2000 + WATCHDOG_GRACE_MS);
    await assert.rejects(silent, EngineStopped);
    assert.deepEqual(faults, ["the engine gave no answer in time"]);
    assert.equal(FakeWorker.made[0].terminated, true);
    assert.equal(FakeWorker.made.length, 2, "a new worker took its place");
});
