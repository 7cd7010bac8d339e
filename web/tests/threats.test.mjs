// The scores of the threat rules, as the package gives them (threatRules()): those the native
// engine gives the moves its threat rules decide, for every code its report can name; and the
// page's words for exactly those codes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { ROOT } from "./site.mjs";
import { THREATS } from "../site/reports.js";

const PACKAGE = path.join(ROOT, "build/wasm/package");
const NATIVE_BRAIN = path.join(ROOT, "build/release/pbrain-ombrix");
const NATIVE_BENCH = path.join(ROOT, "build/release/ombrix-bench");
const { createEngine } = await import(path.join(PACKAGE, "index.js"));

// One position a threat rule decides for each code, in the benchmark's text (c 1: the side to
// move, who is the brain's own side in a BOARD block).
const DECIDED = [
    // Its own four on row 3: completes five.
    "15 15 3,3,1 4,3,1 5,3,1 6,3,1 3,6,2 5,6,2 9,9,2 11,11,2",
    // The opponent's four closed at d8: one answer.
    "15 15 3,7,1 4,7,2 5,7,2 6,7,2 7,7,2 6,6,1 7,9,1",
    // Two fours of the opponent's, on a row and a column, that both end at i8.
    "15 15 3,7,1 4,7,2 5,7,2 6,7,2 7,7,2 8,2,1 8,3,2 8,4,2 8,5,2 8,6,2 1,1,1 12,12,1",
    // An open four of the opponent's: two ends to block.
    "15 15 4,7,2 5,7,2 6,7,2 7,7,2 1,1,1 12,12,1 1,12,1",
    // Its own open three, and no four of the opponent's.
    "15 15 5,7,1 6,7,1 7,7,1 1,1,2 12,12,2 1,12,2",
    // Two open threes of the opponent's, far apart.
    "15 15 5,7,2 6,7,2 7,7,2 5,10,2 6,10,2 7,10,2 1,1,1 12,12,1 1,12,1 12,1,1 13,4,1",
];

// What the native engine says of each position: the code of its brain's "MESSAGE THR:" line, and
// the score its benchmark gives the move (0 for a rule that leaves the result to a search).
function nativeVerdicts(t) {
    const folder = mkdtempSync(path.join(tmpdir(), "ombrix-threats-"));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    const file = path.join(folder, "positions.txt");
    writeFileSync(file, DECIDED.join("\n") + "\n");
    const scores = execFileSync(NATIVE_BENCH, ["6", file], { encoding: "utf8" })
        .trimEnd()
        .split("\n")
        .slice(0, -1)
        .map((line) => Number(line.split(" ")[1]));
    return DECIDED.map((position, i) => {
        const [width, height, ...stones] = position.split(" ");
        assert.equal(width, height);
        const input = [`START ${width}`, "BOARD", ...stones, "DONE", "END", ""].join("\n");
        const lines = execFileSync(NATIVE_BRAIN, [], { input, encoding: "utf8" }).split("\n");
        const code = lines.map((line) => /^MESSAGE THR: (\S+)$/.exec(line)?.[1]).find(Boolean);
        assert.ok(code, `no threat rule decides ${position}: ${lines.join(" | ")}`);
        return { position, code, score: scores[i] };
    });
}

test("the package's threat-rule scores are the native engine's, for every code of its report", async (t) => {
    const native = nativeVerdicts(t);
    for (const options of [{}, { worker: true, simd: false }]) {
        const engine = await createEngine(options);
        const { scores, codes } = engine.threatRules();
        await engine.close();
        // Every code the package knows has a position here, and each position's code is known.
        assert.deepEqual(native.map((v) => v.code).sort(), Object.keys(codes).sort());
        for (const { position, code, score } of native)
            assert.equal(scores[codes[code]], score === 0 ? null : score, `${code}: ${position}`);
        // A rule with no report code is the search's own.
        const reported = new Set(Object.values(codes));
        for (const [rule, score] of Object.entries(scores))
            if (!reported.has(rule)) assert.equal(score, null, rule);
    }
});

test("the page has words for every code of the engine's threat report, and for no other", async () => {
    const engine = await createEngine();
    const { codes } = engine.threatRules();
    await engine.close();
    assert.deepEqual(Object.keys(THREATS).sort(), Object.keys(codes).sort());
});
