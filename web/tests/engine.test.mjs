// The WebAssembly engine under node: the recorded protocol sessions line for line, and the
// benchmark's expected output, both from tests/data/conformance/; and the root candidates the
// page draws, which must leave every later answer as it was.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const WASM_DIR = path.join(ROOT, "build/wasm");
const DATA = path.join(ROOT, "tests/data/conformance");

const require = createRequire(import.meta.url);
// The two builds of the engine: plain WebAssembly and with SIMD; both must answer alike.
const MODULES = ["plain", "simd"].map((kind) => {
    const name = kind === "plain" ? "ombrix-engine" : "ombrix-engine-simd";
    return {
        kind,
        create: require(path.join(WASM_DIR, `engine/${name}.js`)),
        // Handed over as bytes: the module's own loader would fetch() it, which node cannot do
        // from a path.
        wasmBinary: readFileSync(path.join(WASM_DIR, `engine/${name}.wasm`)),
        bench: path.join(WASM_DIR, kind === "plain" ? "ombrix-bench.js" : "ombrix-bench-simd.js"),
    };
});

async function startEngine({ create, wasmBinary }) {
    const output = [];
    // Each module instance hooks node's process events for its own exit handling; the tests
    // make dozens, so the hooks come off again (node's test runner reports what escapes).
    const hooked = {
        uncaughtException: process.listeners("uncaughtException"),
        unhandledRejection: process.listeners("unhandledRejection"),
    };
    const module = await create({ wasmBinary, print: (line) => output.push(line) });
    for (const [event, before] of Object.entries(hooked))
        for (const listener of process.listeners(event))
            if (!before.includes(listener)) process.off(event, listener);
    module._ombrix_init();
    const feed = (bytes) => {
        const at = module._malloc(bytes.length);
        module.HEAPU8.set(bytes, at);
        const running = module._ombrix_feed(at, bytes.length);
        module._free(at);
        return running === 1;
    };
    const candidates = (side) => {
        const at = module._ombrix_root_candidates(side) >> 2;
        const [rule, count] = module.HEAP32.subarray(at, at + 2);
        const moves = [];
        for (let i = 0; i < count; i++)
            moves.push([module.HEAP32[at + 2 + 2 * i], module.HEAP32[at + 3 + 2 * i]]);
        return { rule, moves };
    };
    // The analysis exports take a position as (x, y, c) triples in the module's memory.
    const withStones = (stones, call) => {
        const at = module._malloc(Math.max(1, stones.length) * 12);
        module.HEAP32.set(stones.flat(), at >> 2);
        const result = call(at);
        module._free(at);
        return result;
    };
    const text = (pointer) => module.UTF8ToString(pointer);
    const analysis = {
        begin: (width, height, stones, lines = 0) =>
            withStones(stones, (at) =>
                module._ombrix_analysis_begin(width, height, at, stones.length, lines),
            ),
        step: (timeMs = 0) => text(module._ombrix_analysis_step(timeMs)),
        review: (width, height, stones, depth = 0, timeMs = 0) =>
            withStones(stones, (at) =>
                text(module._ombrix_review_position(width, height, at, stones.length, depth, timeMs)),
            ),
        mark: (before, after) => text(module._ombrix_review_mark(before, after)),
    };
    return { module, output, feed, candidates, analysis };
}

// The input's lines with their own line ends (CR LF kept; a last line may have none).
function splitLines(bytes) {
    const lines = [];
    let start = 0;
    for (let i = 0; i < bytes.length; i++) {
        if (bytes[i] === 0x0a) {
            lines.push(bytes.subarray(start, i + 1));
            start = i + 1;
        }
    }
    if (start < bytes.length) lines.push(bytes.subarray(start));
    return lines;
}

// The end of the command that starts at line `from`: the next line, or after a BOARD block's
// DONE (a block comes whole: one cut short reads as the end of input), at most `limit`.
function commandEnd(lines, from, limit) {
    const text = (i) => Buffer.from(lines[i]).toString("latin1").trim().toUpperCase();
    if (text(from) !== "BOARD") return from + 1;
    let i = from + 1;
    while (i < limit && text(i) !== "DONE") i++;
    return Math.min(i + 1, limit);
}

// Expected output split at its "#SYNC k" markers: [{k, lines}], the last with k = null.
function splitAtSyncs(text) {
    const segments = [{ k: null, lines: [] }];
    for (const line of text.split("\n").slice(0, -1)) {
        const sync = /^#SYNC (\d+)$/.exec(line);
        if (sync) {
            segments[segments.length - 1].k = Number(sync[1]);
            segments.push({ k: null, lines: [] });
        } else {
            segments[segments.length - 1].lines.push(line);
        }
    }
    return segments;
}

// The speed field "S:*" stands for any integer.
function matches(actual, expected) {
    if (!expected.includes("S:*")) return actual === expected;
    const escaped = expected.replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace("S:\\*", "S:-?\\d+");
    return new RegExp("^" + escaped + "$").test(actual);
}

function assertLines(actual, expected, where) {
    for (let i = 0; i < Math.max(actual.length, expected.length); i++) {
        assert.ok(
            actual[i] !== undefined && expected[i] !== undefined && matches(actual[i], expected[i]),
            `${where}, output line ${i + 1}: got ${JSON.stringify(actual[i])}, ` +
                `expected ${JSON.stringify(expected[i])}`,
        );
    }
}

const sessions = readdirSync(path.join(DATA, "sessions"))
    .filter((name) => name.endsWith(".in"))
    .map((name) => name.slice(0, -3))
    .sort();

test("every conformance session is there", () => assert.ok(sessions.length > 0));

// Plays a recorded session command by command, calling `between(engine)` after each command
// that leaves the brain running: the brain's lines must stay exactly the recorded ones.
async function replayWithCallsBetween(build, name, between) {
    const input = splitLines(readFileSync(path.join(DATA, "sessions", name + ".in")));
    const segments = splitAtSyncs(readFileSync(path.join(DATA, "sessions", name + ".out"), "latin1"));
    const engine = await startEngine(build);
    const expected = [];
    let fed = 0;
    let running = true;
    for (const { k, lines } of segments) {
        expected.push(...lines);
        const upTo = k === null ? input.length : k;
        while (running && fed < upTo) {
            const next = commandEnd(input, fed, upTo);
            running = engine.feed(Buffer.concat(input.slice(fed, next)));
            fed = next;
            if (running) between(engine);
        }
        fed = Math.max(fed, upTo);
        assertLines(engine.output, expected, `session ${name}, ${k === null ? "end" : "#SYNC " + k}`);
    }
}

for (const build of MODULES) {
    for (const name of sessions) {
        // The candidates of both sides are asked for between every two commands: the answers
        // must stay exactly the recorded ones.
        test(`${build.kind} module: conformance session ${name}, the candidates asked for between lines`, async () => {
            await replayWithCallsBetween(
                build,
                name,
                (engine) => (engine.candidates(1), engine.candidates(2)),
            );
        });
    }

    for (const depth of [6, 8]) {
        test(`${build.kind} benchmark at depth ${depth} on the conformance positions`, () => {
            const run = (...options) => {
                const printed = execFileSync(
                    "node",
                    [build.bench, ...options, String(depth), path.join(DATA, "bench-positions.txt")],
                    { encoding: "utf8" },
                );
                // The time and speed figures vary: only the node total stays on the last line.
                const lines = printed.trimEnd().split("\n");
                const last = lines.pop();
                assert.match(last, /^total_nodes \d+ time_ms \d+ nps \d+$/);
                return [...lines, last.replace(/ time_ms.*$/, "")];
            };
            const expected = readFileSync(path.join(DATA, `bench-expected-depth${depth}.txt`), "utf8");
            // The recorded lines are the straightforward tree's, node counts included; with the
            // memo of searched positions the same moves, scores and endings come in fewer nodes.
            assert.deepEqual(run("--no-memo"), expected.trimEnd().split("\n"));
            const withoutNodes = (lines) =>
                lines.slice(0, -1).map((line) => line.split(" ").toSpliced(2, 1).join(" "));
            assert.deepEqual(withoutNodes(run()), withoutNodes(expected.trimEnd().split("\n")));
        });
    }

    test(`${build.kind} module: root candidates, the engine's own ranking or the one cell a threat decides`, async () => {
        const engine = await startEngine(build);
        const send = (...lines) => engine.feed(Buffer.from(lines.map((l) => l + "\n").join("")));
        // Before any game there is no board to rank.
        assert.deepEqual(engine.candidates(1), { rule: 0, moves: [] });
        // A quiet middle game: at a budget of zero or less the search stops after its first root
        // candidate, so the move played is the ranking's first.
        const stones = [
            "6,8,2",
            "6,9,2",
            "6,10,2",
            "7,4,2",
            "7,9,2",
            "8,5,1",
            "8,9,1",
            "9,6,1",
            "10,7,1",
            "11,8,2",
            "12,9,1",
        ];
        send("START 15", "INFO timeout_turn 100", "BOARD", ...stones, "DONE");
        const move = engine.output.pop();
        send(`TAKEBACK ${move}`);
        const quiet = engine.candidates(1);
        assert.equal(quiet.rule, 0);
        assert.ok(quiet.moves.length >= 2 && quiet.moves.length <= 10, `${quiet.moves.length} candidates`);
        assert.equal(quiet.moves[0].join(","), move);
        const taken = new Set(stones.map((s) => s.split(",").slice(0, 2).join(",")));
        const named = quiet.moves.map((m) => m.join(","));
        assert.equal(new Set(named).size, named.length, "no candidate twice");
        for (const cell of named)
            assert.ok(!taken.has(cell) && cell.split(",").every((v) => v >= 0 && v < 15), cell);
        // An open four of the opponent's on row 7 closed at one end: one forced answer, for either
        // side to move (the opponent completes five, the engine blocks).
        send("START 15", "BOARD", "3,7,1", "4,7,2", "5,7,2", "6,7,2", "7,7,2", "6,6,1", "7,9,1", "DONE");
        const block = engine.output.pop();
        send(`TAKEBACK ${block}`);
        assert.deepEqual(engine.candidates(1), { rule: 2, moves: [[8, 7]] });
        assert.deepEqual(engine.candidates(2), { rule: 1, moves: [[8, 7]] });
        assert.equal(block, "8,7");
    });
}

// Stones from "x,y,c" words, c = 1 for the side to move.
const stonesOf = (text) => text.split(" ").map((word) => word.split(",").map(Number));

// The stones after a line is played out from a position, the sides alternating from the side to
// move; each move must land on an empty point of the board.
function playOut(width, height, stones, line) {
    const board = new Map(stones.map(([x, y, c]) => [`${x},${y}`, c]));
    let side = 1;
    for (const name of line) {
        const x = name.charCodeAt(0) - 97;
        const y = height - Number(name.slice(1));
        assert.ok(x >= 0 && x < width && y >= 0 && y < height && !board.has(`${x},${y}`), name);
        board.set(`${x},${y}`, side);
        side = 3 - side;
    }
    return board;
}

function hasFive(board, side) {
    for (const [key, c] of board) {
        if (c !== side) continue;
        const [x, y] = key.split(",").map(Number);
        for (const [dx, dy] of [
            [1, 0],
            [0, 1],
            [1, 1],
            [1, -1],
        ]) {
            let n = 1;
            while (board.get(`${x + n * dx},${y + n * dy}`) === side) n++;
            if (n >= 5) return true;
        }
    }
    return false;
}

// A 10 x 10 position where the side to move wins by force in three moves.
const WINNING = stonesOf("4,4,1 5,5,2 4,5,1 5,4,2 3,6,1 6,3,2 5,6,1");

for (const build of MODULES) {
    test(`${build.kind} module: live analysis, depth by depth, best first, a forced win with its line`, async () => {
        const { analysis } = await startEngine(build);
        assert.equal(analysis.begin(10, 10, WINNING, 3), 3);
        const reports = [];
        for (let report; (report = analysis.step()) !== "";) reports.push(JSON.parse(report));
        assert.ok(reports.length >= 1);
        reports.forEach((report, i) => {
            assert.equal(report.depth, 2 + 2 * i);
            assert.equal(report.candidates.length, 3);
            const scores = report.candidates.map((c) => c.score);
            assert.deepEqual(
                scores,
                [...scores].sort((a, b) => b - a),
                "best first",
            );
            for (const c of report.candidates) {
                assert.equal(c.move, String.fromCharCode(97 + c.x) + (10 - c.y));
                assert.equal(c.line[0], c.move);
            }
        });
        // The deepening ends at the forced win: its line, played out, makes five.
        const best = reports.at(-1).candidates[0];
        assert.ok(best.score > 900000, JSON.stringify(best));
        assert.match(best.ending, /^win in \d+$/);
        assert.ok(hasFive(playOut(10, 10, WINNING, best.line), 1), best.line.join(" "));
        // Nothing more comes once the result is final.
        assert.equal(analysis.step(), "");
    });

    test(`${build.kind} module: analysis of positions it cannot analyse, and a step cut by the time`, async () => {
        const { analysis } = await startEngine(build);
        const five = stonesOf("3,3,2 4,3,2 5,3,2 6,3,2 7,3,2 3,5,1 4,5,1 5,5,1 6,5,1");
        // A full board without five: rows of "1122" shifted by two each row.
        const full = [...Array(25).keys()].map((i) => [
            i % 5,
            (i / 5) | 0,
            ((i % 5) + 2 * ((i / 5) | 0)) % 4 < 2 ? 1 : 2,
        ]);
        // [width, height, stones, whether a review answers (it scores won and full positions)]
        const cases = [
            [4, 15, [], false],
            [21, 15, [], false],
            [15, 15, stonesOf("15,0,1"), false],
            [15, 15, stonesOf("3,-1,1"), false],
            [15, 15, stonesOf("3,3,1 3,3,2"), false],
            [15, 15, stonesOf("3,3,3"), false],
            [15, 15, five, true],
            [5, 5, full, true],
        ];
        for (const [width, height, stones, reviewed] of cases) {
            const what = `${width}x${height} ${JSON.stringify(stones)}`;
            assert.equal(analysis.begin(width, height, stones), 0, what);
            assert.equal(analysis.step(), "", what);
            assert.equal(analysis.review(width, height, stones) !== "", reviewed, what);
        }
        assert.equal(JSON.parse(analysis.review(5, 5, full)).best, null);
        // An empty board: the centre, the default of five lines when 0 is asked for.
        assert.equal(analysis.begin(15, 15, []), 1);
        assert.equal(JSON.parse(analysis.step()).candidates[0].move, "h8");
        assert.equal(analysis.begin(15, 15, stonesOf("7,7,1 8,8,2 6,8,1 9,6,2"), 0), 5);
        // A step given 1 ms cannot finish a deep depth: once cut, nothing more is reported.
        let cut = false;
        for (let i = 0; i < 30 && !cut; i++) cut = analysis.step(1) === "";
        assert.ok(cut);
        assert.equal(analysis.step(), "");
    });

    test(`${build.kind} module: review of a position, and the marks of moves`, async () => {
        const { analysis } = await startEngine(build);
        const won = JSON.parse(analysis.review(10, 10, WINNING, 8));
        assert.ok(won.score > 900000 && won.chance === 1, JSON.stringify(won));
        assert.match(won.ending, /^win in \d+$/);
        assert.ok(hasFive(playOut(10, 10, WINNING, won.best.line), 1), won.best.line.join(" "));
        const empty = JSON.parse(analysis.review(15, 15, [], 4));
        assert.equal(empty.best.move, "h8");
        assert.ok(empty.chance > 0 && empty.chance < 1);
        // A five on the board: the side to move has lost, and has no move.
        const over = JSON.parse(analysis.review(15, 15, stonesOf("3,3,2 4,3,2 5,3,2 6,3,2 7,3,2 3,5,1")));
        assert.equal(over.best, null);
        assert.ok(over.score < -900000);
        // The marks that scores alone give: the chance lost, a decisive score an estimate.
        const marks = [
            [0, 0, ""],
            [500, 480, ""],
            [0, -20000, "mistake"],
            [0, -250, "inaccuracy"],
            [999990, 999980, ""],
            [-999990, -999995, ""],
        ];
        for (const [before, after, mark] of marks)
            assert.equal(analysis.mark(before, after), mark, `${before} ${after}`);
        assert.equal(won.proven, true);
        assert.equal(empty.proven, false);
        assert.equal(empty.depth, 4);
    });

    // A game reviewed whole, as ombrix-analyse reviews it: Black's open three left open by White
    // (a losing move) and not made an open four by Black (a missed win); then a collection.
    test(`${build.kind} module: a game and a collection reviewed as the command-line tool does`, async () => {
        const { module, analysis } = await startEngine(build);
        const moves = ["hh", "aa", "ih", "ao", "jh", "oo", "dm", "kh"].map((p, i) => [
            p.charCodeAt(0) - 97,
            p.charCodeAt(1) - 97,
            1 + (i % 2),
        ]);
        const at = module._malloc(moves.length * 12);
        moves.flat().forEach((v, i) => (module.HEAP32[(at >> 2) + i] = v));
        const total = module._ombrix_review_game_begin(15, 15, at, moves.length, 0, 4, 0);
        module._free(at);
        assert.equal(total, 9);
        let answer;
        const progress = [];
        while ((answer = JSON.parse(module.UTF8ToString(module._ombrix_review_game_step()))).done)
            progress.push(answer.done);
        assert.deepEqual(progress, [1, 2, 3, 4, 5, 6, 7, 8, 9]);
        assert.deepEqual(
            answer.moves.map((m) => m.mark),
            ["", "", "", "", "", "losing", "missed-win", ""],
        );
        assert.equal(answer.moves[6].before_proven, true);
        assert.equal(module.UTF8ToString(module._ombrix_review_game_step()), "");

        const sgf = "(;GM[4]SZ[15];B[hh];W[aa];B[ih];W[ao];B[jh];W[oo];B[dm];W[kh])\n(;SZ[15];B[hh];W[hh])\n";
        const bytes = new TextEncoder().encode(sgf);
        const where = module._malloc(bytes.length);
        module.HEAPU8.set(bytes, where);
        assert.equal(module._ombrix_sgf_review_begin(where, bytes.length, 4, 0), 2);
        module._free(where);
        while ((answer = JSON.parse(module.UTF8ToString(module._ombrix_sgf_review_step()))).done);
        assert.deepEqual(answer.errors, ["game 2: move 2 on a taken point"]);
        assert.equal(answer.games.length, 1);
        assert.match(answer.sgf, /;W\[oo\]C\[Losing\. White o1: [^\]]*\]BM\[2\]OXB\[/);
        assert.ok(answer.sgf.endsWith("(;SZ[15];B[hh];W[hh])\n"), answer.sgf);
        analysis.review(15, 15, [], 2); // the module answers other calls afterwards
    });

    test(`${build.kind} module: a session with an analysis and a review between every two commands`, async () => {
        for (const name of sessions.slice(0, 3)) {
            await replayWithCallsBetween(build, name, (engine) => {
                engine.analysis.begin(10, 10, WINNING, 2);
                engine.analysis.step();
                engine.analysis.step();
                engine.analysis.review(15, 15, stonesOf("6,6,1 7,7,2 8,6,1 7,5,2"), 4);
            });
        }
    });
}
