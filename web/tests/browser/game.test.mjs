// The board page in play: whole games refereed by the native brain, undo, other sizes, the
// keyboard, resigning, tap twice to play, and a worker that fails.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {
    useBrowser,
    baseUrl,
    MOVE_TIMEOUT,
    NativeBrain,
    SHOTS,
    click,
    forgiveConsoleErrors,
    freePoint,
    gameOver,
    openExchange,
    openPage,
    page,
    pageMoves,
    point,
    settle,
    stoneCount,
} from "./helpers.mjs";

useBrowser();

test(
    "a whole game by clicking: every engine answer is the native brain's, the five is highlighted",
    { timeout: 180000 },
    async () => {
        await openPage();
        // The person's moves come from a native brain playing black, so the game is a real one.
        const person = new NativeBrain();
        const referee = new NativeBrain();
        referee.send("START 15", `INFO timeout_turn ${MOVE_TIMEOUT}`);
        try {
            let [x, y] = await person.move("START 15", `INFO timeout_turn ${MOVE_TIMEOUT}`, "BEGIN");
            let clicks = 0;
            for (;;) {
                await click(x, y);
                clicks++;
                const moves = await pageMoves();
                const mine = moves.find((m) => m.x === x && m.y === y);
                assert.deepEqual([mine.stone, mine.n % 2], ["black", 1], `click ${clicks}`);
                if (moves.length % 2 === 1) {
                    assert.ok(await gameOver(), "the engine answers unless the game has ended");
                    break;
                }
                const answer = moves[moves.length - 1];
                assert.equal(answer.stone, "white");
                assert.deepEqual(
                    [answer.x, answer.y],
                    await referee.move(`TURN ${x},${y}`),
                    `answer ${answer.n}`,
                );
                if (await gameOver()) break;
                [x, y] = await person.move(`TURN ${answer.x},${answer.y}`);
            }
            assert.ok(clicks >= 10, `only ${clicks} clicks`);

            const status = await page.textContent("#status");
            assert.match(status, /Five in a row: (you win|the engine wins) with (black|white)/);
            const line = await page.$$eval("#board .point[data-win]", (points) =>
                points.map((p) => [Number(p.dataset.x), Number(p.dataset.y), p.dataset.stone]),
            );
            assert.ok(line.length >= 5, "the winning line is highlighted");
            const [dx, dy] = [Math.sign(line[1][0] - line[0][0]), Math.sign(line[1][1] - line[0][1])];
            line.forEach(([px, py, stone], i) => {
                assert.deepEqual([px, py, stone], [line[0][0] + i * dx, line[0][1] + i * dy, line[0][2]]);
            });
            // After the end a click does nothing.
            const empty = await page.$("#board .point:not([data-stone])");
            const stones = (await pageMoves()).length;
            await empty.click();
            await page.waitForTimeout(300);
            assert.equal((await pageMoves()).length, stones);
            await page.mouse.move(0, 0);
            await page.screenshot({ path: path.join(SHOTS, "finished-game.png") });

            // Undo after the end: the five is gone and the game goes on.
            await page.click("#undo");
            assert.equal(await page.locator("#board .point[data-win]").count(), 0);
            assert.equal(await page.textContent("#status"), "Move taken back. Your move.");
            const undone = (await pageMoves()).length;
            assert.equal(undone % 2, 0);
            await click(...(await freePoint([0, 0], [14, 14], [0, 14])));
            assert.equal((await pageMoves()).length, undone + 2);
        } finally {
            person.stop();
            referee.stop();
        }
    },
);

test(
    "undo takes back the person's move and the engine's answer; the game goes on as on the native brain",
    { timeout: 60000 },
    async () => {
        await openPage();
        const referee = new NativeBrain();
        try {
            referee.send("START 15", `INFO timeout_turn ${MOVE_TIMEOUT}`);
            await click(7, 7);
            const [x, y] = await freePoint([9, 6], [5, 9]);
            await click(x, y);
            let moves = await pageMoves();
            assert.deepEqual([moves[1].x, moves[1].y], await referee.move("TURN 7,7"));
            const taken = moves[3];
            assert.deepEqual([taken.x, taken.y], await referee.move(`TURN ${x},${y}`));

            // A click on an occupied point does nothing.
            await point(7, 7).click();
            await page.waitForTimeout(300);
            assert.equal((await pageMoves()).length, 4);

            await page.click("#undo");
            moves = await pageMoves();
            assert.equal(moves.length, 2);
            assert.equal(await point(x, y).getAttribute("data-stone"), null);
            assert.equal(await point(taken.x, taken.y).getAttribute("data-stone"), null);
            referee.send(`TAKEBACK ${taken.x},${taken.y}`, `TAKEBACK ${x},${y}`);
            assert.equal(await referee.reply(), "OK");
            assert.equal(await referee.reply(), "OK");

            const [x2, y2] = await freePoint([6, 8], [5, 5]);
            await click(x2, y2);
            moves = await pageMoves();
            assert.equal(moves.length, 4);
            assert.deepEqual([moves[3].x, moves[3].y], await referee.move(`TURN ${x2},${y2}`));
        } finally {
            referee.stop();
        }
    },
);

test("a new game on a 9 x 12 board with the engine opening", { timeout: 60000 }, async () => {
    await openPage();
    await page.selectOption("#width", "9");
    await page.selectOption("#height", "12");
    await page.selectOption("#person-colour", "white");
    await page.click("#new-game");
    await settle(1);
    assert.equal(await page.locator("#board .point").count(), 9 * 12);
    assert.equal(await point(8, 11).count(), 1);
    const referee = new NativeBrain();
    try {
        const [opening] = await pageMoves();
        assert.equal(opening.stone, "black");
        assert.deepEqual(
            [opening.x, opening.y],
            await referee.move("RECTSTART 9,12", `INFO timeout_turn ${MOVE_TIMEOUT}`, "BEGIN"),
        );
        await click(opening.x + 1, opening.y + 1);
        const moves = await pageMoves();
        assert.equal(moves[1].stone, "white");
        assert.deepEqual(
            [moves[2].x, moves[2].y, moves[2].stone],
            [...(await referee.move(`TURN ${opening.x + 1},${opening.y + 1}`)), "black"],
        );
    } finally {
        referee.stop();
    }
});

test(
    "keys: Shift and the arrows move the board's cursor, the arrows alone step through the moves and choose variations",
    { timeout: 60000 },
    async () => {
        await openPage();
        await point(7, 7).focus();
        for (const key of ["Shift+ArrowLeft", "Shift+ArrowUp", "Shift+ArrowUp", "Enter"])
            await page.keyboard.press(key);
        await settle(2);
        let moves = await pageMoves();
        assert.deepEqual([moves[0].x, moves[0].y, moves[0].stone], [6, 5, "black"]);
        assert.equal(await point(6, 5).getAttribute("aria-label"), "g10, black");
        // From (6, 5) to the first free point of column 0, then Space.
        const [, y] = await freePoint([0, 5], [0, 6]);
        for (let i = 0; i < 6; i++) await page.keyboard.press("Shift+ArrowLeft");
        for (let i = 5; i < y; i++) await page.keyboard.press("Shift+ArrowDown");
        await page.keyboard.press(" ");
        await settle(4);
        moves = await pageMoves();
        assert.deepEqual([moves[2].x, moves[2].y, moves[2].stone], [0, y, "black"]);

        // A click on the board keeps its focus there; Left and Right still step through the moves.
        await page.keyboard.press("ArrowLeft");
        await page.keyboard.press("ArrowLeft");
        assert.equal(await page.textContent("#move-number"), "Move 2 of 4");
        assert.match(await page.textContent("#status"), /^Move 2 of 4, Black to move/);
        assert.ok(await page.evaluate(() => document.activeElement.closest("#board") !== null));
        // A variation from move 2, then back: Right follows it, Down chooses the main line.
        await page.evaluate(() => (document.getElementById("tap-twice").checked = false));
        const [vx, vy] = await freePoint([12, 12], [12, 11]);
        await point(vx, vy).click();
        await settle(4);
        for (let i = 0; i < 2; i++) await page.keyboard.press("ArrowLeft");
        assert.equal(await page.textContent("#move-number"), "Move 2 of 4");
        await page.keyboard.press("ArrowRight");
        assert.equal(await point(vx, vy).getAttribute("data-stone"), "black", "Right follows the variation");
        await page.keyboard.press("ArrowLeft");
        await page.keyboard.press("ArrowDown");
        assert.match(await page.textContent("#status"), /^Right plays \S+: the main line of 1/);
        await page.keyboard.press("ArrowRight");
        assert.equal(await point(vx, vy).getAttribute("data-stone"), null);
        assert.equal(await point(0, y).getAttribute("data-stone"), "black");
    },
);

test(
    "resign, rematch with colours swapped, tap twice to play, dark colours",
    { timeout: 60000 },
    async () => {
        await openPage();
        await page.check("#tap-twice");
        await point(7, 7).click();
        assert.equal(await point(7, 7).getAttribute("data-preview"), "black");
        assert.equal(await stoneCount(), 0);
        await click(7, 7);
        assert.equal(await point(7, 7).getAttribute("data-stone"), "black");
        await page.click("#resign");
        assert.match(await page.textContent("#status"), /You resigned: the engine wins with white\./);
        await openExchange();
        await page.click("#export");
        assert.match(await page.inputValue("#record-text"), /RE\[W\+R\]/);
        assert.ok(await page.isDisabled("#resign"));

        await page.click("#rematch");
        await settle(1);
        const [opening] = await pageMoves();
        assert.equal(opening.stone, "black");
        assert.equal(await page.inputValue("#person-colour"), "white");

        const colours = async () =>
            page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
        const light = await colours();
        await page.emulateMedia({ colorScheme: "dark" });
        assert.notEqual(await colours(), light);
    },
);

test(
    "a worker that crashes or goes silent is reported, restarted, and the game is kept",
    { timeout: 60000 },
    async () => {
        await openPage();
        await click(7, 7);
        await click(...(await freePoint([8, 6], [6, 8])));
        for (const [fault, reason] of [
            ["crash", /stopped with an error/],
            ["silence", /gave no answer in time/],
        ]) {
            const kept = await pageMoves();
            const [x, y] = await freePoint([6, 8], [9, 9], [5, 5], [10, 10]);
            const [worker] = page.workers();
            // The package's worker takes its requests in onmessage: one that throws there crashes
            // the worker, one that drops them leaves it silent.
            await worker.evaluate((fault) => {
                self.onmessage =
                    fault === "crash"
                        ? () => {
                              throw new Error("injected fault");
                          }
                        : () => {};
            }, fault);
            await point(x, y).click();
            await settle(kept.length + 2);
            assert.match(await page.textContent("#notice"), reason);
            const moves = await pageMoves();
            assert.equal(moves.length, kept.length + 2, fault);
            assert.deepEqual(moves.slice(0, kept.length), kept, fault);
            assert.deepEqual(moves[kept.length], { n: kept.length + 1, x, y, stone: "black" });
            assert.equal(moves[kept.length + 1].stone, "white");
        }
        // The crash's own report is the injected error and nothing else.
        forgiveConsoleErrors(/injected fault/);
    },
);

test(
    "the beginner level: a search to depth 2 for each engine move, whatever the time per move",
    { timeout: 60000 },
    async () => {
        await page.goto(`${baseUrl}?level=beginner&time=5000`);
        await settle(0);
        assert.equal(await page.inputValue("#level"), "beginner");
        assert.ok(await page.isDisabled("#time-per-move"));
        assert.match(await page.getAttribute("#time-per-move", "title"), /fixed depth/);
        const started = Date.now();
        await click(7, 7);
        assert.equal(await page.textContent("#info-depth"), "2");
        const [x, y] = await freePoint([9, 6], [5, 9]);
        await click(x, y);
        assert.equal(await page.textContent("#info-depth"), "2");
        assert.ok(Date.now() - started < 4000, "two answers well within one 5 s move");
        // The level is kept with the game; full strength gives the time back.
        await page.reload();
        await settle(4);
        assert.equal(await page.inputValue("#level"), "beginner");
        await page.selectOption("#level", "full");
        assert.ok(await page.isEnabled("#time-per-move"));
    },
);
