// The package `ombrix` through its public API only (build/wasm/package/index.js, as the wasm build
// assembles it): the conformance benchmark and the recorded sessions, both builds, in-process and
// in workers; analysis with its depths and cancellation; the review of SGF games against
// ombrix-analyse; several engines at once; and positions and SGF texts that are not ones.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { ROOT } from "./site.mjs";

const PACKAGE = path.join(ROOT, "build/wasm/package");
const DATA = path.join(ROOT, "tests/data/conformance");
const NATIVE_BENCH = path.join(ROOT, "build/release/ombrix-bench");
const NATIVE_ANALYSE = path.join(ROOT, "build/release/ombrix-analyse");
const { createEngine, parsePosition, version } = await import(path.join(PACKAGE, "index.js"));

const POSITIONS = readFileSync(path.join(DATA, "bench-positions.txt"), "utf8")
    .split("\n")
    .filter((line) => line.trim() !== "" && !line.startsWith("#"));

// A result as the benchmark prints it: "x,y score nodes report" ("-" for no report).
const benchLine = (r) => `${r.x},${r.y} ${r.score} ${r.nodes} ${r.report || "-"}`;

test("the package's version is the brain's, in package.json and in the module", () => {
    const cmake = readFileSync(path.join(ROOT, "CMakeLists.txt"), "utf8");
    const brain = /project\(Ombrix VERSION (\d+\.\d+)/.exec(cmake)[1];
    const json = JSON.parse(readFileSync(path.join(PACKAGE, "package.json"), "utf8"));
    assert.equal(json.version, `${brain}.0`);
    assert.equal(version, json.version);
});

for (const simd of [true, false]) {
    const kind = simd ? "simd" : "plain";
    for (const depth of [6, 8]) {
        // Without the memo, asked in the file's order and carrying the caches over as the
        // benchmark does: its recorded lines, node counts included.
        test(`${kind}: the conformance benchmark at depth ${depth}, line for line through bestMove`, async () => {
            const engine = await createEngine({ simd });
            assert.equal(engine.module, kind);
            const expected = readFileSync(path.join(DATA, `bench-expected-depth${depth}.txt`), "utf8")
                .trimEnd()
                .split("\n");
            const lines = [];
            let total = 0;
            for (const position of POSITIONS) {
                const result = await engine.bestMove(position, { depth, memo: false, carryOver: true });
                lines.push(benchLine(result));
                total += result.nodes;
            }
            assert.deepEqual([...lines, `total_nodes ${total}`], expected);
        });
    }
}

// Each position on its own, with the memo: what the native benchmark prints for a file of that one
// position, in-process and in a worker.
test("bestMove from a fresh engine's caches gives the native benchmark's line for that position alone", async (t) => {
    const folder = mkdtempSync(path.join(tmpdir(), "ombrix-bench-"));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    const native = POSITIONS.map((position, i) => {
        const file = path.join(folder, `${i}.txt`);
        writeFileSync(file, position + "\n");
        return execFileSync(NATIVE_BENCH, ["8", file], { encoding: "utf8" }).split("\n")[0];
    });
    for (const worker of [false, true]) {
        const engine = await createEngine({ worker });
        // Twice over, the second time in the reverse order: no answer depends on the one before.
        for (const order of [POSITIONS.keys(), [...POSITIONS.keys()].reverse()]) {
            for (const i of order) {
                const result = await engine.bestMove(POSITIONS[i], { depth: 8 });
                const height = Number(POSITIONS[i].split(" ")[1]);
                assert.equal(benchLine(result), native[i], `worker ${worker}, position ${i + 1}`);
                const reported = /^AB: D:(\d+)/.exec(result.report);
                const expectedDepth = reported ? Number(reported[1]) : result.report === "" ? 8 : 0;
                assert.equal(result.depth, expectedDepth, result.report);
                assert.equal(result.move, String.fromCharCode(97 + result.x) + (height - result.y));
            }
        }
        await engine.close();
    }
});

// ---------------------------------------------------------------------------------------------
// The recorded sessions through protocol().

const SESSIONS = readdirSync(path.join(DATA, "sessions"))
    .filter((name) => name.endsWith(".in"))
    .map((name) => name.slice(0, -3))
    .sort();

// The end of the command that starts at line `from`: the next line, or after a BOARD block's DONE,
// at most `limit` (a block cut there waits in the session for the lines that end it).
function commandEnd(lines, from, limit) {
    const word = (i) => lines[i].trim().toUpperCase();
    let end = from + 1;
    if (word(from) === "BOARD") while (end < limit && word(end - 1) !== "DONE") end++;
    return end;
}

const speedless = (line) => line.replace(/ S:-?\d+/, " S:*");

async function replay(engine, name) {
    const input = readFileSync(path.join(DATA, "sessions", name + ".in"), "latin1");
    // Expected output split at "#SYNC k": the lines written once the first k input lines are read.
    const segments = [{ k: null, lines: [] }];
    for (const line of readFileSync(path.join(DATA, "sessions", name + ".out"), "latin1")
        .split("\n")
        .slice(0, -1)) {
        const sync = /^#SYNC (\d+)$/.exec(line);
        if (sync) {
            segments.at(-1).k = Number(sync[1]);
            segments.push({ k: null, lines: [] });
        } else segments.at(-1).lines.push(line);
    }
    const session = await engine.protocol();
    const lines = input.split(/(?<=\n)/);
    const output = [];
    const expected = [];
    let fed = 0;
    for (const { k, lines: written } of segments) {
        expected.push(...written);
        const upTo = k ?? lines.length;
        while (fed < upTo && !session.ended) {
            const end = commandEnd(lines, fed, upTo);
            output.push(...(await session.send(lines.slice(fed, end).join(""))));
            fed = end;
        }
        fed = Math.max(fed, upTo);
        if (k === null) output.push(...(await session.close()));
        assert.deepEqual(
            output.map(speedless),
            expected,
            `session ${name}, ${k === null ? "end" : "#SYNC " + k}`,
        );
    }
}

test("every recorded session through protocol(), line for line", async () => {
    assert.ok(SESSIONS.length > 0);
    const engine = await createEngine();
    for (const name of SESSIONS) await replay(engine, name);
});

test("recorded sessions through protocol() in a worker of the plain build", async () => {
    const engine = await createEngine({ worker: true, simd: false });
    for (const name of SESSIONS.slice(0, 4)) await replay(engine, name);
    await engine.close();
});

test("protocol(): a BOARD block sent a line at a time is answered when it ends; END ends the session", async () => {
    const engine = await createEngine();
    const heard = [];
    const session = await engine.protocol({ onLine: (line) => heard.push(line) });
    assert.deepEqual(await session.send("START 15\nINFO timeout_turn 100"), ["OK"]);
    assert.deepEqual(await session.send("BOARD\n"), []);
    assert.deepEqual(await session.send("7,7,1\n8,8,2\n"), []);
    const answer = await session.send("DONE\n");
    assert.match(answer.at(-1), /^\d+,\d+$/);
    assert.deepEqual(await session.send("END\n"), []);
    assert.ok(session.ended);
    await assert.rejects(session.send("ABOUT\n"), /session has ended/);
    assert.deepEqual(heard, ["OK", ...answer]);
});

test("protocol(): the brain's candidates on its board, a threat rule's one move or its search's", async () => {
    const engine = await createEngine();
    const session = await engine.protocol();
    // The opponent's four h8 to k8, closed at g8 by the brain: its one move is l8.
    await session.send(
        "START 15\nINFO timeout_turn 100\nBOARD\n6,7,1\n7,7,2\n8,7,2\n9,7,2\n10,7,2\n0,0,1\nDONE",
    );
    assert.deepEqual(await session.send("TAKEBACK 11,7"), ["OK"]);
    assert.deepEqual(await session.candidates(), { rule: "block-four", moves: [{ x: 11, y: 7 }] });
    // An open game: the search's own list, the move the brain plays among it.
    const lines = await session.send("START 15\nINFO timeout_turn 100\nBOARD\n7,7,2\n8,8,1\n6,8,2\nDONE");
    const [x, y] = lines.at(-1).split(",").map(Number);
    await session.send(`TAKEBACK ${x},${y}`);
    const search = await session.candidates();
    assert.equal(search.rule, "search");
    assert.ok(search.moves.length > 1);
    assert.ok(
        search.moves.some((m) => m.x === x && m.y === y),
        JSON.stringify({ x, y, search }),
    );
    await session.send("END");
    await assert.rejects(session.candidates(), /session has ended/);
});

// ---------------------------------------------------------------------------------------------
// Analysis.

// A 10 x 10 position where the side to move wins by force in three moves.
const WINNING = "10 10 4,4,1 5,5,2 4,5,1 5,4,2 3,6,1 6,3,2 5,6,1";
const OPENING = {
    width: 15,
    height: 15,
    moves: [
        [7, 7],
        [8, 8],
        [6, 8],
        [9, 6],
    ],
};

test("analyse: depth after depth to the depth asked, best first, each depth to onDepth", async () => {
    for (const worker of [false, true]) {
        const engine = await createEngine({ worker });
        const seen = [];
        const result = await engine.analyse(OPENING, { depth: 6, lines: 3, onDepth: (r) => seen.push(r) });
        assert.deepEqual(
            seen.map((r) => r.depth),
            [2, 4, 6],
        );
        assert.deepEqual(result, seen.at(-1));
        assert.equal(result.candidates.length, 3);
        const scores = result.candidates.map((c) => c.score);
        assert.deepEqual(
            scores,
            [...scores].sort((a, b) => b - a),
        );
        for (const c of result.candidates) assert.equal(c.line[0], c.move);
        // A forced win ends the deepening before the depth asked.
        const won = await engine.analyse(WINNING, { depth: 20 });
        assert.match(won.candidates[0].ending, /^win in \d+$/);
        assert.ok(won.depth < 20);
        await engine.close();
    }
});

test("analyse: an AbortSignal stops it between depths, and the engine answers on", async () => {
    for (const worker of [false, true]) {
        const engine = await createEngine({ worker });
        const controller = new AbortController();
        const depths = [];
        const analysis = engine.analyse(OPENING, {
            depth: 60,
            signal: controller.signal,
            onDepth: (r) => {
                depths.push(r.depth);
                if (r.depth === 4) controller.abort();
            },
        });
        await assert.rejects(analysis, { name: "AbortError" });
        assert.deepEqual(depths, [2, 4]);
        // Aborted before it starts: nothing is searched.
        await assert.rejects(engine.analyse(OPENING, { signal: AbortSignal.abort() }), {
            name: "AbortError",
        });
        const move = await engine.bestMove(OPENING, { depth: 6 });
        assert.ok(move.nodes > 0);
        await engine.close();
    }
});

test("analyse within timeMs returns the last depth that completed in the time", async () => {
    const engine = await createEngine();
    const start = Date.now();
    const result = await engine.analyse(OPENING, { timeMs: 300 });
    assert.ok(Date.now() - start < 2000, `${Date.now() - start} ms`);
    assert.ok(result.depth >= 2 && result.candidates.length === 5, JSON.stringify(result));
});

test("analyse: the first depth whole whatever timeMs; depthTimeMs ends it at a depth too slow", async () => {
    for (const worker of [false, true]) {
        const engine = await createEngine({ worker });
        const quick = await engine.analyse(OPENING, { timeMs: 1 });
        assert.equal(quick.depth, 2);
        assert.equal(quick.candidates.length, 5);
        const depths = [];
        const start = Date.now();
        const cut = await engine.analyse(OPENING, {
            depth: 60,
            depthTimeMs: 40,
            onDepth: (r) => depths.push(r.depth),
        });
        assert.ok(Date.now() - start < 5000, `${Date.now() - start} ms`);
        assert.ok(cut.depth >= 2 && cut.depth < 60, `depth ${cut.depth}`);
        assert.deepEqual(
            depths,
            depths.map((_, i) => 2 * i + 2),
        );
        assert.equal(cut.depth, depths.at(-1));
        await assert.rejects(
            engine.analyse(OPENING, { depthTimeMs: 0 }),
            /depthTimeMs must be a positive integer/,
        );
        await engine.close();
    }
});

test("evaluate scores a position as the review does, in-process and in a worker alike", async () => {
    const answers = [];
    for (const worker of [false, true]) {
        const engine = await createEngine({ worker });
        const won = await engine.evaluate(WINNING, { depth: 4 });
        assert.equal(won.proven, true);
        assert.match(won.ending, /^win in \d+$/);
        assert.equal(won.best.line[0], won.best.move);
        const open = await engine.evaluate(OPENING, { depth: 4 });
        assert.equal(open.depth, 4);
        assert.ok(open.chance > 0 && open.chance < 1);
        assert.equal(open.proven, false);
        answers.push([won, open]);
        await assert.rejects(engine.evaluate(WINNING, { depth: 4, timeMs: 5 }), /not both/);
        await engine.close();
    }
    assert.deepEqual(answers[0], answers[1]);
});

test("close() rejects what waits for a worker; onError is told when the worker fails", async () => {
    const engine = await createEngine({ worker: true });
    const analysis = engine.analyse(OPENING, { depth: 60 });
    await new Promise((resolve) => setTimeout(resolve, 200));
    await engine.close();
    await assert.rejects(analysis, /the engine is closed/);

    let told = null;
    const failing = await createEngine({ worker: true, onError: (error) => (told = error) });
    // A message the worker cannot read fails it, as a crash would.
    failing.backend.worker.postMessage(null);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.match(String(told?.message), /the engine's worker failed/);
    await assert.rejects(failing.bestMove(OPENING, { depth: 2 }), /the engine's worker failed/);
    await failing.close();
});

test("bestMove within timeMs decides as a move request with that time", async () => {
    const engine = await createEngine();
    const start = Date.now();
    const result = await engine.bestMove(OPENING, { timeMs: 200 });
    assert.ok(Date.now() - start < 1500, `${Date.now() - start} ms`);
    assert.match(result.report, /^AB: D:\d+ E:-?\d+ F:(T2|T1B|T1Ab|W)$/);
});

// ---------------------------------------------------------------------------------------------
// Review.

// Game 1: Black's open three h8 i8 j8 left open by White (a losing move) and not made an open four
// by Black (a missed win). Game 2: a move on a taken point. Game 3: a short game on a 15 x 12 board
// with set-up stones.
const COLLECTION =
    "(;GM[4]FF[4]SZ[15]PB[black]PW[white]RE[W+]C[a hand game]" +
    ";B[hh];W[aa];B[ih];W[ao];B[jh];W[oo]C[not the block];B[dm];W[kh])\n" +
    "(;GM[4]FF[4]SZ[15];B[hh];W[hh])\n" +
    "(;GM[4]FF[4]SZ[15:12]AB[ff]AW[gg];B[hh];W[ii])\n";

test("review: the SGF text and the games as ombrix-analyse writes them, with progress", async (t) => {
    const folder = mkdtempSync(path.join(tmpdir(), "ombrix-review-"));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    const games = path.join(folder, "games.sgf");
    writeFileSync(games, COLLECTION);
    const tool = (...options) => {
        try {
            return execFileSync(NATIVE_ANALYSE, ["review", "--depth", "4", ...options, games], {
                encoding: "utf8",
            });
        } catch (failed) {
            // A game that cannot be reviewed makes the tool's status 1; its output stands.
            assert.equal(failed.status, 1);
            return failed.stdout;
        }
    };
    tool("-o", path.join(folder, "reviewed.sgf"));
    const expectedSgf = readFileSync(path.join(folder, "reviewed.sgf"), "utf8");
    const expectedGames = tool("--json")
        .trimEnd()
        .split("\n")
        .filter((line) => line.startsWith("{"))
        .map((line) => ({ ...JSON.parse(line), file: "" }));
    for (const worker of [false, true]) {
        const engine = await createEngine({ worker });
        const progress = [];
        const review = await engine.review(COLLECTION, { depth: 4, onProgress: (p) => progress.push(p) });
        assert.equal(review.sgf, expectedSgf);
        assert.deepEqual(review.games, expectedGames);
        assert.deepEqual(review.errors, ["game 2: move 2 on a taken point"]);
        // One report a position of the two games reviewed (9 and 3 positions), in order.
        assert.deepEqual(
            progress,
            progress.map((_, i) => ({ done: i + 1, total: 12 })),
        );
        assert.equal(progress.length, 12);
        assert.deepEqual(
            review.games.map((g) => g.moves.map((m) => m.mark).filter(Boolean)),
            [["losing", "missed-win"], []],
        );
        await engine.close();
    }
});

// Black's five a15 to e15 along the top row, White answering on the row below.
const FIVE = {
    width: 15,
    height: 15,
    moves: [
        [0, 0],
        [0, 1],
        [1, 0],
        [1, 1],
        [2, 0],
        [2, 1],
        [3, 0],
        [3, 1],
        [4, 0],
    ],
};

// Game 1 of COLLECTION as its moves.
const GAME_ONE = {
    width: 15,
    height: 15,
    moves: [
        [7, 7],
        [0, 0],
        [8, 7],
        [0, 14],
        [9, 7],
        [14, 14],
        [3, 12],
        [10, 7],
    ],
};

test("reviewGame: one game given as its moves, as review gives it; assigned moves; bad games", async () => {
    const engine = await createEngine();
    const { games } = await engine.review(COLLECTION, { depth: 4 });
    for (const worker of [false, true]) {
        const one = worker ? await createEngine({ worker }) : engine;
        const progress = [];
        const game = await one.reviewGame(GAME_ONE, { depth: 4, onProgress: (p) => progress.push(p) });
        assert.deepEqual(game, games[0]);
        assert.equal(progress.length, 9);
        if (worker) await one.close();
    }
    // Colours named, and the first two kept unjudged: the same moves, the opening not marked.
    const named = GAME_ONE.moves.map(([x, y], i) => [x, y, i % 2 ? "W" : "B"]);
    const assigned = await engine.reviewGame({ ...GAME_ONE, moves: named, assigned: 2 }, { depth: 4 });
    assert.equal(assigned.assigned, 2);
    assert.deepEqual(
        assigned.moves.map((m) => [m.move, Boolean(m.assigned)]),
        games[0].moves.map((m, i) => [m.move, i < 2]),
    );
    const bad = [
        [{ ...GAME_ONE, moves: [] }, /no move to review/],
        [
            {
                ...GAME_ONE,
                moves: [
                    [7, 7],
                    [7, 7],
                ],
            },
            /move 2 \(7,7\) is on a point already taken/,
        ],
        [{ ...GAME_ONE, moves: [[7, 7, "X"]] }, /move 1 .* not "B" or "W"/],
        [{ ...GAME_ONE, assigned: 9 }, /assigned must be an integer from 0/],
        [{ width: 30, height: 15, moves: [[1, 1]] }, /not 30 x 15/],
        [{ ...FIVE, moves: [...FIVE.moves, [4, 1]] }, /a move comes after five in a row/],
        [null, /reviewGame takes \{ width, height, moves/],
    ];
    for (const [game, message] of bad)
        await assert.rejects(engine.reviewGame(game, { depth: 2 }), message, JSON.stringify(game));
    const controller = new AbortController();
    await assert.rejects(
        engine.reviewGame(GAME_ONE, {
            depth: 4,
            signal: controller.signal,
            onProgress: () => controller.abort(),
        }),
        { name: "AbortError" },
    );
    // And it reviews on.
    assert.deepEqual(await engine.reviewGame(GAME_ONE, { depth: 4 }), games[0]);
});

test("review: an AbortSignal stops it between positions; bad SGF texts are Errors", async () => {
    const engine = await createEngine();
    const controller = new AbortController();
    let reports = 0;
    const review = engine.review(COLLECTION, {
        depth: 4,
        signal: controller.signal,
        onProgress: () => ++reports === 3 && controller.abort(),
    });
    await assert.rejects(review, { name: "AbortError" });
    assert.equal(reports, 3);
    const cases = [
        ["", /the SGF text holds no game/],
        ["   \n", /the SGF text holds no game/],
        ["hello", /no game of the SGF text could be reviewed: game 1: unexpected 'h' at byte 1/],
        ["(;GM[1];B[aa])", /game 1: GM\[1\] is not gomoku/],
        ["(;GM[4]SZ[30];B[aa])", /game 1: board size 30x30/],
        ["(;GM[4]SZ[15];B[hh]", /game 1: unclosed game tree/],
        ["(;GM[4]SZ[15];B[hh];W[hh])(;GM[4]SZ[9];B[zz])", /game 1: move 2 on a taken point; game 2: /],
        ["\u0000\u0001\u00ff", /game 1: unexpected/],
        [42, /review takes the SGF text as a string/],
    ];
    for (const [text, message] of cases)
        await assert.rejects(engine.review(text, { depth: 2 }), message, JSON.stringify(text));
    await assert.rejects(engine.review(COLLECTION, { depth: 2, timeMs: 5 }), /not both/);
    // The engine reviews on after every refusal, also with a time a position.
    const one = await engine.review("(;GM[4]SZ[9];B[ee];W[ff])", { timeMs: 20 });
    assert.deepEqual(
        one.games.map((g) => g.moves.map((m) => m.move)),
        [["e5", "f4"]],
    );
    assert.deepEqual(one.errors, []);
});

// ---------------------------------------------------------------------------------------------
// Several engines.

test("several engines in workers at once, each answering its own requests", async () => {
    const engines = await Promise.all([0, 1, 2].map(() => createEngine({ worker: true })));
    const asked = POSITIONS.slice(0, 6);
    const alone = [];
    for (const position of asked) alone.push(await engines[0].bestMove(position, { depth: 6 }));
    // Every engine asked for every position at once, each in another order.
    const answers = await Promise.all(
        engines.map((engine, e) =>
            Promise.all(
                asked
                    .map((_, i) => (i + 2 * e) % asked.length)
                    .map((i) => engine.bestMove(asked[i], { depth: 6 }).then((r) => [i, r])),
            ),
        ),
    );
    for (const list of answers) for (const [i, result] of list) assert.deepEqual(result, alone[i]);
    await Promise.all(engines.map((engine) => engine.close()));
    await assert.rejects(engines[0].bestMove(asked[0], { depth: 6 }), /engine is closed/);
});

// ---------------------------------------------------------------------------------------------
// Positions that are not positions.

test("bad positions and options are Errors that name the fault, and the engine goes on", async () => {
    const engine = await createEngine();
    // A full 5 x 5 board without five in a row: rows of "1122" shifted by two each row.
    const full = `5 5 ${[...Array(25).keys()].map((i) => `${i % 5},${(i / 5) | 0},${((i % 5) + 2 * ((i / 5) | 0)) % 4 < 2 ? 1 : 2}`).join(" ")}`;
    const cases = [
        [{ width: 4, height: 15, moves: [] }, /5 to 20 points each way, not 4 x 15/],
        [{ width: 15, height: 21, moves: [] }, /not 15 x 21/],
        [{ width: 15.5, height: 15, moves: [] }, /not 15.5 x 15/],
        [
            {
                width: 15,
                height: 15,
                moves: [
                    [7, 7],
                    [15, 3],
                ],
            },
            /move 2 \(15,3\) is off the 15 x 15 board/,
        ],
        [
            {
                width: 15,
                height: 15,
                moves: [
                    [7, 7],
                    [-1, 3],
                ],
            },
            /move 2 \(-1,3\) is off/,
        ],
        [
            {
                width: 15,
                height: 15,
                moves: [
                    [7, 7],
                    [8, 8],
                    [7, 7],
                ],
            },
            /move 3 \(7,7\) is on a point already taken by move 1/,
        ],
        [{ width: 15, height: 15, moves: [[7, "7"]] }, /move 1 has coordinates that are not integers/],
        [{ width: 15, height: 15, moves: [[7]] }, /move 1 \[7\] is not \[x, y\]/],
        [{ width: 15, height: 15, moves: "7,7" }, /moves must be an array/],
        [{ width: 15, height: 15 }, /moves must be an array/],
        [null, /a position is \{ width, height, moves \}/],
        ["", /starts with the board's width and height/],
        ["15", /starts with the board's width and height/],
        ["25 25 7,7,1", /5 to 20 points each way, not 25 x 25/],
        ["15 15 7,7,1 8,8", /stone 2 "8,8" is not x,y,c/],
        ["15 15 7,7,4", /stone 1 "7,7,4" has c = 4/],
        ["15 15 7,7,1 7,7,2", /stone 2 \(7,7\) is on a point already taken by stone 1/],
        ["15 15 7,15,1", /stone 1 \(7,15\) is off the 15 x 15 board/],
        [FIVE, /the game is over: five in a row from a15 to e15/],
        [full, /the board is full/],
    ];
    for (const [position, message] of cases) {
        await assert.rejects(engine.bestMove(position, { depth: 6 }), message, JSON.stringify(position));
        await assert.rejects(engine.analyse(position, { depth: 2 }), message, JSON.stringify(position));
    }
    // parsePosition takes the won and full positions: only a search needs a move.
    assert.equal(parsePosition(FIVE).stones.length, 9);
    assert.deepEqual(parsePosition({ width: 9, height: 9, moves: [{ x: 4, y: 4 }, [5, 5], [6, 6]] }).stones, [
        [4, 4, 2],
        [5, 5, 1],
        [6, 6, 2],
    ]);
    const optionCases = [
        [{}, /either \{ depth \} or \{ timeMs \}/],
        [{ depth: 4, timeMs: 100 }, /not both/],
        [{ depth: 0 }, /depth must be an integer from 1 to 60/],
        [{ depth: 61 }, /depth must be/],
        [{ timeMs: -5 }, /timeMs must be a positive integer/],
    ];
    for (const [options, message] of optionCases)
        await assert.rejects(engine.bestMove(OPENING, options), message, JSON.stringify(options));
    await assert.rejects(engine.analyse(OPENING, { lines: 11 }), /lines must be an integer from 1 to 10/);
    // After every refusal the engine still answers, as a fresh one would.
    const fresh = await createEngine();
    assert.deepEqual(
        await engine.bestMove(POSITIONS[0], { depth: 6 }),
        await fresh.bestMove(POSITIONS[0], { depth: 6 }),
    );
});
