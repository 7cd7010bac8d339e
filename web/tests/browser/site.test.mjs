// The site itself: what serve-web serves, offline use, the engine module chosen.
import { test } from "node:test";
import assert from "node:assert/strict";
import { connect } from "node:net";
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
    const engine = await raw("/ombrix-engine.wasm");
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

        // A browser without WebAssembly SIMD: its validation of the probe fails. The worker script
        // is served with that browser's answer in front of it (and no service worker in between).
        for (const [query, blockSimd] of [
            ["&engine=plain", false],
            ["", true],
        ]) {
            await reopen({ serviceWorkers: "block" });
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
