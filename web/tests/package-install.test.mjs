// The package as a user meets it: `npm pack` of build/wasm/package, the tarball installed into an
// empty folder with no network, and the examples of its README run from there: the node one under
// node, the browser one in headless Chromium from a tiny page of its own.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { ROOT, launchChromium } from "./site.mjs";

const PACKAGE = path.join(ROOT, "build/wasm/package");
let folder;
let packed;

before(() => {
    folder = mkdtempSync(path.join(tmpdir(), "ombrix-install-"));
    const run = (command, args, cwd) => execFileSync(command, args, { cwd, encoding: "utf8" });
    [packed] = JSON.parse(run("npm", ["pack", "--json", "--pack-destination", folder], PACKAGE));
    writeFileSync(path.join(folder, "package.json"), JSON.stringify({ name: "user", private: true }));
    run("npm", ["install", "--offline", "--no-audit", "--no-fund", `./${packed.filename}`], folder);
});

after(() => rmSync(folder, { recursive: true, force: true }));

// The README's code block `index` (from 0) in `language`, as the installed package holds it.
function example(language, index = 0) {
    const readme = readFileSync(path.join(folder, "node_modules/ombrix/README.md"), "utf8");
    const blocks = [...readme.matchAll(new RegExp("```" + language + "\\n([\\s\\S]*?)```", "g"))];
    assert.ok(blocks[index], `${language} example ${index + 1} in the README`);
    return blocks[index][1];
}

test("the tarball holds the package, both engine builds and its declarations, and nothing else", () => {
    const files = packed.files.map((f) => f.path).sort();
    assert.deepEqual(files, [
        "LICENSE",
        "README.md",
        "core.js",
        "index.d.ts",
        "index.js",
        "package.json",
        "position.js",
        "wasm/ombrix-engine-simd.js",
        "wasm/ombrix-engine-simd.wasm",
        "wasm/ombrix-engine.js",
        "wasm/ombrix-engine.wasm",
        "wasm/package.json",
        "worker.js",
    ]);
    assert.match(packed.filename, /^ombrix-\d+\.\d+\.\d+\.tgz$/);
});

test("the README's node example, run from the folder it was installed in, prints the engine's move", async () => {
    const code = example("js");
    assert.ok(code.trimEnd().split("\n").length <= 10, "ten lines at most");
    writeFileSync(path.join(folder, "example.mjs"), code);
    const printed = execFileSync("node", ["example.mjs"], { cwd: folder, encoding: "utf8" }).split("\n");
    const match = /^([a-o]\d+) \((\d+),(\d+)\) score (-?\d+) depth 8$/.exec(printed[0]);
    assert.ok(match, printed[0]);
    // The move the package under test gives for the same position.
    const { createEngine } = await import(path.join(PACKAGE, "index.js"));
    const engine = await createEngine();
    const best = await engine.bestMove(
        {
            width: 15,
            height: 15,
            moves: [
                [7, 7],
                [8, 8],
                [8, 6],
            ],
        },
        { depth: 8 },
    );
    assert.deepEqual(match.slice(1), [best.move, String(best.x), String(best.y), String(best.score)]);
    // Then the analysis's three lines, each a candidate, its score and its line.
    for (const line of printed.slice(1, 4)) assert.match(line, /^[a-o]\d+ -?\d+ [a-o]\d+( [a-o]\d+)*$/);
});

test("the README's protocol example is a brain on standard input and output: a recorded session", () => {
    writeFileSync(path.join(folder, "brain.mjs"), example("js", 1));
    const sessions = path.join(ROOT, "tests/data/conformance/sessions");
    // Sessions whose lines end in LF alone: readline also ends a line at a lone CR.
    const names = readdirSync(sessions)
        .filter((name) => name.endsWith(".in") && !readFileSync(path.join(sessions, name)).includes(13))
        .slice(0, 3);
    assert.equal(names.length, 3);
    for (const name of names) {
        const input = readFileSync(path.join(sessions, name));
        const output = execFileSync("node", ["brain.mjs"], { cwd: folder, input, encoding: "latin1" });
        const expected = readFileSync(path.join(sessions, name.replace(/\.in$/, ".out")), "latin1")
            .split("\n")
            .filter((line) => !line.startsWith("#SYNC "));
        assert.deepEqual(
            output.split("\n").map((line) => line.replace(/ S:-?\d+/, " S:*")),
            expected,
            name,
        );
    }
});

const TYPES = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".wasm": "application/wasm",
    ".json": "application/json",
};

test("the README's browser example, in a page of its own in headless Chromium, shows the engine's move", async () => {
    writeFileSync(
        path.join(folder, "index.html"),
        `<!doctype html>\n<title>ombrix</title>\n<link rel="icon" href="data:,">\n<body>\n${example("html")}</body>\n`,
    );
    const server = createServer((request, response) => {
        const file = path.join(folder, decodeURIComponent(new URL(request.url, "http://x").pathname));
        try {
            const body = readFileSync(file.endsWith("/") ? path.join(file, "index.html") : file);
            response.writeHead(200, {
                "content-type": TYPES[path.extname(file) || ".html"] ?? "application/octet-stream",
            });
            response.end(body);
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const browser = await launchChromium();
    try {
        const page = await browser.newPage();
        const errors = [];
        page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
        page.on("pageerror", (error) => errors.push(String(error)));
        await page.goto(`http://127.0.0.1:${server.address().port}/`);
        await page.waitForFunction(() => /The engine plays/.test(document.body.innerText), null, {
            timeout: 30000,
        });
        assert.match(await page.innerText("body"), /^The engine plays [a-o]\d+$/);
        assert.deepEqual(errors, []);
        // The engine ran in a Web Worker of the page.
        assert.equal(page.workers().length, 1);
        // In the page's own thread too, with the same answer as in a worker, both builds.
        const answers = await page.evaluate(async () => {
            const { createEngine } = await import("./node_modules/ombrix/index.js");
            const position = "15 15 7,7,2 8,8,1 8,6,2";
            const answers = [];
            for (const options of [{ worker: false }, { worker: true }, { worker: false, simd: false }]) {
                const engine = await createEngine(options);
                const { x, y, score, nodes } = await engine.bestMove(position, { depth: 6 });
                answers.push({ module: engine.module, x, y, score, nodes });
                await engine.close();
            }
            return answers;
        });
        assert.deepEqual(
            answers.map((a) => a.module),
            ["simd", "simd", "plain"],
        );
        const { module, ...first } = answers[0];
        for (const { module, ...other } of answers.slice(1)) assert.deepEqual(other, first);
        assert.equal(page.workers().length, 1);
    } finally {
        await browser.close();
        server.close();
    }
});
