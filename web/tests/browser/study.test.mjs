// The study board telling one truth: the same number for a position everywhere at laptop and
// phone size, a collection that survives a reload, and no status or notice left from an
// earlier state.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {
    useBrowser,
    SHOTS,
    openExchange,
    openPage,
    page,
    point,
    reopen,
    baseUrl,
    settle,
} from "./helpers.mjs";

useBrowser();

// Game 2: black's four (h8 to k8, closed at g8) wins at l8; white lets it be (move 8), black
// plays elsewhere (move 9, a missed win), white closes it (move 10). Game 3 is cut short.
const COLLECTION =
    "(;GM[4]SZ[15]PB[Cy]PW[Di];B[hh]C[opening move];W[ii]C[opening move];B[jj])\n" +
    "(;GM[4]SZ[15]PB[Ann]PW[Bo];B[hh];W[gh];B[ih];W[ao];B[jh];W[am];B[kh];W[ak];B[oo]C[too quick];W[lh])\n" +
    "(;GM[4]SZ[15]PB[Ed]PW[Flo];B[hh];W[ii";

async function loadCollection() {
    await openExchange();
    await page.fill("#record-text", COLLECTION);
    await page.click("#load-record");
    await page.waitForSelector("#collection:not([hidden])");
}

async function reviewShown() {
    await page.click("#review-game");
    await page.waitForFunction(
        () => document.getElementById("review-game").textContent === "Review game",
        null,
        {
            timeout: 120000,
        },
    );
}

// The number each place shows for the position on the board.
async function shownNumbers() {
    return page.evaluate(() => {
        const text = (selector) => document.querySelector(selector)?.textContent.trim() ?? null;
        const current = document.querySelector("#eval-graph circle.current title")?.textContent ?? "";
        return {
            bar: text("#eval-number"),
            engineCard: text("#info-score"),
            analysisCard: text("#analysis-lines li[data-line='1'] .score"),
            board: document.querySelector("#board .point[data-candidate='1']")?.dataset.score ?? null,
            graph: /: (\S+),/.exec(current)?.[1] ?? null,
        };
    });
}

test(
    "a reviewed collection game with live analysis: one number in the bar, both cards, the board and the graph, at laptop and phone size",
    { timeout: 240000 },
    async () => {
        await openPage();
        await loadCollection();
        assert.match(
            await page.textContent("#notice"),
            /1 of them could not be read and are left out: game 3 \(.*never closed/,
        );
        // The message sits under the status line, in the first screen.
        const notice = await page.locator("#notice").boundingBox();
        assert.ok(notice.y < 200, `the notice at ${notice.y}`);
        await page.selectOption("#collection-game", "1");
        await page.waitForSelector("#move-list li[data-ply='10']");
        assert.match(await page.textContent("#move-list li[data-ply='9'] .comment"), /^too quick$/);
        await reviewShown();
        // The marks on the stones and the better move drawn on the board for the marked move.
        await page.click("#move-list li[data-ply='9']");
        assert.equal(await point(14, 14).getAttribute("data-mark-symbol"), "?#");
        assert.equal(await point(11, 7).getAttribute("data-better"), "black");
        assert.match(await page.textContent("#review-summary"), /depth \d+ reached/);
        await page.mouse.move(0, 0);
        await page.screenshot({ path: path.join(SHOTS, "study-1280.png") });

        // Live analysis at move 5: every place shows its best line's number.
        await page.click("#move-list li[data-ply='5']");
        await page.click("#analyse-position");
        await page.waitForFunction(
            () => Number(document.getElementById("analysis-depth").textContent.split(" ")[1]) >= 4,
            null,
            {
                timeout: 60000,
            },
        );
        for (const size of [
            { width: 1280, height: 800 },
            { width: 390, height: 844 },
        ]) {
            await page.setViewportSize(size);
            await page.waitForSelector("#analysis-lines li");
            // One snapshot of the page, taken between two of its redraws.
            const numbers = await shownNumbers();
            assert.ok(numbers.bar, JSON.stringify(numbers));
            for (const [where, shown] of Object.entries(numbers))
                assert.equal(shown, numbers.bar, `${where} at ${size.width}: ${JSON.stringify(numbers)}`);
            assert.equal(await page.textContent("#info-source"), "live analysis of this position");
        }
        // The phone: the analysis lines right under the board and its bars, in the first screen;
        // tap targets of 24 px, labels of 11 px.
        const card = await page.locator("#analysis-card").boundingBox();
        const buttons = await page.locator(".board-buttons").boundingBox();
        assert.ok(card.y < 844 && card.y < buttons.y, `analysis at ${card.y}, buttons at ${buttons.y}`);
        const pointBox = await point(7, 7).boundingBox();
        assert.ok(pointBox.width >= 24, `points of ${pointBox.width} px`);
        const target = await page.locator("#eval-graph circle.target").first().boundingBox();
        assert.ok(target.width >= 24, `graph targets of ${target.width} px`);
        const smallest = await page.$$eval("#board .label, #eval-graph text", (ls) =>
            Math.min(
                ...ls.map((l) => parseFloat(getComputedStyle(l).fontSize) * (l.getScreenCTM?.()?.a ?? 1)),
            ),
        );
        assert.ok(smallest >= 11, `labels of ${smallest} px`);
        await page.click("#move-list li[data-ply='9']");
        await page.click("#analyse-position");
        await page.mouse.move(0, 0);
        await page.screenshot({ path: path.join(SHOTS, "study-390.png"), fullPage: true });
    },
);

test(
    "a collection survives a reload: its games, the one chosen and its review",
    { timeout: 180000 },
    async () => {
        await openPage();
        await loadCollection();
        await page.selectOption("#collection-game", "1");
        await page.waitForSelector("#move-list li[data-ply='10']");
        await reviewShown();
        await page.selectOption("#collection-game", "0");
        await page.waitForSelector("#move-list li[data-ply='3']");
        // The match runner's opening moves are shown as assigned and not judged.
        await reviewShown();
        assert.equal(await page.locator("#move-list [data-assigned]").count(), 2);
        assert.equal(await page.locator("#move-list li[data-ply='1'][data-mark]").count(), 0);
        await page.selectOption("#collection-game", "1");
        await page.reload();
        await page.waitForSelector("#collection:not([hidden])");
        assert.equal(await page.inputValue("#collection-game"), "1");
        assert.equal(await page.getAttribute("#move-list li[data-ply='9']", "data-mark"), "missed-win");
        assert.match(await page.textContent("#collection-game option[value='0']"), /, reviewed$/);
        assert.match(await page.textContent("#collection-game option[value='2']"), /unreadable/);
        await page.selectOption("#collection-game", "0");
        assert.equal(await page.locator("#move-list [data-assigned]").count(), 2);
    },
);

test(
    "no stale text: Home while the engine thinks, Make main line, the end of the game on the graph",
    { timeout: 60000 },
    async () => {
        await reopen();
        await page.goto(`${baseUrl}?time=100`);
        await settle(0);
        // The engine answers two seconds late, so that the person can step away meanwhile.
        await page.waitForFunction(() => document.body.dataset.engine === "idle");
        const [worker] = page.workers();
        await worker.evaluate(() => {
            const receive = self.onmessage;
            self.onmessage = (event) => setTimeout(() => receive(event), 2000);
        });
        await point(7, 7).click();
        await page.keyboard.press("Home");
        assert.match(await page.textContent("#status"), /^Move 0 of 1, Black to move/);
        await page.waitForFunction(
            () => document.getElementById("status").textContent.startsWith("Move 0 of 2"),
            null,
            {
                timeout: 25000,
            },
        );
        assert.equal(await page.textContent("#move-number"), "Move 0 of 2");
        // A variation, then made the main line: the notice says what the last action did.
        await page.keyboard.press("End");
        await page.keyboard.press("ArrowLeft");
        await page.keyboard.press("ArrowLeft");
        await point(3, 3).click();
        await page.waitForFunction(() =>
            /main line is kept/.test(document.getElementById("notice").textContent),
        );
        await settle(2);
        await page.click("#make-main-line");
        assert.doesNotMatch(await page.textContent("#notice"), /kept/);
        // A studied game that ends in five: its last graph point says the game is won, not to come.
        await openExchange();
        await page.fill(
            "#record-text",
            "(;GM[4]SZ[15];B[hh];W[aa];B[ih];W[ab];B[jh];W[ac];B[kh];W[ad];B[lh])",
        );
        await page.click("#load-record");
        await reviewShown();
        assert.match(
            await page.textContent("#eval-graph circle[data-ply='9'] title"),
            /^After move 9: B won, Black has won/,
        );
        assert.match(await page.textContent("#status"), /^Black wins with five\./);
    },
);
