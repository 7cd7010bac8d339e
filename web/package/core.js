// The engine on one instance of its WebAssembly module: loading it (node or a browser) and calling
// its exports. Every call is synchronous and runs on the calling thread: the worker's, or the
// caller's own for an engine in-process. Positions come here already read by position.js.

const isNode = typeof process === "object" && Boolean(process.versions?.node);

// The smallest module that uses WebAssembly SIMD (a function returning i8x16.popcnt of a splat):
// where it validates, the SIMD build runs.
const SIMD_PROBE = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98,
    11,
]);

export function simdSupported() {
    return WebAssembly.validate(SIMD_PROBE);
}

// The module's factory and its .wasm bytes. The modules are Emscripten's CommonJS scripts (wasm/):
// node loads them with require; a browser has no require, so the script's text is run as a
// function that returns the factory it defines.
async function loadFactory(name) {
    if (isNode) {
        const { createRequire } = await import("node:module");
        const { readFile } = await import("node:fs/promises");
        const require = createRequire(import.meta.url);
        const wasmBinary = await readFile(new URL(`./wasm/${name}.wasm`, import.meta.url));
        return { factory: require(`./wasm/${name}.js`), wasmBinary };
    }
    const get = async (file) => {
        const response = await fetch(new URL(`./wasm/${file}`, import.meta.url));
        if (!response.ok) throw new Error(`ombrix: cannot load wasm/${file}: HTTP ${response.status}`);
        return response;
    };
    const [script, wasm] = await Promise.all([get(`${name}.js`), get(`${name}.wasm`)]);
    const factory = new Function(`${await script.text()}\nreturn createOmbrixEngine;`)();
    return { factory, wasmBinary: new Uint8Array(await wasm.arrayBuffer()) };
}

// `print` gets each line the brain writes; by default nothing reaches the host's console.
async function instantiate(simd, print = () => {}) {
    const { factory, wasmBinary } = await loadFactory(simd ? "ombrix-engine-simd" : "ombrix-engine");
    const module = await factory({ wasmBinary, print, printErr: () => {} });
    module._ombrix_init();
    return module;
}

export class Core {
    /** Loads a module instance: the SIMD build where it runs, unless `simd` is false. */
    static async create({ simd } = {}) {
        const useSimd = simd ?? simdSupported();
        if (useSimd && !simdSupported()) throw new Error("ombrix: this WebAssembly has no SIMD");
        return new Core(await instantiate(useSimd), useSimd);
    }

    constructor(module, simd) {
        this.module = module;
        this.kind = simd ? "simd" : "plain";
        this.protocolModule = null;
        this.protocolLines = [];
        this.protocolPending = "";
    }

    // The build's facts, read once when the engine starts; among them its threat rules' scores,
    // {scores: [score or null, by rule code], codes: {THR code: rule code}}.
    info() {
        return {
            module: this.kind,
            review: Boolean(this.module._ombrix_sgf_review_begin),
            threatRules: this.json(this.module._ombrix_threat_rules()),
        };
    }

    // Calls `call(width, height, at, count)` with the stones copied into the module's memory as
    // (x, y, c) triples.
    withStones({ width, height, stones }, call) {
        const m = this.module;
        const at = m._malloc(Math.max(1, stones.length) * 12);
        m.HEAP32.set(stones.flat(), at >> 2);
        try {
            return call(width, height, at, stones.length);
        } finally {
            m._free(at);
        }
    }

    // The module's answer text as JSON; null for "" (nothing, or nothing more).
    json(pointer) {
        const text = this.module.UTF8ToString(pointer);
        return text === "" ? null : JSON.parse(text);
    }

    bestMove(position, depth, timeMs, memo, carryOver) {
        const m = this.module;
        const answer = this.json(
            this.withStones(position, (w, h, at, n) =>
                m._ombrix_best_move(w, h, at, n, depth, timeMs, memo ? 1 : 0, carryOver ? 0 : 1),
            ),
        );
        if (!answer) throw new Error("ombrix: the engine has no move in this position");
        return answer;
    }

    analysisBegin(position, lines) {
        const m = this.module;
        return this.withStones(position, (w, h, at, n) => m._ombrix_analysis_begin(w, h, at, n, lines));
    }

    analysisStep(timeMs) {
        return this.json(this.module._ombrix_analysis_step(timeMs));
    }

    evaluate(position, depth, timeMs) {
        const m = this.module;
        const answer = this.json(
            this.withStones(position, (w, h, at, n) => m._ombrix_review_position(w, h, at, n, depth, timeMs)),
        );
        if (!answer) throw new Error("ombrix: the engine cannot score this position");
        return answer;
    }

    // A game's moves as (x, y, colour) triples, colour 1 Black and 2 White.
    reviewGameBegin({ width, height, moves, assigned }, depth, timeMs) {
        const m = this.module;
        const at = m._malloc(Math.max(1, moves.length) * 12);
        m.HEAP32.set(moves.flat(), at >> 2);
        try {
            return m._ombrix_review_game_begin(width, height, at, moves.length, assigned, depth, timeMs);
        } finally {
            m._free(at);
        }
    }

    reviewGameStep() {
        return this.json(this.module._ombrix_review_game_step());
    }

    reviewBegin(text, depth, timeMs) {
        const m = this.module;
        if (!m._ombrix_sgf_review_begin) throw new Error("ombrix: this engine build cannot review games");
        const bytes = new TextEncoder().encode(text);
        const at = m._malloc(Math.max(1, bytes.length));
        m.HEAPU8.set(bytes, at);
        try {
            return m._ombrix_sgf_review_begin(at, bytes.length, depth, timeMs);
        } finally {
            m._free(at);
        }
    }

    reviewStep() {
        return this.json(this.module._ombrix_sgf_review_step());
    }

    // The brain's text protocol runs on a module instance of its own, a fresh brain as a manager
    // starts one, which the searches above never touch.
    async protocolStart() {
        this.protocolModule = await instantiate(this.kind === "simd", (line) =>
            this.protocolLines.push(line),
        );
        this.protocolLines.length = 0;
        this.protocolPending = "";
    }

    // Feeds whole lines (a last line without its line end counts as whole); returns the lines the
    // brain wrote in answer and whether it still runs. The module reads a chunk that ends inside a
    // BOARD block as the end of its input, so an open block waits here for the line that ends it,
    // as the brain itself judges the lines (its board's size decides which stone lines it takes).
    protocolSend(text) {
        if (!this.protocolModule) throw new Error("ombrix: the protocol session has ended");
        const lines = (this.protocolPending + text).split("\n");
        if (lines.at(-1) === "") lines.pop();
        let fed = 0;
        let running = true;
        const feedTo = (end) => {
            if (end > fed && running) running = this.feed(lines.slice(fed, end).join("\n") + "\n");
            fed = end;
        };
        let held = false;
        for (let i = 0; i < lines.length && running;) {
            if (this.lineKind(lines[i]) !== 1) {
                i++;
                continue;
            }
            // The lines before the block first: they may set the board's size.
            feedTo(i);
            let end = i + 1;
            while (end < lines.length && this.lineKind(lines[end]) === 2) end++;
            if (end === lines.length) {
                held = true;
                break;
            }
            i = end + 1;
        }
        if (!held) feedTo(lines.length);
        this.protocolPending = running
            ? lines
                  .slice(fed)
                  .map((line) => line + "\n")
                  .join("")
            : "";
        if (!running) this.protocolModule = null;
        return { lines: this.protocolLines.splice(0), running };
    }

    feed(text) {
        const m = this.protocolModule;
        const bytes = new TextEncoder().encode(text);
        const at = m._malloc(Math.max(1, bytes.length));
        m.HEAPU8.set(bytes, at);
        const running = m._ombrix_feed(at, bytes.length) === 1;
        m._free(at);
        return running;
    }

    lineKind(line) {
        const m = this.protocolModule;
        const bytes = new TextEncoder().encode(line);
        const at = m._malloc(bytes.length + 1);
        m.HEAPU8.set(bytes, at);
        m.HEAPU8[at + bytes.length] = 0;
        const kind = m._ombrix_protocol_line_kind(at);
        m._free(at);
        return kind;
    }

    // The moves the session's brain would search first for its own side on its board, best first,
    // and the rule that chose them (a code of the engine's root rules).
    protocolCandidates() {
        const m = this.protocolModule;
        if (!m) throw new Error("ombrix: the protocol session has ended");
        const at = m._ombrix_root_candidates(1) >> 2;
        const [rule, count] = m.HEAP32.subarray(at, at + 2);
        const moves = [];
        for (let i = 0; i < count; i++) moves.push([m.HEAP32[at + 2 + 2 * i], m.HEAP32[at + 3 + 2 * i]]);
        return { rule, moves };
    }

    // The end of the brain's input: what is left of an open BOARD block is read as the brain reads
    // a block cut short. Returns the lines it wrote.
    protocolClose() {
        if (this.protocolModule && this.protocolPending) this.feed(this.protocolPending);
        this.protocolModule = null;
        this.protocolPending = "";
        return this.protocolLines.splice(0);
    }
}
