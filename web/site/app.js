// The board page: a game between the person and the engine in its Web Worker, and analysis.
import {
    BLACK,
    WHITE,
    EMPTY,
    makeBoard,
    onBoard,
    cellAt,
    setCell,
    winningLine,
    isFull,
    pointName,
} from "./board.js";

const COLOUR_NAMES = { [BLACK]: "black", [WHITE]: "white" };
const WATCHDOG_GRACE_MS = 5000; // beyond the time per move, a worker that says nothing is stuck
const params = new URLSearchParams(location.search);
const $ = (id) => document.getElementById(id);

// ---------------------------------------------------------------------------------------------
// The engine: a Web Worker spoken to in protocol lines.

const engine = {
    worker: null,
    request: null, // the move request in flight: {resolve, reject, timer, messages}
};

function startWorker() {
    const worker = new Worker("engine-worker.js");
    worker.onmessage = (event) => {
        if (worker !== engine.worker) return;
        if (event.data.line !== undefined) engineLine(event.data.line);
    };
    worker.onerror = (event) => {
        event.preventDefault();
        if (worker === engine.worker) workerFault("the engine stopped with an error");
    };
    engine.worker = worker;
}

// Ends the worker (a search cannot be interrupted from outside) and starts a fresh one; the
// page hands it the game with its next request.
function restartWorker() {
    if (engine.request) {
        clearTimeout(engine.request.timer);
        engine.request = null;
        setThinking(false);
    }
    engine.worker.terminate();
    startWorker();
    game.synced = false;
}

function send(lines) {
    engine.worker.postMessage(lines.map((l) => l + "\n").join(""));
}

// Sends lines that end in a move request; resolves with the move {x, y, messages}. A fault
// rejects it; a restart by the page leaves it unsettled, as nothing waits for it any more.
function requestMove(lines) {
    return new Promise((resolve, reject) => {
        const timer = setTimeout(
            () => workerFault("the engine gave no answer in time"),
            game.timeMs + WATCHDOG_GRACE_MS,
        );
        engine.request = { resolve, reject, timer, messages: [] };
        setThinking(true);
        send(lines);
    });
}

function engineLine(line) {
    appendLog(line);
    const request = engine.request;
    if (line.startsWith("MESSAGE ")) {
        if (request) request.messages.push(line.slice(8));
        return;
    }
    const move = /^(\d+),(\d+)$/.exec(line);
    if (move && request) {
        clearTimeout(request.timer);
        engine.request = null;
        setThinking(false);
        request.resolve({ x: Number(move[1]), y: Number(move[2]), messages: request.messages });
        return;
    }
    if (line.startsWith("ERROR")) setStatus("The engine reported: " + line);
}

function workerFault(reason) {
    const request = engine.request;
    restartWorker();
    setThinking(false);
    setNotice(`Restarted the engine: ${reason}. The game is kept.`);
    if (request) request.reject(new Error(reason));
}

// The lines that start a game of the board's size on a fresh or reused worker.
function startLines(board) {
    const size =
        board.width === board.height
            ? `START ${board.width}`
            : `RECTSTART ${board.width},${board.height}`;
    return [size, `INFO timeout_turn ${game.timeMs}`];
}

// BOARD ... DONE for a position, `own` being the colour the engine is to play.
function boardLines(board, stones, own) {
    const lines = ["BOARD"];
    for (const { x, y } of stones) lines.push(`${x},${y},${cellAt(board, x, y) === own ? 1 : 2}`);
    lines.push("DONE");
    return lines;
}

// ---------------------------------------------------------------------------------------------
// The game.

const game = {
    board: makeBoard(15, 15),
    moves: [], // {x, y, colour} in order
    person: BLACK,
    timeMs: 1000,
    over: null, // {line, winner} (winner EMPTY for a draw)
    synced: false, // the worker holds this game, so a TURN is enough
    known: 0, // the first `known` moves are on the worker's board (a person's five never is)
    mode: "game", // or "analyse"
};

const analysis = { board: makeBoard(15, 15), stones: [], suggestion: null };

function engineColour() {
    return game.person === BLACK ? WHITE : BLACK;
}

function colourToMove() {
    return game.moves.length % 2 === 0 ? BLACK : WHITE;
}

function newGame() {
    if (engine.request) restartWorker();
    const width = Number($("width").value);
    const height = Number($("height").value);
    game.board = makeBoard(width, height);
    game.moves = [];
    game.over = null;
    game.person = $("person-colour").value === "white" ? WHITE : BLACK;
    game.timeMs = Number($("time-per-move").value);
    game.mode = "game";
    showAnalysis(false);
    clearReport();
    setNotice("");
    send(startLines(game.board));
    game.synced = true;
    game.known = 0;
    buildBoard(game.board);
    render();
    if (game.person === BLACK) setStatus("Your move: you play black.");
    else engineMove();
}

function place(x, y) {
    const colour = colourToMove();
    setCell(game.board, x, y, colour);
    game.moves.push({ x, y, colour });
    const line = winningLine(game.board, x, y);
    if (line) game.over = { line, winner: colour };
    else if (isFull(game.board)) game.over = { line: [], winner: EMPTY };
}

function announceEnd() {
    const { winner } = game.over;
    if (winner === EMPTY) setStatus("The board is full: a draw.");
    else if (winner === game.person) setStatus(`Five in a row: you win with ${COLOUR_NAMES[winner]}!`);
    else setStatus(`Five in a row: the engine wins with ${COLOUR_NAMES[winner]}.`);
}

function personPlays(x, y) {
    if (game.over || engine.request || cellAt(game.board, x, y) !== EMPTY) return;
    if (colourToMove() !== game.person) return;
    place(x, y);
    render();
    if (game.over) return announceEnd();
    engineMove({ x, y });
}

// Asks for the engine's move: TURN when the worker holds the game, else the whole position.
async function engineMove(personMove) {
    game.timeMs = Number($("time-per-move").value);
    const info = `INFO timeout_turn ${game.timeMs}`;
    let lines;
    if (!game.synced) {
        lines = [...startLines(game.board), ...boardLines(game.board, game.moves, engineColour())];
    } else if (personMove) {
        lines = [info, `TURN ${personMove.x},${personMove.y}`];
    } else {
        lines = [info, "BEGIN"];
    }
    game.synced = true;
    setStatus("The engine is thinking…");
    const moves = game.moves.length;
    let answer;
    try {
        answer = await requestMove(lines);
    } catch {
        // A fault restarted the worker; try again with the whole position if the game is
        // still the same.
        if (game.mode === "game" && game.moves.length === moves && !game.over) engineMove();
        return;
    }
    if (game.moves.length !== moves || game.mode !== "game") return;
    if (!onBoard(game.board, answer.x, answer.y) || cellAt(game.board, answer.x, answer.y)) {
        setStatus(`The engine answered an impossible move (${answer.x},${answer.y}).`);
        game.synced = false;
        return;
    }
    place(answer.x, answer.y);
    game.known = game.moves.length;
    showReport(answer);
    render();
    if (game.over) return announceEnd();
    setStatus(`The engine played ${pointName(answer.x, answer.y)}. Your move.`);
}

// Takes back the person's last move and the engine's answer to it.
function undo() {
    if (game.mode !== "game") return;
    const personMoves = game.moves.filter((m) => m.colour === game.person).length;
    if (personMoves === 0) return;
    if (engine.request) restartWorker();
    const taken = [];
    while (game.moves.length) {
        const move = game.moves.pop();
        setCell(game.board, move.x, move.y, EMPTY);
        // Only stones on the worker's board are taken back there: TAKEBACK of an empty
        // point is an error.
        if (game.moves.length < game.known) taken.push(move);
        if (move.colour === game.person) break;
    }
    game.known = Math.min(game.known, game.moves.length);
    game.over = null;
    if (game.synced && taken.length) send(taken.map((m) => `TAKEBACK ${m.x},${m.y}`));
    clearReport();
    render();
    setStatus("Move taken back. Your move.");
}

// ---------------------------------------------------------------------------------------------
// Analysis: a position set up by hand and the engine's move there, shown but not played.

function showAnalysis(on) {
    $("analysis-panel").hidden = !on;
    $("analyse").disabled = on;
    $("undo").disabled = on;
}

function enterAnalysis() {
    if (engine.request) restartWorker();
    game.mode = "analyse";
    analysis.board = makeBoard(game.board.width, game.board.height);
    analysis.board.cells.set(game.board.cells);
    analysis.stones = game.moves.map(({ x, y }) => ({ x, y }));
    analysis.suggestion = null;
    showAnalysis(true);
    updateToMove();
    buildBoard(analysis.board);
    render();
    setStatus("Analyse: set up a position, then ask for the engine's move.");
}

function leaveAnalysis() {
    if (engine.request) restartWorker();
    game.mode = "game";
    game.synced = false;
    showAnalysis(false);
    buildBoard(game.board);
    render();
    if (game.over) announceEnd();
    else if (colourToMove() === game.person) setStatus("Back to the game. Your move.");
    else engineMove();
}

function updateToMove() {
    let black = 0;
    let white = 0;
    for (const c of analysis.board.cells) {
        if (c === BLACK) black++;
        if (c === WHITE) white++;
    }
    $("to-move").value = black > white ? "white" : "black";
}

function editPoint(x, y) {
    if (engine.request) return;
    const tool = document.querySelector("input[name=tool]:checked").value;
    const value = tool === "black" ? BLACK : tool === "white" ? WHITE : EMPTY;
    setCell(analysis.board, x, y, value);
    analysis.stones = analysis.stones.filter((s) => s.x !== x || s.y !== y);
    if (value !== EMPTY) analysis.stones.push({ x, y });
    setSuggestion(null);
    updateToMove();
    render();
}

function clearAnalysisBoard() {
    if (engine.request) return;
    analysis.board.cells.fill(EMPTY);
    analysis.stones = [];
    setSuggestion(null);
    updateToMove();
    render();
}

function setSuggestion(move) {
    analysis.suggestion = move;
    $("play-suggestion").disabled = !move;
}

async function analyseMove() {
    if (engine.request) return;
    const own = $("to-move").value === "white" ? WHITE : BLACK;
    const board = analysis.board;
    for (const { x, y } of analysis.stones) {
        if (winningLine(board, x, y)) {
            setStatus("This position already has five in a row.");
            return;
        }
    }
    if (isFull(board)) return setStatus("The board is full.");
    game.timeMs = Number($("time-per-move").value);
    game.synced = false;
    setStatus("The engine is thinking…");
    let answer;
    try {
        answer = await requestMove([...startLines(board), ...boardLines(board, analysis.stones, own)]);
    } catch {
        return;
    }
    if (game.mode !== "analyse") return;
    setSuggestion({ x: answer.x, y: answer.y, colour: own });
    showReport(answer);
    render();
    setStatus(
        `The engine would play ${pointName(answer.x, answer.y)} for ${COLOUR_NAMES[own]}. ` +
            "Play it, or change the position.",
    );
}

function playSuggestion() {
    const move = analysis.suggestion;
    if (!move) return;
    setCell(analysis.board, move.x, move.y, move.colour);
    analysis.stones.push({ x: move.x, y: move.y });
    setSuggestion(null);
    $("to-move").value = move.colour === BLACK ? "white" : "black";
    render();
    setStatus(`Played ${pointName(move.x, move.y)}.`);
}

// ---------------------------------------------------------------------------------------------
// The engine panel.

// How each search ending reads on the page.
const ENDINGS = {
    W: "found a forced win",
    T2: "stopped: no time for a deeper pass",
    T1Aa: "stopped by the clock in its first pass",
    T1Ab: "stopped by the clock; kept the last full pass",
    T1B: "stopped by the clock; best move so far",
    T1C: "stopped by the clock; every move loses",
};

// "0M": one move left that does not lose (no score given), or none at all: then the engine
// keeps the best of its last full pass, and its score says whether every move loses.
function describeEnding(code, score) {
    if (code !== "0M") return ENDINGS[code] || code;
    if (score === undefined) return "one move left that does not lose";
    const e = Number(score);
    return e < -900000 && e >= -1000000 ? "every move loses; best defence" : "no move to compare";
}

// Threat moves, which the engine plays without searching.
const THREATS = {
    M4: ["threat move: completes five", "wins now"],
    "O4=1": ["threat move: blocks the opponent's four", null],
    "O4>1I": ["threat move: blocks one of the opponent's fours", null],
    "O4>1": ["threat move: the opponent has two fours", "loses in 1"],
    M3: ["threat move: makes a four from its open three", "wins in 2"],
    "O3>1": ["threat move: the opponent has threes it cannot all stop", "loses in 2"],
};

// A score from the engine's side: a number, or a win or loss in N of the winner's moves.
function describeScore(e) {
    if (Math.abs(e) > 1000000) return "–";
    if (Math.abs(e) <= 900000) return (e > 0 ? "+" : "") + e;
    const moves = Math.ceil((1000000 - Math.abs(e)) / 2);
    return e > 0 ? `wins in ${moves}` : `loses in ${moves}`;
}

function describeSpeed(nps) {
    if (nps >= 1e6) return `${(nps / 1e6).toFixed(2)} M nodes/s`;
    if (nps >= 1e3) return `${Math.round(nps / 1e3)} k nodes/s`;
    return `${nps} nodes/s`;
}

function showReport({ x, y, messages }) {
    clearReport();
    $("info-move").textContent = pointName(x, y);
    for (const message of messages) {
        const threat = /^THR: (\S+)/.exec(message);
        if (threat && THREATS[threat[1]]) {
            const [text, score] = THREATS[threat[1]];
            $("info-ending").textContent = text;
            $("info-ending").dataset.threat = threat[1];
            if (score) $("info-score").textContent = score;
        }
        const ab = /^AB: D:(\d+)(?: E:(-?\d+))? F:(\S+) S:(\d+)/.exec(message);
        if (ab) {
            $("info-depth").textContent = ab[1];
            if (ab[2] !== undefined) $("info-score").textContent = describeScore(Number(ab[2]));
            $("info-ending").textContent = describeEnding(ab[3], ab[2]);
            $("info-speed").textContent = describeSpeed(Number(ab[4]));
        }
    }
}

function clearReport() {
    for (const id of ["info-move", "info-depth", "info-score", "info-ending", "info-speed"])
        $(id).textContent = "–";
    delete $("info-ending").dataset.threat;
}

function appendLog(line) {
    const log = $("engine-log");
    log.textContent = (log.textContent + line + "\n").split("\n").slice(-60).join("\n");
}

function setThinking(on) {
    $("thinking").hidden = !on;
    $("engine-info").setAttribute("aria-busy", on ? "true" : "false");
}

// A fault report that stays until the next game.
function setNotice(text) {
    $("notice").textContent = text;
    $("notice").hidden = !text;
}

function setStatus(text) {
    $("status").textContent = text;
}

// ---------------------------------------------------------------------------------------------
// The board: one button per intersection, a roving cursor for the keyboard.

const cursor = { x: 7, y: 7 };

function activeBoard() {
    return game.mode === "game" ? game.board : analysis.board;
}

function isStarPoint(board, x, y) {
    if (board.width < 13 || board.height < 13) return false;
    const xs = [3, board.width >> 1, board.width - 4];
    const ys = [3, board.height >> 1, board.height - 4];
    const cx = xs.indexOf(x);
    const cy = ys.indexOf(y);
    return cx >= 0 && cy >= 0 && (cx !== 1) === (cy !== 1);
}

function buildBoard(board) {
    const element = $("board");
    element.replaceChildren();
    element.style.setProperty("--columns", board.width);
    element.style.setProperty("--rows", board.height);
    cursor.x = Math.min(cursor.x, board.width - 1);
    cursor.y = Math.min(cursor.y, board.height - 1);
    element.append(label("corner", ""));
    for (let x = 0; x < board.width; x++) element.append(label("column", String.fromCharCode(65 + x)));
    for (let y = 0; y < board.height; y++) {
        element.append(label("row", String(y + 1)));
        for (let x = 0; x < board.width; x++) {
            const point = document.createElement("button");
            point.type = "button";
            point.className = "point";
            point.dataset.x = x;
            point.dataset.y = y;
            if (x === 0) point.classList.add("edge-left");
            if (x === board.width - 1) point.classList.add("edge-right");
            if (y === 0) point.classList.add("edge-top");
            if (y === board.height - 1) point.classList.add("edge-bottom");
            if (isStarPoint(board, x, y)) point.classList.add("star");
            point.tabIndex = x === cursor.x && y === cursor.y ? 0 : -1;
            element.append(point);
        }
    }
    sizeBoard();
}

function label(kind, text) {
    const span = document.createElement("span");
    span.className = "label " + kind;
    span.setAttribute("aria-hidden", "true");
    span.textContent = text;
    return span;
}

// The cell size that fits the board beside the panel on a laptop and across a phone.
function sizeBoard() {
    const board = activeBoard();
    const area = document.querySelector(".board-area");
    const width = area.clientWidth - 8;
    const height = window.innerHeight * (window.innerWidth > 820 ? 0.8 : 0.7);
    const cell = Math.floor(Math.min(width / (board.width + 1), height / (board.height + 1), 44));
    $("board").style.setProperty("--cell", Math.max(cell, 14) + "px");
}

function render() {
    const board = activeBoard();
    const numbers = $("show-numbers").checked && game.mode === "game";
    const moveNumber = new Map();
    if (game.mode === "game") game.moves.forEach((m, i) => moveNumber.set(m.y * board.width + m.x, i + 1));
    const last = game.mode === "game" ? game.moves[game.moves.length - 1] : null;
    const winning = new Set(
        game.mode === "game" && game.over ? game.over.line.map(([x, y]) => y * board.width + x) : [],
    );
    const suggestion = game.mode === "analyse" ? analysis.suggestion : null;
    for (const point of $("board").querySelectorAll(".point")) {
        const x = Number(point.dataset.x);
        const y = Number(point.dataset.y);
        const index = y * board.width + x;
        const colour = cellAt(board, x, y);
        let name = pointName(x, y);
        if (colour !== EMPTY) {
            point.dataset.stone = COLOUR_NAMES[colour];
            name += ", " + COLOUR_NAMES[colour];
        } else {
            delete point.dataset.stone;
        }
        if (moveNumber.has(index)) point.dataset.move = moveNumber.get(index);
        else delete point.dataset.move;
        point.textContent = numbers && moveNumber.has(index) ? moveNumber.get(index) : "";
        toggle(point, "last", last && last.x === x && last.y === y, () => (name += ", last move"));
        toggle(point, "win", winning.has(index), () => (name += ", five in a row"));
        const suggested = suggestion && suggestion.x === x && suggestion.y === y;
        if (suggested) point.dataset.suggest = COLOUR_NAMES[suggestion.colour];
        else delete point.dataset.suggest;
        if (suggested) name += ", engine's move";
        point.setAttribute("aria-label", name);
    }
    $("board").classList.toggle("numbers", numbers);
    $("board").classList.toggle("editing", game.mode === "analyse");
    $("board").classList.toggle("over", game.mode === "game" && game.over !== null);
}

function toggle(point, key, on, describe) {
    if (on) {
        point.dataset[key] = "";
        describe();
    } else {
        delete point.dataset[key];
    }
}

function boardClick(event) {
    const point = event.target.closest(".point");
    if (!point) return;
    const x = Number(point.dataset.x);
    const y = Number(point.dataset.y);
    moveCursor(x, y, false);
    if (game.mode === "game") personPlays(x, y);
    else editPoint(x, y);
}

function moveCursor(x, y, focus) {
    const board = activeBoard();
    cursor.x = Math.max(0, Math.min(board.width - 1, x));
    cursor.y = Math.max(0, Math.min(board.height - 1, y));
    for (const point of $("board").querySelectorAll(".point[tabindex='0']")) point.tabIndex = -1;
    const target = $("board").querySelector(`.point[data-x='${cursor.x}'][data-y='${cursor.y}']`);
    target.tabIndex = 0;
    if (focus) target.focus();
}

const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

function boardKey(event) {
    const step = ARROWS[event.key];
    if (!step) return; // Enter and Space reach the focused button as a click
    event.preventDefault();
    moveCursor(cursor.x + step[0], cursor.y + step[1], true);
}

// ---------------------------------------------------------------------------------------------
// Start-up: controls from the URL (size, w and h, time in ms, first=engine), then a new game.

function fillSizes(select, value) {
    for (let n = 5; n <= 20; n++) select.append(new Option(String(n), String(n), false, n === value));
}

function setUp() {
    const size = Number(params.get("size")) || 15;
    fillSizes($("width"), Number(params.get("w")) || size);
    fillSizes($("height"), Number(params.get("h")) || size);
    const time = params.get("time");
    if (time && /^\d+$/.test(time)) {
        if (![...$("time-per-move").options].some((o) => o.value === time))
            $("time-per-move").append(new Option(`${time / 1000} s`, time));
        $("time-per-move").value = time;
    }
    if (params.get("first") === "engine") $("person-colour").value = "white";

    $("board").addEventListener("click", boardClick);
    $("board").addEventListener("keydown", boardKey);
    $("board").addEventListener("focusin", (event) => {
        const point = event.target.closest(".point");
        if (point) moveCursor(Number(point.dataset.x), Number(point.dataset.y), false);
    });
    $("new-game").addEventListener("click", newGame);
    $("undo").addEventListener("click", undo);
    $("analyse").addEventListener("click", enterAnalysis);
    $("back-to-game").addEventListener("click", leaveAnalysis);
    $("clear-board").addEventListener("click", clearAnalysisBoard);
    $("engine-move").addEventListener("click", analyseMove);
    $("play-suggestion").addEventListener("click", playSuggestion);
    $("show-numbers").addEventListener("change", render);
    $("settings").addEventListener("submit", (event) => event.preventDefault());
    window.addEventListener("resize", sizeBoard);

    startWorker();
    newGame();
}

setUp();
