// The WebAssembly engine under node: the recorded protocol sessions line for line, and the
// benchmark's expected output, both from tests/data/conformance/.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const WASM_DIR = path.join(ROOT, "build/wasm");
const DATA = path.join(ROOT, "tests/data/conformance");

const require = createRequire(import.meta.url);
const createOmbrixEngine = require(path.join(WASM_DIR, "site/ombrix-engine.js"));
// Handed over as bytes: the module's own loader would fetch() it, which node cannot do from a path.
const wasmBinary = readFileSync(path.join(WASM_DIR, "site/ombrix-engine.wasm"));

// A fresh engine, as the page's worker sets it up; feed() takes raw bytes and returns
// whether the brain is still running.
async function startEngine() {
    const output = [];
    const module = await createOmbrixEngine({ wasmBinary, print: (line) => output.push(line) });
    module._ombrix_init();
    const feed = (bytes) => {
        const at = module._malloc(bytes.length);
        module.HEAPU8.set(bytes, at);
        const running = module._ombrix_feed(at, bytes.length);
        module._free(at);
        return running === 1;
    };
    return { output, feed };
}

// The input's lines with their own line ends (CR LF kept; a last line may have none).
function splitLines(bytes) {
    const lines = [];
    let start = 0;
    for (let i = 0; i < bytes.length; i++) {
        if (bytes[i] === 0x0a) {
            lines.push(bytes.subarray(start, i + 1));
            start = i + 1;
        }
    }
    if (start < bytes.length) lines.push(bytes.subarray(start));
    return lines;
}

// Expected output split at its "#SYNC k" markers: [{k, lines}], the last with k = null.
function splitAtSyncs(text) {
    const segments = [{ k: null, lines: [] }];
    for (const line of text.split("\n").slice(0, -1)) {
        const sync = /^#SYNC (\d+)$/.exec(line);
        if (sync) {
            segments[segments.length - 1].k = Number(sync[1]);
            segments.push({ k: null, lines: [] });
        } else {
            segments[segments.length - 1].lines.push(line);
        }
    }
    return segments;
}

// The speed field "S:*" stands for any integer.
function matches(actual, expected) {
    if (!expected.includes("S:*")) return actual === expected;
    const escaped = expected.replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace("S:\\*", "S:-?\\d+");
    return new RegExp("^" + escaped + "$").test(actual);
}

function assertLines(actual, expected, where) {
    for (let i = 0; i < Math.max(actual.length, expected.length); i++) {
        assert.ok(
            actual[i] !== undefined && expected[i] !== undefined && matches(actual[i], expected[i]),
            `${where}, output line ${i + 1}: got ${JSON.stringify(actual[i])}, ` +
                `expected ${JSON.stringify(expected[i])}`,
        );
    }
}

const sessions = readdirSync(path.join(DATA, "sessions"))
    .filter((name) => name.endsWith(".in"))
    .map((name) => name.slice(0, -3))
    .sort();

test("every conformance session is there", () => assert.ok(sessions.length > 0));

for (const name of sessions) {
    test(`conformance session ${name}`, async () => {
        const input = splitLines(readFileSync(path.join(DATA, "sessions", name + ".in")));
        const segments = splitAtSyncs(readFileSync(path.join(DATA, "sessions", name + ".out"), "latin1"));
        const engine = await startEngine();
        const expected = [];
        let fed = 0;
        let running = true;
        for (const { k, lines } of segments) {
            expected.push(...lines);
            const upTo = k === null ? input.length : k;
            if (running && upTo > fed) {
                running = engine.feed(Buffer.concat(input.slice(fed, upTo)));
                fed = upTo;
            }
            assertLines(engine.output, expected, `session ${name}, ${k === null ? "end" : "#SYNC " + k}`);
        }
    });
}

for (const depth of [6, 8]) {
    test(`benchmark at depth ${depth} on the conformance positions`, () => {
        const printed = execFileSync(
            "node",
            // The recorded node counts are those of the search without the memo.
            [path.join(WASM_DIR, "ombrix-bench.js"), "--no-memo", String(depth), path.join(DATA, "bench-positions.txt")],
            { encoding: "utf8" },
        );
        const expected = readFileSync(path.join(DATA, `bench-expected-depth${depth}.txt`), "utf8");
        // The time and speed figures vary: only the node total stays on the last line.
        const lines = printed.trimEnd().split("\n");
        const last = lines.pop();
        assert.match(last, /^total_nodes \d+ time_ms \d+ nps \d+$/);
        lines.push(last.replace(/ time_ms.*$/, ""));
        assert.deepEqual(lines, expected.trimEnd().split("\n"));
    });
}
