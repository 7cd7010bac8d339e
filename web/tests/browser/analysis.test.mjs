// The engine's view on the page: the position editor and hints.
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
    openPage,
    page,
    pageMoves,
    point,
    stoneCount,
} from "./helpers.mjs";

useBrowser();

test(
    "analyse: a set-up position, the engine's move shown but not played until asked",
    { timeout: 60000 },
    async () => {
        await openPage();
        await click(7, 7);
        await page.click("#edit-position");
        await page.click("#clear-board");
        assert.equal(await page.locator("#board .point[data-stone]").count(), 0);
        // Black: a four on row 8 closed at its left end; white is to move and must block it.
        const black = [
            [4, 7],
            [5, 7],
            [6, 7],
            [7, 7],
        ];
        const white = [
            [3, 7],
            [6, 6],
            [7, 9],
        ];
        for (const [x, y] of black) await point(x, y).click();
        await page.check("input[name=tool][value=white]");
        for (const [x, y] of white) await point(x, y).click();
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
                ...black.map(([x, y]) => `${x},${y},2`),
                ...white.map(([x, y]) => `${x},${y},1`),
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
    "hint and candidates: the engine's move for the person, its ranked candidates, not played",
    { timeout: 60000 },
    async () => {
        await openPage();
        const referee = new NativeBrain();
        try {
            await click(7, 7);
            const [first] = (await pageMoves()).slice(1);
            await page.click("#hint");
            await page.waitForSelector("#board .point[data-candidate]");
            const candidates = await page.$$eval("#board .point[data-candidate]", (ps) =>
                ps.map((p) => [
                    Number(p.dataset.candidate),
                    Number(p.dataset.x),
                    Number(p.dataset.y),
                    p.dataset.stone ?? null,
                ]),
            );
            candidates.sort((a, b) => a[0] - b[0]);
            assert.ok(candidates.length >= 2 && candidates.length <= 10, `${candidates.length} candidates`);
            assert.deepEqual(
                candidates.map((c) => c[0]),
                candidates.map((_, i) => i + 1),
            );
            assert.ok(
                candidates.every((c) => c[3] === null),
                "candidates on empty points",
            );
            // The hint is the native brain's move for black there, and nothing was played.
            const expected = await referee.move(
                "START 15",
                `INFO timeout_turn ${MOVE_TIMEOUT}`,
                "BOARD",
                "7,7,1",
                `${first.x},${first.y},2`,
                "DONE",
            );
            const hinted = point(...expected);
            assert.equal(await hinted.getAttribute("data-suggest"), "black");
            assert.notEqual(await hinted.getAttribute("data-candidate"), null);
            assert.equal(await stoneCount(), 2);
            assert.match(
                await page.textContent("#status"),
                new RegExp(`^Hint: ${name(...expected)} \\(marked\\)`),
            );

            // Playing clears the hint; the engine's answer is still the native brain's.
            const [x, y] = await freePoint([6, 8], [8, 6]);
            await click(x, y);
            assert.equal(await page.locator("#board .point[data-candidate]").count(), 0);
            const answer = (await pageMoves())[3];
            referee.send(`TAKEBACK ${expected[0]},${expected[1]}`);
            assert.equal(await referee.reply(), "OK");
            const native = await referee.move(
                "START 15",
                "BOARD",
                "7,7,2",
                `${first.x},${first.y},1`,
                `${x},${y},2`,
                "DONE",
            );
            assert.deepEqual([answer.x, answer.y], native);
            await page.mouse.move(0, 0);
            await page.click("#hint");
            await page.waitForSelector("#board .point[data-candidate]");
            await page.screenshot({ path: path.join(SHOTS, "board.png") });
        } finally {
            referee.stop();
        }
    },
);
