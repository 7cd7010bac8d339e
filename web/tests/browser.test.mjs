// The board page in headless Chromium (Debian's, driven by playwright-core) against
// scripts/serve-web, with the native brain as the referee of every engine answer: at
// timeout_turn 100 the budget is zero or less and each move is fully determined.
import { test, before, after, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { mkdirSync, existsSync } from "node:fs";
import { connect } from "node:net";
import path from "node:path";
import { ROOT, startServer, launchChromium } from "./site.mjs";

const NATIVE_BRAIN = path.join(ROOT, "build/release/pbrain-ombrix");
const SHOTS = path.join(ROOT, "build/web-tests");
const MOVE_TIMEOUT = 100; // ms per move: the search stops after its first root candidate

let server;
let baseUrl;
let browser;
let page;
let consoleErrors;

// ---------------------------------------------------------------------------------------------
// The native brain, spoken to line by line.

class NativeBrain {
    constructor() {
        this.process = spawn(NATIVE_BRAIN, [], { stdio: ["pipe", "pipe", "inherit"] });
        this.lines = [];
        this.waiters = [];
        createInterface({ input: this.process.stdout }).on("line", (line) => {
            this.lines.push(line);
            for (const wake of this.waiters.splice(0)) wake();
        });
    }

    send(...lines) {
        this.process.stdin.write(lines.map((l) => l + "\n").join(""));
    }

    // The next line that is not a MESSAGE.
    async reply() {
        for (;;) {
            while (this.lines.length) {
                const line = this.lines.shift();
                if (!line.startsWith("MESSAGE")) return line;
            }
            await new Promise((resolve, reject) => {
                const timer = setTimeout(() => reject(new Error("native brain silent")), 10000);
                this.waiters.push(() => (clearTimeout(timer), resolve()));
            });
        }
    }

    // Sends lines that end in a move request; skips the OK of a START on the way.
    async move(...lines) {
        this.send(...lines);
        let line = await this.reply();
        while (line === "OK") line = await this.reply();
        const match = /^(\d+),(\d+)$/.exec(line);
        assert.ok(match, `native brain answered ${JSON.stringify(line)}`);
        return [Number(match[1]), Number(match[2])];
    }

    stop() {
        this.send("END");
        this.process.stdin.end();
    }
}

function startLine(width, height) {
    return width === height ? `START ${width}` : `RECTSTART ${width},${height}`;
}

// ---------------------------------------------------------------------------------------------
// The page.

// Every move on the board in order: [{n, x, y, stone}].
async function pageMoves() {
    const moves = await page.$$eval("#board .point[data-move]", (points) =>
        points.map((p) => ({
            n: Number(p.dataset.move),
            x: Number(p.dataset.x),
            y: Number(p.dataset.y),
            stone: p.dataset.stone,
        })),
    );
    return moves.sort((a, b) => a.n - b.n);
}

function point(x, y) {
    return page.locator(`#board .point[data-x="${x}"][data-y="${y}"]`);
}

// Waits until the engine is idle with `count` stones on the board, or the game has ended.
async function settle(count) {
    await page.waitForFunction(
        (count) =>
            document.getElementById("thinking").hidden &&
            (document.querySelectorAll("#board .point[data-stone]").length === count ||
                /Five in a row|draw/.test(document.getElementById("status").textContent)),
        count,
        { timeout: 15000 },
    );
}

// Clicks (x, y) as the person and waits for the engine's answer (or the end of the game).
async function click(x, y) {
    const before = (await pageMoves()).length;
    await point(x, y).click();
    await settle(before + 2);
}

// The first of the points that is still empty.
async function freePoint(...candidates) {
    const moves = await pageMoves();
    return candidates.find(([x, y]) => !moves.some((m) => m.x === x && m.y === y));
}

async function gameOver() {
    return /Five in a row|draw/.test(await page.textContent("#status"));
}

async function openPage(query = "") {
    await page.goto(`${baseUrl}?time=${MOVE_TIMEOUT}${query}`);
    await settle(query.includes("first=engine") ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------

before(async () => {
    assert.ok(existsSync(NATIVE_BRAIN), `${NATIVE_BRAIN} is missing: build the release preset`);
    ({ server, url: baseUrl } = await startServer());
    browser = await launchChromium();
    mkdirSync(SHOTS, { recursive: true });
});

after(async () => {
    await browser?.close();
    server?.kill();
});

// A page in a browser context of its own (its own storage), watched for console errors.
async function freshPage() {
    const opened = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    opened.on("console", (message) => {
        if (message.type() === "error") consoleErrors.push(message.text());
    });
    opened.on("pageerror", (error) => consoleErrors.push(error.message));
    return opened;
}

// Closes the page after checking it: the page never sends a line the engine refuses.
async function closePage(closing) {
    const log = await closing.evaluate(() => document.getElementById("engine-log")?.textContent ?? "");
    assert.doesNotMatch(log, /ERROR/);
    await closing.context().close();
}

beforeEach(async () => {
    consoleErrors = [];
    page = await freshPage();
});

afterEach(async () => {
    await closePage(page);
    assert.deepEqual(consoleErrors, [], "errors in the browser console");
});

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
    "the keyboard moves a cursor over the board and plays with Enter or Space",
    { timeout: 60000 },
    async () => {
        await openPage();
        await point(7, 7).focus();
        for (const key of ["ArrowLeft", "ArrowUp", "ArrowUp", "Enter"]) await page.keyboard.press(key);
        await settle(2);
        let moves = await pageMoves();
        assert.deepEqual([moves[0].x, moves[0].y, moves[0].stone], [6, 5, "black"]);
        assert.equal(await point(6, 5).getAttribute("aria-label"), "g10, black");
        // From (6, 5) to the first free point of column 0, then Space.
        const [, y] = await freePoint([0, 5], [0, 6]);
        for (let i = 0; i < 6; i++) await page.keyboard.press("ArrowLeft");
        for (let i = 5; i < y; i++) await page.keyboard.press("ArrowDown");
        await page.keyboard.press(" ");
        await settle(4);
        moves = await pageMoves();
        assert.deepEqual([moves[2].x, moves[2].y, moves[2].stone], [0, y, "black"]);
    },
);

test(
    "analyse: a set-up position, the engine's move shown but not played until asked",
    { timeout: 60000 },
    async () => {
        await openPage();
        await click(7, 7);
        await page.click("#analyse");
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
            await worker.evaluate((fault) => {
                self.engine.feed =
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
        consoleErrors = consoleErrors.filter((text) => !text.includes("injected fault"));
    },
);

test("serve-web refuses paths that climb out of the site and serves the engine as wasm", async () => {
    const { port } = new URL(baseUrl);
    const raw = (target) =>
        new Promise((resolve, reject) => {
            const socket = connect(Number(port), "127.0.0.1", () =>
                socket.write(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`),
            );
            let text = "";
            socket.on("data", (chunk) => (text += chunk));
            socket.on("end", () => resolve(text));
            socket.on("error", reject);
        });
    for (const target of ["/../CMakeLists.txt", "/%2e%2e/%2e%2e/CMakeLists.txt", "/..%2f..%2fREADME.md"])
        assert.match(await raw(target), /^HTTP\/1\.1 403 /, target);
    assert.match(await raw("/missing.js"), /^HTTP\/1\.1 404 /);
    const engine = await raw("/ombrix-engine.wasm");
    assert.match(engine, /^HTTP\/1\.1 200 /);
    assert.match(engine, /content-type: application\/wasm/i);
});

// ---------------------------------------------------------------------------------------------
// The record: review, export, reload, import, share; the engine's view; bad input.

const name = (x, y, height = 15) => String.fromCharCode(97 + x) + (height - y);

// The move list as [ply, stone, text], and the entry marked as shown.
async function moveList() {
    return page.$$eval("#move-list li", (items) =>
        items.map((li) => [
            Number(li.dataset.ply),
            li.dataset.stone,
            li.textContent,
            li.hasAttribute("aria-current"),
        ]),
    );
}

// Opens the record's export, import and share section.
async function openExchange() {
    await page.$eval("#record details", (details) => (details.open = true));
}

async function stoneCount() {
    return page.locator("#board .point[data-stone]").count();
}

async function playSome(count) {
    await click(7, 7);
    for (const [x, y] of [
        [9, 6],
        [5, 9],
        [6, 5],
        [10, 10],
        [4, 4],
    ].slice(0, count - 1)) {
        const free = await freePoint([x, y], [x + 1, y + 2], [x - 2, y + 1]);
        await click(...free);
    }
    return pageMoves();
}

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
        assert.match(sgf, /^\(;FF\[4\]GM\[4\]CA\[UTF-8\]AP\[Ombrix\]SZ\[15\]PB\[You\]PW\[Ombrix\]\n/);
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
        assert.match(link, /#size=15&moves=[a-o0-9]+&at=4&you=black$/);
        await page.reload();
        await page.waitForSelector("#move-list li[data-ply='6']");
        assert.equal(await stoneCount(), 4);
        await page.click("#last-move");
        assert.deepEqual(await pageMoves(), moves);

        // The SGF into a fresh page: the same stones, the same list; the person is to move.
        await closePage(page);
        page = await freshPage();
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
        await closePage(page);
        page = await freshPage();
        await page.goto(link);
        await page.waitForSelector("#move-list li[data-ply='6']");
        assert.equal(await stoneCount(), 4);
        assert.deepEqual(
            (await moveList()).filter((e) => e[3]).map((e) => e[0]),
            [4],
        );
        assert.match(await page.textContent("#notice"), /Opened a shared game at move 4 of 6/);

        // A stone played there goes on from move 4: the two later moves are dropped.
        await page.selectOption("#time-per-move", String(MOVE_TIMEOUT));
        const [x, y] = await freePoint([3, 3], [11, 11], [2, 12]);
        await point(x, y).click();
        await settle(6);
        assert.match(
            await page.textContent("#notice"),
            /Went on from move 4: the 2 later moves were dropped/,
        );
        const after = await pageMoves();
        assert.deepEqual(after.slice(0, 4), moves.slice(0, 4));
        assert.deepEqual([after[4].x, after[4].y, after[4].stone], [x, y, "black"]);
        assert.equal(after.length, 6);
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
            /2 moves on 9 x 9\. It holds 2 games: this is the first\./,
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
            await closePage(page);
            page = await freshPage();
            await page.goto(baseUrl + query);
            await page.waitForSelector("#notice:not([hidden])");
            assert.match(await page.textContent("#notice"), message, query);
            assert.equal(await page.locator("#board .point").count(), points, query);
        }
        await closePage(page);
        page = await freshPage();
        await page.goto(`${baseUrl}?first=Engine&time=${MOVE_TIMEOUT}`);
        await settle(1);
        assert.equal((await pageMoves())[0].stone, "black");
        assert.equal(await page.inputValue("#person-colour"), "white");
    },
);

test(
    "offline after the first visit: the site reloads from its cache and still plays",
    { timeout: 60000 },
    async () => {
        await openPage();
        await page.evaluate(() => navigator.serviceWorker.ready);
        await click(7, 7);
        await page.context().setOffline(true);
        await page.reload();
        await page.waitForSelector("#move-list li[data-ply='2']");
        const [x, y] = await freePoint([6, 6], [8, 8]);
        await click(x, y);
        assert.equal((await pageMoves()).length, 4);
        assert.equal(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), true);
        await page.context().setOffline(false);
    },
);

test(
    "the engine module: SIMD where the browser validates it, the plain one otherwise or on request",
    { timeout: 60000 },
    async () => {
        const moduleOf = () =>
            page
                .waitForSelector("body[data-engine-module]")
                .then((b) => b.getAttribute("data-engine-module"));
        await openPage();
        assert.equal(await moduleOf(), "simd");
        assert.equal(await page.textContent("#engine-module"), "WebAssembly with SIMD");

        // A browser without WebAssembly SIMD: its validation of the probe fails. The worker script
        // is served with that browser's answer in front of it (and no service worker in between).
        for (const [query, blockSimd] of [
            ["&engine=plain", false],
            ["", true],
        ]) {
            await closePage(page);
            page = await browser.newPage({ serviceWorkers: "block" });
            page.on("pageerror", (error) => consoleErrors.push(error.message));
            const fetched = [];
            await page.route(/ombrix-engine|engine-worker/, async (route) => {
                fetched.push(new URL(route.request().url()).pathname);
                if (!blockSimd || !route.request().url().includes("engine-worker.js"))
                    return route.continue();
                const response = await route.fetch();
                const body = "WebAssembly.validate = () => false;\n" + (await response.text());
                await route.fulfill({ response, body });
            });
            await openPage(query);
            assert.equal(await moduleOf(), "plain", query || "no SIMD");
            assert.ok(!fetched.some((p) => p.includes("simd")), `fetched ${fetched}`);
            // The plain module plays the native brain's move.
            const referee = new NativeBrain();
            try {
                await click(7, 7);
                const answer = (await pageMoves())[1];
                const expected = await referee.move(
                    "START 15",
                    `INFO timeout_turn ${MOVE_TIMEOUT}`,
                    "TURN 7,7",
                );
                assert.deepEqual([answer.x, answer.y], expected);
            } finally {
                referee.stop();
            }
        }
    },
);
