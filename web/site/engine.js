// The engine in its Web Worker: the worker's life cycle, the protocol lines the page sends, the
// move requests with their watchdog, the root candidates, and what the worker's board holds.
import { cellAt } from "./board.js";

// Beyond the time per move, a worker that says nothing is stuck.
export const WATCHDOG_GRACE_MS = 5000;

// Stone values of the protocol's BOARD lines.
const OWN = 1;
const OPPONENT = 2;

export class Engine {
    // onLine(line): every line the engine prints; onFault(reason): the worker was replaced;
    // onReady(module): the engine module has loaded ("simd" or "plain"); onThinking(on, ms).
    // `workerUrl` may ask for the plain module: "engine-worker.js?engine=plain".
    constructor({ onLine, onFault, onReady, onThinking, workerUrl = "engine-worker.js" }) {
        Object.assign(this, { onLine, onFault, onReady, onThinking, workerUrl });
        this.worker = null;
        this.request = null; // the move request in flight: {resolve, reject, timer, messages}
        this.candidateWaiters = [];
        // What the worker holds: whether its board is the game's (so a TURN is enough), and
        // how many of the game's moves are on it (a person's winning five never is).
        this.synced = false;
        this.known = 0;
    }

    start() {
        const worker = new Worker(this.workerUrl);
        worker.onmessage = (event) => {
            if (worker !== this.worker) return;
            const data = event.data;
            if (data.line !== undefined) this.line(data.line);
            else if (data.candidates) this.candidateWaiters.shift()?.(data.candidates);
            else if (data.ready) this.onReady(data.module);
            else if (data.log !== undefined) this.onLine(data.log);
        };
        worker.onerror = (event) => {
            event.preventDefault();
            if (worker === this.worker) this.fault("the engine stopped with an error");
        };
        this.worker = worker;
    }

    get busy() {
        return this.request !== null;
    }

    // Ends the worker (a search cannot be interrupted from outside) and starts a fresh one; the
    // game is handed to it with the next request.
    restart() {
        if (this.request) {
            clearTimeout(this.request.timer);
            this.request = null;
            this.onThinking(false);
        }
        for (const waiter of this.candidateWaiters.splice(0)) waiter(null);
        this.worker.terminate();
        this.start();
        this.synced = false;
        this.known = 0;
    }

    send(lines) {
        this.worker.postMessage(lines.map((l) => l + "\n").join(""));
    }

    // A new game of the board's size on the worker.
    newGame(board, timeMs) {
        this.send(startLines(board, timeMs));
        this.synced = true;
        this.known = 0;
    }

    // The lines that ask for the engine's move in the game: TURN when the worker holds the game
    // up to the person's last move, BEGIN on an empty board it holds, else the whole position.
    gameMoveLines({ board, stones, own, timeMs, personMove }) {
        let lines;
        if (!this.synced) lines = [...startLines(board, timeMs), ...boardLines(board, stones, own)];
        else if (personMove) lines = [`INFO timeout_turn ${timeMs}`, `TURN ${personMove.x},${personMove.y}`];
        else lines = [`INFO timeout_turn ${timeMs}`, "BEGIN"];
        this.synced = true;
        return lines;
    }

    // A position set up from scratch for `own` to move (analysis, hints): the worker no longer
    // holds the game afterwards.
    positionLines(board, stones, own, timeMs) {
        this.synced = false;
        return [...startLines(board, timeMs), ...boardLines(board, stones, own)];
    }

    // Sends lines that end in a move request; resolves with {x, y, messages}. A fault rejects
    // it; a restart by the page leaves it unsettled, as nothing waits for it any more.
    requestMove(lines, timeMs) {
        return new Promise((resolve, reject) => {
            const timer = setTimeout(
                () => this.fault("the engine gave no answer in time"),
                timeMs + WATCHDOG_GRACE_MS,
            );
            this.request = { resolve, reject, timer, messages: [] };
            this.onThinking(true, timeMs);
            this.send(lines);
        });
    }

    // The engine's own ranked root candidates on the worker's board for `side` (1: the stones
    // it was last asked to play, 2: the other side): {rule, moves: [{x, y}]}, best first; null
    // if the worker was replaced meanwhile.
    candidates(side) {
        return new Promise((resolve) => {
            this.candidateWaiters.push(resolve);
            this.worker.postMessage({ candidates: side });
        });
    }

    line(text) {
        this.onLine(text);
        const request = this.request;
        if (text.startsWith("MESSAGE ")) {
            request?.messages.push(text.slice(8));
            return;
        }
        const move = /^(\d+),(\d+)$/.exec(text);
        if (move && request) {
            clearTimeout(request.timer);
            this.request = null;
            this.onThinking(false);
            request.resolve({ x: Number(move[1]), y: Number(move[2]), messages: request.messages });
        }
    }

    fault(reason) {
        const request = this.request;
        this.restart();
        this.onFault(reason);
        request?.reject(new Error(reason));
    }
}

export const ENGINE_SIDE = OWN;
export const OTHER_SIDE = OPPONENT;

// The lines that start a game of the board's size.
function startLines(board, timeMs) {
    const size =
        board.width === board.height ? `START ${board.width}` : `RECTSTART ${board.width},${board.height}`;
    return [size, `INFO timeout_turn ${timeMs}`];
}

// BOARD ... DONE for a position, `own` being the colour the engine is to play.
function boardLines(board, stones, own) {
    const lines = ["BOARD"];
    for (const { x, y } of stones) lines.push(`${x},${y},${cellAt(board, x, y) === own ? OWN : OPPONENT}`);
    lines.push("DONE");
    return lines;
}
