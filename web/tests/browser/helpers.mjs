// What the board page's browser tests share: scripts/serve-web and headless Chromium (Debian's,
// driven by playwright-core) for each test file, a fresh page for each test, watched for
// console errors, and the native brain as the referee of every engine answer: at
// timeout_turn 100 the budget is zero or less and each move is fully determined.
import { before, after, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { mkdirSync, existsSync } from "node:fs";
import { connect } from "node:net";
import path from "node:path";
import { ROOT, startServer, launchChromium } from "../site.mjs";

const NATIVE_BRAIN = path.join(ROOT, "build/release/pbrain-ombrix");
export const SHOTS = path.join(ROOT, "build/web-tests");
export const MOVE_TIMEOUT = 100; // ms per move: the search stops after its first root candidate

let server;
// The page under test and what it runs against; reassigned by reopen() only.
export let baseUrl;
export let browser;
export let page;
let consoleErrors;

// ---------------------------------------------------------------------------------------------
// The native brain, spoken to line by line.

export class NativeBrain {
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

// ---------------------------------------------------------------------------------------------
// The page.

// Every move on the board in order: [{n, x, y, stone}].
export async function pageMoves() {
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

export function point(x, y) {
    return page.locator(`#board .point[data-x="${x}"][data-y="${y}"]`);
}

// Waits until the engine is idle with `count` stones on the board, or the game has ended.
export async function settle(count) {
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
export async function click(x, y) {
    const before = (await pageMoves()).length;
    await point(x, y).click();
    await settle(before + 2);
}

// The first of the points that is still empty.
export async function freePoint(...candidates) {
    const moves = await pageMoves();
    return candidates.find(([x, y]) => !moves.some((m) => m.x === x && m.y === y));
}

export async function gameOver() {
    return /Five in a row|draw/.test(await page.textContent("#status"));
}

export async function openPage(query = "") {
    await page.goto(`${baseUrl}?time=${MOVE_TIMEOUT}${query}`);
    await settle(query.includes("first=engine") ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// The record: review, export, reload, import, share; the engine's view; bad input.

export const name = (x, y, height = 15) => String.fromCharCode(97 + x) + (height - y);

// The move list's main line as [ply, stone, text, shown].
export async function moveList() {
    return page.$$eval("#move-list li[data-ply]", (items) =>
        items.map((li) => [
            Number(li.dataset.ply),
            li.dataset.stone,
            li.firstChild.textContent,
            li.hasAttribute("aria-current"),
        ]),
    );
}

// Opens the record's export, import and share section.
export async function openExchange() {
    await page.$eval("#record details", (details) => (details.open = true));
}

export async function stoneCount() {
    return page.locator("#board .point[data-stone]").count();
}

export async function playSome(count) {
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

// Registers the file's hooks: the server and the browser for the file, a page for each test.
export function useBrowser() {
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

    beforeEach(async () => {
        consoleErrors = [];
        page = await freshPage();
    });

    afterEach(async () => {
        await closePage(page);
        assert.deepEqual(consoleErrors, [], "errors in the browser console");
    });
}

// Replaces the page with a fresh one in a context of its own (`options` for browser.newPage,
// then only page errors are watched).
export async function reopen(options) {
    await closePage(page);
    if (!options) page = await freshPage();
    else {
        page = await browser.newPage(options);
        page.on("pageerror", (error) => consoleErrors.push(error.message));
    }
    return page;
}

// Drops the console errors a test caused on purpose.
export function forgiveConsoleErrors(pattern) {
    consoleErrors = consoleErrors.filter((text) => !pattern.test(text));
}
