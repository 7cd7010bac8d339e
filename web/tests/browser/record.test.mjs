// The record on the page: review, export, reload, import and links; variations; collections;
// bad input.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {
    useBrowser,
    SHOTS,
    MOVE_TIMEOUT,
    baseUrl,
    browser,
    click,
    freePoint,
    moveList,
    name,
    openExchange,
    openPage,
    page,
    pageMoves,
    playSome,
    point,
    reopen,
    settle,
    stoneCount,
} from "./helpers.mjs";

useBrowser();

test(
    "a game reviewed, exported, restored after a reload, imported into a fresh page and opened from its link",
    { timeout: 90000 },
    async () => {
        await openPage();
        const moves = await playSome(3);
        assert.equal(moves.length, 6);
        assert.deepEqual(
            await moveList(),
            moves.map((m) => [m.n, m.stone, name(m.x, m.y), m.n === 6]),
        );
        assert.match(
            await page.textContent("#status"),
            new RegExp(`The engine played ${name(moves[5].x, moves[5].y)}\\. Your move\\.`),
        );
        // Every engine move that was searched has a mark on the graph.
        const marks = await page.$$eval("#eval-graph circle[data-ply]", (cs) =>
            cs.map((c) => Number(c.dataset.ply)),
        );
        assert.ok(
            marks.every((ply) => ply % 2 === 0),
            `marks ${marks}`,
        );

        // Back and forth: buttons, keys, the list, the graph.
        await page.click("#first-move");
        assert.equal(await stoneCount(), 0);
        assert.ok(await page.isDisabled("#prev-move"));
        await page.keyboard.press("PageDown");
        await page.keyboard.press("PageDown");
        assert.equal(await stoneCount(), 2);
        assert.deepEqual(
            (await moveList()).filter((e) => e[3]).map((e) => e[0]),
            [2],
        );
        await page.click("#move-list li[data-ply='3']");
        assert.equal(await stoneCount(), 3);
        // Reviewing a position where the engine is to move: it waits.
        await page.waitForTimeout(400);
        assert.equal(await stoneCount(), 3);
        assert.equal((await moveList()).length, 6);
        if (marks.length) {
            await page.click(`#eval-graph circle[data-ply='${marks[0]}']`);
            assert.equal(await stoneCount(), marks[0]);
        }
        await page.keyboard.press("Home");
        assert.equal(await stoneCount(), 0);
        await page.keyboard.press("End");
        assert.equal(await stoneCount(), 6);
        assert.equal((await pageMoves()).length, 6);

        await openExchange();
        await page.click("#export");
        const sgf = await page.inputValue("#record-text");
        assert.match(
            sgf,
            /^\(;FF\[4\]GM\[4\]CA\[UTF-8\]AP\[Ombrix\]SZ\[15\]PB\[You\]PW\[Ombrix \(Full strength\)\]\n/,
        );
        const sgfMoves = [...sgf.matchAll(/;([BW])\[([a-o])([a-o])\]/g)].map((m) => [
            m[1],
            m[2].charCodeAt(0) - 97,
            m[3].charCodeAt(0) - 97,
        ]);
        assert.deepEqual(
            sgfMoves,
            moves.map((m) => [m.stone === "black" ? "B" : "W", m.x, m.y]),
        );
        assert.match(await page.getAttribute("#download-sgf", "download"), /^ombrix-[\d-]+\.sgf$/);
        assert.match(await page.getAttribute("#download-sgf", "href"), /^blob:/);

        // The game survives a reload, shown where it was.
        await page.click("#move-list li[data-ply='4']");
        const link = await page.inputValue("#share-link");
        // A small game: the link carries its whole tree and the path to the move shown.
        assert.match(link, /#sgf=%28%3BFF%5B4%5D[^&]+&path=0\.0\.0\.0&you=black$/);
        assert.equal(
            await page.textContent("#share-scope"),
            "The link carries the whole game, its variations and reviews.",
        );
        await page.reload();
        await page.waitForSelector("#move-list li[data-ply='6']");
        assert.equal(await stoneCount(), 4);
        await page.click("#last-move");
        assert.deepEqual(await pageMoves(), moves);

        // The SGF into a fresh page: the same stones, the same list.
        await reopen();
        await openPage();
        await openExchange();
        await page.fill("#record-text", sgf);
        await page.click("#load-record");
        assert.match(await page.textContent("#notice"), /Loaded the record: 6 moves on 15 x 15\./);
        assert.deepEqual(await pageMoves(), moves);
        assert.deepEqual(
            (await moveList()).map((e) => e.slice(0, 3)),
            moves.map((m) => [m.n, m.stone, name(m.x, m.y)]),
        );

        // The link in a fresh browser context: the same game at the same move.
        await reopen();
        await page.goto(link);
        await page.waitForSelector("#move-list li[data-ply='6']");
        assert.equal(await stoneCount(), 4);
        assert.deepEqual(
            (await moveList()).filter((e) => e[3]).map((e) => e[0]),
            [4],
        );
        assert.match(await page.textContent("#notice"), /Opened a shared game at move 4 of 6/);

        // A stone played there starts a variation at move 4; the main line keeps its six moves.
        await page.selectOption("#time-per-move", String(MOVE_TIMEOUT));
        const [x, y] = await freePoint([3, 3], [11, 11], [2, 12]);
        await point(x, y).click();
        await settle(6);
        assert.match(await page.textContent("#notice"), /A variation from move 4: the main line is kept/);
        const after = await pageMoves();
        assert.deepEqual(after.slice(0, 4), moves.slice(0, 4));
        assert.deepEqual([after[4].x, after[4].y, after[4].stone], [x, y, "black"]);
        assert.equal(after.length, 6);
        assert.deepEqual(
            (await moveList()).map((e) => e.slice(0, 3)),
            moves.map((m) => [m.n, m.stone, name(m.x, m.y)]),
        );
        assert.equal(await page.locator("#move-list .variation [data-ply]").count(), 2);
    },
);

test(
    "bad input leaves the game as it was: files, dropped files, links, URL parameters",
    { timeout: 60000 },
    async () => {
        await openPage();
        await click(7, 7);
        const kept = await pageMoves();
        const list = await moveList();
        const BAD_FILES = [
            [
                "broken.sgf",
                Buffer.from("(;GM[4]SZ[15];B[hh];W[ii"),
                /broken\.sgf was not loaded: The value opened at line 1, column 22 is never closed/,
            ],
            ["go.sgf", Buffer.from("(;GM[1]SZ[19];B[dd])"), /GM\[1\]/],
            ["big.sgf", Buffer.alloc(3 * 1048576, 0x3b), /3\.0 MB, and a game record is at most 1 MB/],
            ["junk.sgf", Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x00, 0x01, 0xff, 0xfe]), /binary data/],
            [
                "taken.sgf",
                Buffer.from("(;GM[4]SZ[15];B[hh];W[hh])"),
                /Move 2 \(W\[hh\]\) is on a point already taken/,
            ],
        ];
        for (const [file, buffer, message] of BAD_FILES) {
            await page.setInputFiles("#import-file", {
                name: file,
                mimeType: "application/x-go-sgf",
                buffer,
            });
            await page.waitForFunction(
                (file) => document.getElementById("notice").textContent.includes(file),
                file,
            );
            assert.match(await page.textContent("#notice"), message, file);
            assert.deepEqual(await pageMoves(), kept, file);
            assert.deepEqual(await moveList(), list, file);
        }
        // A file dropped on the board loads like an opened one.
        const dropped = await page.evaluateHandle(() => {
            const transfer = new DataTransfer();
            transfer.items.add(new File(["(;GM[4]SZ[9];B[ee];W[fd])(;GM[4];B[aa])"], "two.sgf"));
            return transfer;
        });
        await page.dispatchEvent("#board", "drop", { dataTransfer: dropped });
        await page.waitForFunction(() => document.querySelectorAll("#board .point").length === 81);
        assert.match(
            await page.textContent("#notice"),
            /2 moves on 9 x 9\. It holds 2 games: choose one above the board; this is game 1\./,
        );
        assert.equal(await point(4, 4).getAttribute("data-stone"), "black");

        // Links and parameters: what was wrong and what was used instead.
        const PARAMETERS = [
            ["?size=25", /sizes run from 5 to 20, so size=25 gives 20/, 400],
            ["?size=3&w=7", /sizes run from 5 to 20, so size=3 gives 5/, 35],
            ["?size=big", /size=big is not a size/, 225],
            [
                "#size=15&moves=h8h8",
                /The link's game could not be opened: Move 2 \(h8\) is on a point already taken/,
                225,
            ],
        ];
        for (const [query, message, points] of PARAMETERS) {
            await reopen();
            await page.goto(baseUrl + query);
            await page.waitForSelector("#notice:not([hidden])");
            assert.match(await page.textContent("#notice"), message, query);
            assert.equal(await page.locator("#board .point").count(), points, query);
        }
        await reopen();
        await page.goto(`${baseUrl}?first=Engine&time=${MOVE_TIMEOUT}`);
        await settle(1);
        assert.equal((await pageMoves())[0].stone, "black");
        assert.equal(await page.inputValue("#person-colour"), "white");
    },
);

test(
    "a variation: started from an earlier move, shown inline, exported as SGF's own tree, made main, deleted",
    { timeout: 60000 },
    async () => {
        await openPage();
        const moves = await playSome(3);
        await page.click("#move-list li[data-ply='2']");
        const [x, y] = await freePoint([3, 11], [11, 3]);
        await click(x, y);
        // The main line keeps its six moves; the variation holds the new move and the answer.
        assert.deepEqual(
            (await moveList()).map((e) => e.slice(0, 3)),
            moves.map((m) => [m.n, m.stone, name(m.x, m.y)]),
        );
        const variation = await page.$$eval("#move-list .variation [data-ply]", (items) =>
            items.map((i) => [Number(i.dataset.ply), i.textContent, i.hasAttribute("aria-current")]),
        );
        assert.deepEqual(variation.slice(0, 1), [[3, name(x, y), false]]);
        assert.deepEqual(variation[1].slice(0, 1).concat(variation[1][2]), [4, true]);
        assert.match(await page.textContent("#move-number"), /^Move 4 of 4$/);
        assert.ok(await page.isEnabled("#make-main-line"));
        await page.mouse.move(0, 0);
        await page.screenshot({ path: path.join(SHOTS, "variation.png") });

        await openExchange();
        await page.click("#export");
        const sgf = await page.inputValue("#record-text");
        const sgfPoint = (m) => String.fromCharCode(97 + m.x, 97 + m.y);
        assert.match(
            sgf,
            new RegExp(
                `;W\\[${sgfPoint(moves[1])}\\]\\n\\(;B\\[${sgfPoint(moves[2])}\\];W\\[[a-o]{2}\\];B.*\\)\\n\\(;B\\[${sgfPoint({ x, y })}\\];W\\[[a-o]{2}\\]\\)\\)`,
            ),
        );

        // Made main line: it comes first in the list and in the SGF; then deleted from its first move.
        await page.click("#make-main-line");
        assert.deepEqual((await moveList())[2].slice(0, 3), [3, "black", name(x, y)]);
        assert.ok(await page.isDisabled("#make-main-line"));
        await page.click("#move-list li[data-ply='3']");
        await page.click("#delete-from-here");
        assert.match(await page.textContent("#notice"), /Deleted move 3 and the 1 after it/);
        assert.deepEqual(
            (await moveList()).map((e) => e.slice(0, 3)),
            moves.map((m) => [m.n, m.stone, name(m.x, m.y)]),
        );
        assert.equal(await page.locator("#move-list .variation").count(), 0);
    },
);

// A collection of eight games; the seventh ends in white's five on row 8.
const COLLECTION = Array.from({ length: 8 }, (_, i) =>
    i === 6
        ? "(;GM[4]SZ[15]PB[Ann Lee]PW[Bo Chen]RE[W+];B[aa];W[hh];B[ab];W[ih];B[ac];W[jh];B[ad];W[kh];B[ea];W[lh])"
        : `(;GM[4]SZ[15]PB[Black ${i + 1}]PW[White ${i + 1}];B[hh];W[${String.fromCharCode(97 + i)}a])`,
).join("\n");

test(
    "a collection: the chooser lists every game, the seventh is chosen, its players are named and nobody is 'you'",
    { timeout: 60000 },
    async () => {
        await openPage();
        await page.setInputFiles("#import-file", {
            name: "match.sgf",
            mimeType: "application/x-go-sgf",
            buffer: Buffer.from(COLLECTION),
        });
        await page.waitForSelector("#collection:not([hidden])");
        const options = await page.$$eval("#collection-game option", (os) => os.map((o) => o.textContent));
        assert.equal(options.length, 8);
        assert.equal(options[0], "1. Black 1 – White 1, unfinished, 2 moves");
        assert.equal(options[6], "7. Ann Lee – Bo Chen, 0-1, 10 moves");
        assert.match(await page.textContent("#notice"), /It holds 8 games: choose one above the board/);
        assert.equal(await page.getAttribute("#notice", "data-kind"), "success");

        await page.selectOption("#collection-game", "6");
        await page.waitForFunction(
            () => document.querySelectorAll("#board .point[data-stone]").length === 10,
        );
        assert.equal(await page.textContent("#player-black"), "Ann Lee");
        assert.equal(await page.textContent("#player-white"), "Bo Chen");
        assert.equal(await page.textContent("#status"), "White (Bo Chen) wins with five.");
        assert.equal(await page.locator("#board .point[data-win]").count(), 5);
        // Stepping back and playing on: moves by hand for either side, no engine answer.
        await page.click("#prev-move");
        assert.match(await page.textContent("#status"), /^Move 9 of 10/);
        await point(14, 14).click();
        await page.waitForTimeout(300);
        assert.equal(await point(14, 14).getAttribute("data-stone"), "white");
        assert.equal(await stoneCount(), 10);
        assert.match(await page.textContent("#status"), /^Black \(Ann Lee\) to move/);
        const sentences = [await page.textContent("#status"), await page.textContent("#notice")];
        assert.ok(!sentences.some((s) => /\byou\b/i.test(s)), sentences.join(" | "));
        await page.screenshot({ path: path.join(SHOTS, "collection.png") });
    },
);

test("a link pasted into the open tab opens its game", { timeout: 60000 }, async () => {
    await openPage();
    await click(7, 7);
    await page.evaluate(() => (location.hash = "size=9&moves=e5d4e4&at=2&pb=Ann&pw=Bo"));
    await page.waitForFunction(() => document.querySelectorAll("#board .point").length === 81);
    assert.equal(await stoneCount(), 2);
    assert.match(await page.textContent("#notice"), /Opened a shared game at move 2 of 3/);
    assert.equal(await page.textContent("#player-black"), "Ann");
    assert.equal(await page.evaluate(() => location.hash), "");
});
