// Measures the package `ombrix` (build/wasm/package; run `cmake --build --preset wasm` and
// `cmake --build --preset release --target ombrix-bench` first): its size, the time from
// createEngine() to the first answer, and bestMove at one depth on the benchmark's positions
// through the API (in-process and in a worker) against the raw module's export called directly and
// against the native ombrix-bench on each position alone. Prints the figures docs/package.md gives.
//
//   node web/tests/package-speed.mjs [DEPTH [ROUNDS]]      (default 8, 5)
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { gzipSync } from "node:zlib";
import path from "node:path";
import { ROOT } from "./site.mjs";

const PACKAGE = path.join(ROOT, "build/wasm/package");
const depth = Number(process.argv[2] ?? 8);
const rounds = Number(process.argv[3] ?? 5);
const { createEngine, parsePosition } = await import(path.join(PACKAGE, "index.js"));
const positions = readFileSync(path.join(ROOT, "tools/bench-positions.txt"), "utf8")
    .split("\n")
    .filter((line) => line.trim() !== "" && !line.startsWith("#"));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kB = (bytes) => `${(bytes / 1000).toFixed(0)} kB`;

// Size.
const [packed] = JSON.parse(
    execFileSync("npm", ["pack", "--dry-run", "--json"], { cwd: PACKAGE, encoding: "utf8" }),
);
console.log(`tarball ${kB(packed.size)} (unpacked ${kB(packed.unpackedSize)}, ${packed.entryCount} files)`);
for (const name of readdirSync(path.join(PACKAGE, "wasm")).filter((n) => n.endsWith(".wasm"))) {
    const bytes = readFileSync(path.join(PACKAGE, "wasm", name));
    console.log(`${name} ${kB(bytes.length)}, gzipped ${kB(gzipSync(bytes).length)}`);
}

// createEngine() to the first answer (a depth-6 move on an opening), fresh engines.
const opening = "15 15 7,7,2 8,8,1 8,6,2"; // Black h8, White i7, Black i9: White to move
for (const worker of [false, true]) {
    const times = [];
    for (let i = 0; i < rounds; i++) {
        const start = performance.now();
        const engine = await createEngine({ worker });
        await engine.bestMove(opening, { depth: 6 });
        times.push(performance.now() - start);
        await engine.close();
    }
    console.log(
        `createEngine to first answer, ${worker ? "worker" : "in-process"}: median ${median(times).toFixed(0)} ms`,
    );
}

// The raw module: the factory and its export, the stones copied in beforehand.
const require = createRequire(import.meta.url);
const raw = await require(path.join(PACKAGE, "wasm/ombrix-engine-simd.js"))({
    wasmBinary: readFileSync(path.join(PACKAGE, "wasm/ombrix-engine-simd.wasm")),
});
raw._ombrix_init();
const copied = positions.map((text) => {
    const { width, height, stones } = parsePosition(text);
    const at = raw._malloc(Math.max(1, stones.length) * 12);
    raw.HEAP32.set(stones.flat(), at >> 2);
    return [width, height, at, stones.length];
});
function rawRun() {
    let nodes = 0;
    const start = performance.now();
    for (const [w, h, at, n] of copied)
        nodes += JSON.parse(raw.UTF8ToString(raw._ombrix_best_move(w, h, at, n, depth, 0, 1, 1))).nodes;
    return { ms: performance.now() - start, nodes };
}
async function apiRun(engine) {
    let nodes = 0;
    const start = performance.now();
    for (const text of positions) nodes += (await engine.bestMove(text, { depth })).nodes;
    return { ms: performance.now() - start, nodes };
}

// Native: each position alone (a fresh process's caches, as bestMove starts from), its own time.
const folder = mkdtempSync(path.join(tmpdir(), "ombrix-speed-"));
const files = positions.map((text, i) => {
    const file = path.join(folder, `${i}.txt`);
    writeFileSync(file, text + "\n");
    return file;
});
function nativeRun() {
    let nodes = 0;
    let ms = 0;
    for (const file of files) {
        const printed = execFileSync(path.join(ROOT, "build/release/ombrix-bench"), [String(depth), file], {
            encoding: "utf8",
        });
        const total = /total_nodes (\d+) time_ms (\d+)/.exec(printed);
        nodes += Number(total[1]);
        ms += Number(total[2]);
    }
    return { ms, nodes };
}

// The runs alternate, round after round, so that a busy machine slows each alike.
const inProcess = await createEngine();
const inWorker = await createEngine({ worker: true });
// A first round for each, not counted: the instances' first use of their memory and the
// WebAssembly compiler's optimising tier.
rawRun();
await apiRun(inProcess);
await apiRun(inWorker);
const runs = { native: [], raw: [], "API in-process": [], "API worker": [] };
for (let i = 0; i < rounds; i++) {
    runs.native.push(nativeRun());
    runs.raw.push(rawRun());
    runs["API in-process"].push(await apiRun(inProcess));
    runs["API worker"].push(await apiRun(inWorker));
}
await inWorker.close();
// For reference, the native benchmark over the whole file, its caches carried from one position to
// the next (other node counts).
const whole = execFileSync(path.join(ROOT, "build/release/ombrix-bench"), [String(depth)], {
    encoding: "utf8",
});
console.log(
    `native ombrix-bench ${depth}, the whole file in one process: ${/total_nodes .*/.exec(whole)[0]}`,
);
const rawMs = median(runs.raw.map((r) => r.ms));
console.log(
    `bestMove depth ${depth} on the ${positions.length} positions of tools/bench-positions.txt, SIMD build, ${rounds} rounds:`,
);
for (const [name, list] of Object.entries(runs)) {
    const ms = median(list.map((r) => r.ms));
    const nodes = new Set(list.map((r) => r.nodes));
    const against =
        name === "native" || name === "raw"
            ? ""
            : `, ${(((ms - rawMs) / rawMs) * 100).toFixed(1)} % over raw`;
    console.log(`  ${name}: median ${ms.toFixed(0)} ms, nodes ${[...nodes].join("/")}${against}`);
}
rmSync(folder, { recursive: true, force: true });
