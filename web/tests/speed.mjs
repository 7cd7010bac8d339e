// The page's engine speed in headless Chromium: nodes per second as the engine's own
// "MESSAGE AB" lines report them (the S: field), on fixed positions handed over with BOARD at a
// fixed time per move, in the package's Web Worker as the page starts it from scripts/serve-web.
//
//   node web/tests/speed.mjs [--rounds 3] [--positions 10] [--time 1000] [--file PATH]
//                            [--engine auto|plain|native]
//
// --engine plain runs the module without SIMD; auto (the default) lets the worker choose, as
// the page does; native runs the same positions on the native brain (release preset) instead.
// Positions come from tools/bench-positions.txt by default: the first N of them on which the
// search runs until the clock stops it (a position decided by the threat rules, or won in a few
// milliseconds, says little about speed and is skipped).
// Each round goes over all positions in one fresh engine; the figure per position is the
// median over the rounds, and the summary is the median and mean of those. Not part of the
// test run: timings depend on the machine's load.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { readFileSync } from "node:fs";
import path from "node:path";
import { ROOT, startServer, launchChromium } from "./site.mjs";

function options() {
    const given = {
        rounds: 3,
        positions: 10,
        time: 1000,
        file: path.join(ROOT, "tools/bench-positions.txt"),
        engine: "auto",
    };
    const args = process.argv.slice(2);
    for (let i = 0; i < args.length; i += 2) {
        const key = args[i].replace(/^--/, "");
        const bad =
            !(key in given) ||
            args[i + 1] === undefined ||
            (key === "engine" && !/^(auto|plain|native)$/.test(args[i + 1]));
        if (args[i] === "--help" || args[i] === "-h" || bad) {
            console.log(
                "usage: node web/tests/speed.mjs [--rounds N] [--positions N] [--time MS] [--file PATH] [--engine auto|plain|native]",
            );
            process.exit(args[i] === "--help" || args[i] === "-h" ? 0 : 2);
        }
        given[key] =
            key === "file" ? path.resolve(args[i + 1]) : key === "engine" ? args[i + 1] : Number(args[i + 1]);
    }
    return given;
}

// "W H x,y,c ..." lines into protocol lines that set the position up for the side to move (c 1).
function readPositions(file) {
    return readFileSync(file, "utf8")
        .split("\n")
        .filter((line) => line.trim() && !line.startsWith("#"))
        .map((line) => {
            const [width, height, ...stones] = line.trim().split(/\s+/);
            const start = width === height ? `START ${width}` : `RECTSTART ${width},${height}`;
            return { start, stones };
        });
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// One round in the page: a fresh engine (the package's worker, as the page starts it), the
// positions in turn on its protocol session; returns, per position, the S: field of its last AB
// line (null when the clock did not end the search) and the engine's module. With `wanted`,
// stops once that many positions have a figure.
function round(page, positions, time, wanted = Infinity) {
    return page.evaluate(
        async ({ positions, time, wanted, simd }) => {
            const { createEngine } = await import("./ombrix/index.js");
            const engine = await createEngine({ simd });
            const session = await engine.protocol();
            const speeds = [];
            for (const { start, stones } of positions) {
                if (wanted !== null && speeds.filter((s) => s !== null).length >= wanted) break;
                const text = [start, `INFO timeout_turn ${time}`, "BOARD", ...stones, "DONE"];
                const lines = await session.send(text.map((l) => l + "\n").join(""));
                const ab = lines.filter((l) => l.startsWith("MESSAGE AB:")).pop();
                const speed = ab && /F:T\S* S:(\d+)/.exec(ab);
                speeds.push(speed ? Number(speed[1]) : null);
            }
            const module = engine.module;
            await engine.close();
            return { speeds, module };
        },
        {
            positions,
            time,
            wanted: wanted === Infinity ? null : wanted,
            simd: opts.engine === "plain" ? false : undefined,
        },
    );
}

// The same round on the native brain (build/release/pbrain-ombrix), for the ratio.
async function nativeRound(positions, time, wanted = Infinity) {
    const brain = spawn(path.join(ROOT, "build/release/pbrain-ombrix"), [], {
        stdio: ["pipe", "pipe", "inherit"],
    });
    const lines = [];
    let pending = null;
    createInterface({ input: brain.stdout }).on("line", (line) => {
        lines.push(line);
        if (/^\d+,\d+$/.test(line) && pending) pending();
    });
    const speeds = [];
    for (const { start, stones } of positions) {
        if (speeds.filter((s) => s !== null).length >= wanted) break;
        lines.length = 0;
        const done = new Promise((resolve) => (pending = resolve));
        brain.stdin.write([start, `INFO timeout_turn ${time}`, "BOARD", ...stones, "DONE", ""].join("\n"));
        await done;
        const ab = lines.filter((l) => l.startsWith("MESSAGE AB:")).pop();
        const speed = ab && /F:T\S* S:(\d+)/.exec(ab);
        speeds.push(speed ? Number(speed[1]) : null);
    }
    brain.stdin.end("END\n");
    return { speeds, module: "native" };
}

const opts = options();
const all = readPositions(opts.file);
const { server, url } = await startServer();
const browser = await launchChromium();
try {
    const page = await browser.newPage();
    // A page of the site's origin that runs no board of its own: the worker is the only load.
    await page.goto(url + "speed-probe");
    // A first pass picks the positions (and warms the browser up).
    const measure =
        opts.engine === "native" ? (...args) => nativeRound(...args) : (...args) => round(page, ...args);
    const first = await measure(all, opts.time, opts.positions);
    const chosen = [];
    first.speeds.forEach((speed, i) => {
        if (speed !== null && chosen.length < opts.positions) chosen.push(i);
    });
    const runs = chosen.map(() => []);
    for (let r = 0; r < opts.rounds; r++) {
        const { speeds } = await measure(
            chosen.map((i) => all[i]),
            opts.time,
        );
        speeds.forEach((speed, j) => runs[j].push(speed));
    }
    console.log(
        `module: ${first.module}; ${opts.time} ms a move; ${opts.rounds} rounds; ${chosen.length} positions`,
    );
    console.log("position  nodes/s per round                      median");
    const medians = runs.map((speeds, j) => {
        const m = median(speeds);
        console.log(`${String(chosen[j] + 1).padStart(8)}  ${speeds.join(" ").padEnd(38)} ${m}`);
        return m;
    });
    const mean = medians.reduce((a, b) => a + b, 0) / medians.length;
    console.log(`median of the positions' medians: ${Math.round(median(medians))} nodes/s`);
    console.log(`mean of the positions' medians:   ${Math.round(mean)} nodes/s`);
} finally {
    await browser.close();
    server.kill();
}
