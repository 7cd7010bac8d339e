// The site itself: what serve-web serves and where, offline use, the engine module chosen, the
// page on a phone.
import { test } from "node:test";
import assert from "node:assert/strict";
import { connect } from "node:net";
import { spawn, spawnSync } from "node:child_process";
import { createInterface } from "node:readline";
import path from "node:path";
import { ROOT } from "../site.mjs";
import {
    useBrowser,
    MOVE_TIMEOUT,
    NativeBrain,
    baseUrl,
    browser,
    click,
    freePoint,
    openPage,
    page,
    pageMoves,
    reopen,
    settle,
    point,
    stoneCount,
    SHOTS,
} from "./helpers.mjs";

useBrowser();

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
    const engine = await raw("/ombrix/wasm/ombrix-engine.wasm");
    assert.match(engine, /^HTTP\/1\.1 200 /);
    assert.match(engine, /content-type: application\/wasm/i);
});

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

        // A browser without WebAssembly SIMD: its validation of the probe fails. The package's
        // worker script is served with that browser's answer in front of it (and no service worker
        // in between).
        for (const [query, blockSimd] of [
            ["&engine=plain", false],
            ["", true],
        ]) {
            await reopen({ serviceWorkers: "block" });
            const fetched = [];
            await page.route(/ombrix-engine|ombrix\/worker\.js/, async (route) => {
                fetched.push(new URL(route.request().url()).pathname);
                if (!blockSimd || !route.request().url().includes("ombrix/worker.js"))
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

test("serve-web --host ADDR listens there; a command line it cannot read gets the usage", async () => {
    const serve = path.join(ROOT, "scripts/serve-web");
    const server = spawn(serve, ["--host", "0.0.0.0", "0"], { stdio: ["ignore", "pipe", "inherit"] });
    try {
        const port = await new Promise((resolve, reject) => {
            createInterface({ input: server.stdout }).on("line", (line) => {
                const match = /http:\/\/0\.0\.0\.0:(\d+)\//.exec(line);
                if (match) resolve(Number(match[1]));
            });
            server.on("exit", (code) => reject(new Error(`serve-web exited with ${code}`)));
        });
        const response = await fetch(`http://127.0.0.1:${port}/`);
        assert.equal(response.status, 200);
        assert.match(await response.text(), /<title>Ombrix/);
    } finally {
        server.kill();
    }
    for (const args of [["--host"], ["--host", ""], ["8080", "8081"], ["--port", "80"], ["70000"]]) {
        const run = spawnSync(serve, args, { encoding: "utf8" });
        assert.equal(run.status, 2, args.join(" "));
        assert.match(run.stderr, /^usage: scripts\/serve-web \[--host ADDR\] \[PORT\]/, args.join(" "));
    }
});

test(
    "a phone: board and review bar in one screen, readable labels, the preview stone, Left and Right, no jump",
    { timeout: 60000 },
    async () => {
        await reopen({ viewport: { width: 390, height: 844 }, hasTouch: true });
        await page.goto(`${baseUrl}?size=20&time=${MOVE_TIMEOUT}`);
        await settle(0);
        const top = async () => (await page.locator("#board").boundingBox()).y;
        const boardTop = await top();
        for (const bar of ["#board-bar", ".board-tools"]) {
            const box = await page.locator(bar).boundingBox();
            assert.ok(box.y + box.height <= 844, `${bar} ends at ${box.y + box.height}`);
        }
        const labels = await page.$$eval("#board .label", (ls) =>
            ls.map((l) => parseFloat(getComputedStyle(l).fontSize)),
        );
        assert.ok(
            Math.min(...labels.filter((size) => size > 0)) >= 11,
            `labels of ${Math.min(...labels)} px`,
        );

        // Tap twice: the first tap shows the stone to be, under the finger too.
        await page.check("#tap-twice");
        await point(9, 9).click();
        const look = (x, y) =>
            point(x, y).evaluate((p) => {
                const after = getComputedStyle(p, "::after");
                return [p.dataset.preview ?? null, after.backgroundColor, after.borderTopStyle];
            });
        const [preview, colour, border] = await look(9, 9);
        assert.equal(preview, "black");
        assert.notEqual(colour, "rgba(0, 0, 0, 0)");
        assert.notEqual(colour, "rgba(0, 0, 0, 0.14)", "the hover shade hides the preview");
        assert.equal(border, "solid");
        await click(9, 9);
        assert.equal(await point(9, 9).getAttribute("data-stone"), "black");

        // Left and Right step through the moves.
        await page.locator("h1").click();
        await page.keyboard.press("ArrowLeft");
        assert.equal(await stoneCount(), 1);
        assert.equal(await page.textContent("#move-number"), "Move 1 of 2");
        // A click the position does not allow says why, under the board.
        const [x, y] = await freePoint([2, 2], [3, 3]);
        await point(x, y).click();
        await point(x, y).click();
        assert.match(await page.textContent("#notice"), /the engine is to move/);
        // On the board too the arrows step through the moves.
        await page.keyboard.press("ArrowRight");
        assert.equal(await stoneCount(), 2);
        assert.equal(await top(), boardTop, "the board stays where it was");
        await page.screenshot({ path: path.join(SHOTS, "phone.png") });
    },
);
