// The engine's view on the page: the position editor, hints, live analysis and the review of a
// whole game.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {
    useBrowser,
    MOVE_TIMEOUT,
    NativeBrain,
    SHOTS,
    click,
    freePoint,
    name,
    openExchange,
    openPage,
    page,
    pageMoves,
    point,
    stoneCount,
} from "./helpers.mjs";

useBrowser();

// The position editor on a cleared board, with black's four on row 8 closed at its left end
// (e8 to h8, d8 white) and two more white stones.
const FOUR_BLACK = [
    [4, 7],
    [5, 7],
    [6, 7],
    [7, 7],
];
const FOUR_WHITE = [
    [3, 7],
    [6, 6],
    [7, 9],
];
async function editFour() {
    await openPage();
    await click(7, 7);
    await page.click("#edit-position");
    await page.click("#clear-board");
    assert.equal(await page.locator("#board .point[data-stone]").count(), 0);
    for (const [x, y] of FOUR_BLACK) await point(x, y).click();
    await page.check("input[name=tool][value=white]");
    for (const [x, y] of FOUR_WHITE) await point(x, y).click();
}

test(
    "analyse: a set-up position, the engine's move shown but not played until asked",
    { timeout: 60000 },
    async () => {
        // Black: a four on row 8 closed at its left end; white is to move and must block it.
        await editFour();
        await page.check("input[name=tool][value=black]");
        await point(12, 12).click();
        await page.check("input[name=tool][value=erase]");
        await point(12, 12).click();
        assert.equal(await page.inputValue("#to-move"), "white");

        await page.click("#engine-move");
        await page.waitForSelector("#board .point[data-suggest]");
        const referee = new NativeBrain();
        try {
            const expected = await referee.move(
                "START 15",
                `INFO timeout_turn ${MOVE_TIMEOUT}`,
                "BOARD",
                ...FOUR_BLACK.map(([x, y]) => `${x},${y},2`),
                ...FOUR_WHITE.map(([x, y]) => `${x},${y},1`),
                "DONE",
            );
            assert.deepEqual(expected, [8, 7]);
            const suggested = point(...expected);
            assert.equal(await suggested.getAttribute("data-suggest"), "white");
            assert.equal(await suggested.getAttribute("data-stone"), null);
            assert.equal(await page.locator("#board .point[data-stone]").count(), 7);
            assert.equal(
                await page.textContent("#info-move"),
                String.fromCharCode(97 + expected[0]) + (15 - expected[1]),
            );
            assert.equal(await page.getAttribute("#info-ending", "data-threat"), "O4=1");
            assert.match(await page.textContent("#engine-info"), /threat move: blocks the opponent's four/);

            await page.click("#play-suggestion");
            assert.equal(await suggested.getAttribute("data-stone"), "white");
            assert.equal(await page.locator("#board .point[data-suggest]").count(), 0);
            assert.equal(await page.inputValue("#to-move"), "black");
        } finally {
            referee.stop();
        }
        // Back to the game as it was: the person's stone and the engine's answer.
        await page.click("#back-to-game");
        const moves = await pageMoves();
        assert.equal(moves.length, 2);
        assert.deepEqual([moves[0].x, moves[0].y], [7, 7]);
    },
);

test(
    "analyse: a threat move the engine plays without a search, scored as the engine scores its rule",
    { timeout: 60000 },
    async () => {
        // Black to move with a four on row 8 closed at its left end: it completes five at l8.
        await editFour();
        await page.selectOption("#to-move", "black");
        await page.click("#engine-move");
        await page.waitForSelector("#board .point[data-suggest]");
        assert.equal(await point(8, 7).getAttribute("data-suggest"), "black");
        assert.equal(await page.getAttribute("#info-ending", "data-threat"), "M4");
        assert.match(await page.textContent("#engine-info"), /threat move: completes five/);
        // The rule's score, a five on the next move, from the engine's own scores.
        assert.equal(await page.textContent("#info-score"), "B wins in 1");
    },
);

// Candidates drawn on the board: [rank, x, y, score label, stone], best first; and the analysis
// card's lines. Read in one evaluation: live analysis redraws the board at every depth, and
// page.$$eval finds the points in one evaluation and reads them in another, between which a new
// depth may have moved the candidates.
async function boardCandidates() {
    const { found, lines } = await page.evaluate(() => ({
        found: [...document.querySelectorAll("#board .point[data-candidate]")].map((p) => [
            Number(p.dataset.candidate),
            Number(p.dataset.x),
            Number(p.dataset.y),
            p.dataset.score ?? null,
            p.dataset.stone ?? null,
        ]),
        lines: [...document.querySelectorAll("#analysis-lines li")].map((l) => l.textContent),
    }));
    return Object.assign(
        found.sort((a, b) => a[0] - b[0]),
        { lines },
    );
}

function checkCandidates(candidates) {
    assert.ok(candidates.length >= 1 && candidates.length <= 10, `${candidates.length} candidates`);
    assert.deepEqual(
        candidates.map((c) => c[0]),
        candidates.map((_, i) => i + 1),
    );
    for (const [rank, , , score, stone] of candidates) {
        assert.match(score, /^([+-]?\d+\.\d|[WL]\d+)$/, `candidate ${rank}'s label`);
        assert.equal(stone, null, `candidate ${rank} on an empty point`);
    }
}

test(
    "a hint: the best line of a short analysis, scored candidates, nothing played; the game goes on as on the native brain",
    { timeout: 60000 },
    async () => {
        await openPage();
        const referee = new NativeBrain();
        try {
            referee.send("START 15", `INFO timeout_turn ${MOVE_TIMEOUT}`);
            await click(7, 7);
            const [first] = (await pageMoves()).slice(1);
            assert.deepEqual([first.x, first.y], await referee.move("TURN 7,7"));
            await page.click("#hint");
            await page.waitForSelector("#board .point[data-suggest]");
            const candidates = await boardCandidates();
            checkCandidates(candidates);
            const [, bx, by] = candidates[0];
            assert.equal(await point(bx, by).getAttribute("data-suggest"), "black");
            assert.equal(await stoneCount(), 2);
            assert.match(
                await page.textContent("#status"),
                new RegExp(`^Hint: ${name(bx, by)} \\(marked\\)`),
            );
            assert.match(await page.textContent("#info-move"), new RegExp(`^${name(bx, by)}$`));

            // Playing clears the hint; the engine's answer is still the native brain's.
            const [x, y] = await freePoint([6, 8], [8, 6]);
            await click(x, y);
            assert.equal(await page.locator("#board .point[data-candidate]").count(), 0);
            const answer = (await pageMoves())[3];
            assert.deepEqual([answer.x, answer.y], await referee.move(`TURN ${x},${y}`));
        } finally {
            referee.stop();
        }
    },
);

test(
    "live analysis: depth after depth, scored candidates and their lines, following the board while reviewing",
    { timeout: 90000 },
    async () => {
        await openPage();
        await click(7, 7);
        await click(...(await freePoint([9, 6], [5, 9])));
        await page.click("#analyse-position");
        assert.equal(await page.getAttribute("#analyse-position", "aria-pressed"), "true");
        await page.waitForFunction(() =>
            /^depth \d+$/.test(document.getElementById("analysis-depth").textContent),
        );
        const depth = () => page.textContent("#analysis-depth").then((t) => Number(t.split(" ")[1]));
        const reached = await depth();
        await page.waitForFunction(
            (reached) =>
                Number(document.getElementById("analysis-depth").textContent.split(" ")[1]) > reached,
            reached,
            { timeout: 30000 },
        );
        const candidates = await boardCandidates();
        checkCandidates(candidates);
        const { lines } = candidates;
        assert.equal(lines.length, candidates.length);
        assert.match(lines[0], new RegExp(`^\\S+ ${name(candidates[0][1], candidates[0][2])}( [a-o]\\d+)*$`));

        // A line clicked is shown on the board as numbered see-through stones: its first move on
        // the point the line names (both read at once, as the analysis goes on deepening).
        await page.click("#analysis-lines li[data-line='1']");
        const shown = await page.evaluate(() => ({
            line: document.querySelector("#analysis-lines li[data-line='1']").textContent,
            first: [...document.querySelectorAll("#board .point[data-line-move='1']")].map((p) => [
                Number(p.dataset.x),
                Number(p.dataset.y),
            ]),
        }));
        assert.equal(shown.first.length, 1, `line move 1 on ${JSON.stringify(shown.first)}`);
        assert.equal(shown.line.split(" ")[1], name(...shown.first[0]));
        await page.mouse.move(0, 0);
        await page.screenshot({ path: path.join(SHOTS, "analysis.png") });

        // Stepping back: the analysis starts again on the position shown, its candidates there.
        await page.click("#prev-move");
        await page.waitForFunction(() => document.querySelector("#board .point[data-candidate]"));
        for (const [rank, x, y] of await boardCandidates())
            assert.equal(await point(x, y).getAttribute("data-stone"), null, `candidate ${rank}`);
        assert.equal(await stoneCount(), 3);
        await page.click("#analyse-position");
        assert.equal(await page.getAttribute("#analyse-position", "aria-pressed"), "false");
        assert.equal(await page.locator("#board .point[data-candidate]").count(), 0);
    },
);

// A game where black's four (h8 to k8, closed at g8) wins at l8: white lets it be (move 8),
// black plays elsewhere (move 9, a missed win), white closes it (move 10).
const MISSED_WIN = "(;GM[4]SZ[15]PB[Ann]PW[Bo];B[hh];W[gh];B[ih];W[ao];B[jh];W[am];B[kh];W[ak];B[oo];W[lh])";

test(
    "a whole-game review: every position scored on the graph, the missed win marked with the best move, saved and exported",
    { timeout: 180000 },
    async () => {
        await openPage();
        await openExchange();
        await page.fill("#record-text", MISSED_WIN);
        await page.click("#load-record");
        await page.waitForSelector("#move-list li[data-ply='10']");
        await page.click("#review-game");
        assert.equal(await page.textContent("#review-game"), "Cancel review");
        assert.equal(await page.isVisible("#review-progress"), true);
        await page.waitForFunction(
            () => document.getElementById("review-game").textContent === "Review game",
            null,
            {
                timeout: 150000,
            },
        );
        assert.equal(await page.isVisible("#review-progress"), false);
        const marks = await page.$$eval("#move-list li[data-mark]", (ls) =>
            ls.map((l) => [Number(l.dataset.ply), l.dataset.mark]),
        );
        assert.ok(
            marks.some(([ply, mark]) => ply === 9 && mark === "missed-win"),
            JSON.stringify(marks),
        );
        assert.ok(
            marks.some(([ply, mark]) => ply === 8 && mark === "losing"),
            JSON.stringify(marks),
        );
        assert.match(await page.textContent("#move-list li[data-ply='9'] .best"), /^best l8$/);
        assert.match(
            await page.textContent("#review-summary"),
            /^Main line: Black \(Ann\): [^.]*missed wins \d[^.]*\. White \(Bo\): [^.]*losing moves \d/,
        );
        // Every position has its point on the graph; a click goes there.
        assert.equal(await page.locator("#eval-graph circle[data-ply]").count(), 11);
        assert.equal(await page.getAttribute("#eval-graph circle[data-ply='9']", "data-mark"), "missed-win");
        await page.click("#eval-graph circle[data-ply='5']");
        assert.equal(await stoneCount(), 5);
        // The card shows the review's search of the position on the board: after move 8, black
        // completes five at l8.
        await page.click("#eval-graph circle[data-ply='8']");
        assert.equal(await page.textContent("#info-move"), "l8");
        assert.equal(await page.textContent("#eval-words"), "Black wins with its next move");
        await page.click("#last-move");
        await page.mouse.move(0, 0);
        await page.screenshot({ path: path.join(SHOTS, "review.png") });

        await page.click("#export");
        assert.match(
            await page.inputValue("#record-text"),
            /;B\[oo\]BM\[2\]C\[Missed-win\. Black o1: [^\]]* after\. Best l8\.\]/,
        );
        await page.reload();
        await page.waitForSelector("#move-list li[data-ply='9'][data-mark='missed-win']");
    },
);
