// Scores as the page shows them: Black's view from the engine's side-to-move view, one text
// everywhere, words from the winning chance, and the one report a position shows.
import { test } from "node:test";
import assert from "node:assert/strict";
import { fromEngine, scoreText, scoreLabel, standingWords, blackChance } from "../site/scores.js";
import { makeReport, analysisReport, moveSearchReport, chooseReport } from "../site/reports.js";

const BLACK = 1;
const WHITE = 2;
const NAMES = { [BLACK]: "Black", [WHITE]: "White" };

test("an engine score for the side to move reads from Black's side, in one text and one label", () => {
    // [engine score, side to move, proven, text, label]
    const CASES = [
        [426, BLACK, undefined, "+4.3", "+4.3"],
        [426, WHITE, undefined, "-4.3", "-4.3"],
        [-5, BLACK, undefined, "-0.1", "-0.1"],
        [4, WHITE, undefined, "0.0", "0.0"],
        // Forced results: in the winner's moves, named by colour, whoever is to move.
        [999995, BLACK, true, "B wins in 3", "B3"],
        [999995, WHITE, true, "W wins in 3", "W3"],
        [-999998, WHITE, true, "B wins in 1", "B1"],
        // An engine that does not say whether it proved a result: its decisive scores are forced.
        [999999, BLACK, undefined, "B wins in 1", "B1"],
        // A decisive score the prover did not confirm is an estimate, never "wins in".
        [999995, WHITE, false, "W winning", "W+"],
        // A five on the board: the side to move has lost, nothing is left to win.
        [-1000000, BLACK, undefined, "W won", "W#"],
    ];
    for (const [score, toMove, proven, text, label] of CASES) {
        const page = fromEngine(score, toMove, proven);
        assert.equal(scoreText(page), text, `${score} for ${toMove}`);
        assert.equal(scoreLabel(page), label, `${score} for ${toMove}`);
    }
    // No score: none at all, or the engine's "no move to compare".
    assert.equal(fromEngine(null, BLACK), null);
    assert.equal(fromEngine(-2000000, BLACK), null);
});

test("the words follow the winning chance, not fixed score bands", () => {
    // [Black's score, words]: -384 is a 26 % chance for Black, so White stands better.
    const CASES = [
        [0, "Even position"],
        [140, "Even position"],
        [-200, "White stands slightly better (64 %)"],
        [-384, "White stands better (74 %)"],
        [700, "Black stands much better (87 %)"],
        [999997, "Black wins in 2 moves"],
        [-1000000, "White has won"],
    ];
    for (const [black, words] of CASES)
        assert.equal(standingWords({ black, forced: Math.abs(black) > 900000 }, NAMES), words, String(black));
    const person = { [BLACK]: "the engine", [WHITE]: "you" };
    assert.equal(standingWords({ black: -999999, forced: true }, person), "You win with your next move");
    assert.equal(
        standingWords({ black: 999995, forced: false }, person),
        "The engine stands to win (not proven)",
    );
    // The bar and the graph stand at Black's chance.
    assert.equal(blackChance({ black: 0 }), 0.5);
    assert.ok(Math.abs(blackChance({ black: -384 }) - 0.256) < 0.005);
    assert.equal(blackChance({ black: -950000 }), 0);
});

test("one report per position: the preferred source wins, every source in Black's view", () => {
    // An analysis of a position with White to move: its best line's score, the same number
    // on its lines.
    const json = {
        depth: 9,
        candidates: [
            { x: 7, y: 7, move: "h8", score: 300, line: ["h8", "i9"], ending: "" },
            {
                x: 8,
                y: 8,
                move: "i7",
                score: 999997,
                proven: true,
                estimate: "",
                line: ["i7"],
                ending: "win in 2",
            },
        ],
    };
    const analysis = analysisReport("analysis", WHITE, json);
    assert.equal(analysis.depth, 9);
    assert.equal(scoreText(analysis.score), "-3.0");
    assert.deepEqual(
        analysis.lines.map((l) => scoreText(l.score)),
        ["-3.0", "W wins in 2"],
    );
    assert.equal(analysis.lines[1].ending, "proven by the threat search");
    // The engine's move search scores for the engine, who moved: White's +426 is Black's -4.3.
    const search = moveSearchReport(WHITE, { x: 1, y: 2 }, ["AB: D:8 E:426 F:T2 S:900"]);
    assert.equal(scoreText(search.score), "-4.3");
    assert.ok(search.played);
    const review = makeReport("review", BLACK, { score: -120, depth: 8 });
    const hint = makeReport("hint", BLACK, { score: 50 });
    const CASES = [
        [{ analysis, review, hint, search }, "analysis"],
        [{ analysis: null, review, hint, search }, "review"],
        [{ review: null, hint, search }, "hint"],
        [{ search }, "search"],
        [{}, null],
    ];
    for (const [reports, source] of CASES) assert.equal(chooseReport(reports)?.source ?? null, source);
});
