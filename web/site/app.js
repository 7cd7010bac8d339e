// The board page's flow: a game between the person and the engine, its record (review, undo,
// rematch, resign, saving, import, export, sharing), hints and analysis.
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
import { Engine, ENGINE_SIDE } from "./engine.js";
import {
    readReport,
    describeScore,
    describeSpeed,
    describeStanding,
    barFraction,
    ROOT_RULES,
} from "./reports.js";
import {
    MIN_SIZE,
    MAX_SIZE,
    MAX_RECORD_BYTES,
    RecordError,
    colourToMove,
    otherColour,
    positionAt,
    toSgf,
    parseRecordText,
    toShareText,
    parseShareText,
    readSavedRecord,
} from "./record.js";
import {
    COLOUR_NAMES,
    buildBoard,
    sizeBoard,
    renderBoard,
    listenToBoard,
    renderMoveList,
    renderEvalBar,
    renderEvalGraph,
} from "./view.js";

const STORAGE_KEY = "ombrix.game";
const PERSON_NAME = "You";
const ENGINE_NAME = "Ombrix";
const LOG_LINES = 60;
const $ = (id) => document.getElementById(id);

const engine = new Engine({
    onLine: appendLog,
    onFault: (reason) => setNotice(`Restarted the engine: ${reason}. The game is kept.`),
    onReady: (module) => {
        document.body.dataset.engineModule = module;
        $("engine-module").textContent = module === "simd" ? "WebAssembly with SIMD" : "WebAssembly";
    },
    onThinking: setThinking,
    // ?engine=plain runs the module without SIMD even where SIMD is there, to compare them.
    workerUrl:
        new URLSearchParams(location.search).get("engine") === "plain"
            ? "engine-worker.js?engine=plain"
            : undefined,
});

// ---------------------------------------------------------------------------------------------
// The game and what is shown of it.

const game = {
    record: emptyRecord(15, 15),
    board: makeBoard(15, 15), // the position after every move
    over: null, // {line, winner, resigned} (winner EMPTY for a draw)
    person: BLACK,
    timeMs: 1000,
    mode: "game", // or "analyse"
    shown: null, // while reviewing: the number of moves shown
    hint: null, // {x, y, colour, candidates} for the current position
    preview: null, // the first tap of "tap twice to play"
};

const analysis = { board: makeBoard(15, 15), stones: [], suggestion: null, candidates: [] };

function emptyRecord(width, height) {
    return { width, height, setup: [], moves: [], black: "", white: "", result: null };
}

function engineColour() {
    return otherColour(game.person);
}

function toMove() {
    return colourToMove(game.record);
}

function shownPly() {
    return game.shown ?? game.record.moves.length;
}

function reviewing() {
    return game.shown !== null;
}

function allStones() {
    return [...game.record.setup, ...game.record.moves];
}

// Sets the game to a record (its position, its end), shown at `ply`.
function setRecord(record, ply = record.moves.length) {
    game.record = record;
    const { board, over } = positionAt(record);
    game.board = board;
    game.over = over ?? (record.result ? { line: [], ...record.result } : null);
    game.shown = ply < record.moves.length ? ply : null;
    game.hint = null;
    game.preview = null;
    // A record's own player names stay; a game played here names its players.
    game.record.black ||= game.person === BLACK ? PERSON_NAME : ENGINE_NAME;
    game.record.white ||= game.person === WHITE ? PERSON_NAME : ENGINE_NAME;
}

function newGame() {
    if (engine.busy) engine.restart();
    game.person = $("person-colour").value === "white" ? WHITE : BLACK;
    game.timeMs = Number($("time-per-move").value);
    game.mode = "game";
    setRecord(emptyRecord(Number($("width").value), Number($("height").value)));
    showAnalysis(false);
    clearReport();
    setNotice("");
    engine.newGame(game.board, game.timeMs);
    buildBoard(game.board);
    render();
    if (game.person === BLACK) setStatus("Your move: you play black.");
    else engineMove();
}

function rematch() {
    $("person-colour").value = game.person === BLACK ? "white" : "black";
    $("width").value = String(game.record.width);
    $("height").value = String(game.record.height);
    newGame();
}

function place(x, y) {
    const colour = toMove();
    setCell(game.board, x, y, colour);
    game.record.moves.push({ x, y, colour });
    game.hint = null;
    game.preview = null;
    const line = winningLine(game.board, x, y);
    if (line) game.over = { line, winner: colour, resigned: false };
    else if (isFull(game.board)) game.over = { line: [], winner: EMPTY, resigned: false };
    game.record.result = game.over && { winner: game.over.winner, resigned: false };
}

function announceEnd() {
    const { winner, resigned } = game.over;
    const name = COLOUR_NAMES[winner];
    if (winner === EMPTY) setStatus("The board is full: a draw.");
    else if (resigned)
        setStatus(
            winner === game.person
                ? `The engine resigned: you win with ${name}.`
                : `You resigned: the engine wins with ${name}.`,
        );
    else if (winner === game.person) setStatus(`Five in a row: you win with ${name}!`);
    else setStatus(`Five in a row: the engine wins with ${name}.`);
}

function pointClicked(x, y) {
    if (game.mode === "analyse") return editPoint(x, y);
    if (engine.busy) return;
    const board = reviewing() ? positionAt(game.record, game.shown).board : game.board;
    if (cellAt(board, x, y) !== EMPTY) return;
    if (reviewing()) {
        if (colourToMove(game.record, game.shown) !== game.person)
            return setNotice(
                "In this position the engine is to move: go to a position where it is your move to play on from there.",
            );
    } else if (game.over || toMove() !== game.person) {
        return;
    }
    if ($("tap-twice").checked && !(game.preview && game.preview.x === x && game.preview.y === y)) {
        game.preview = { x, y, colour: game.person };
        return render();
    }
    if (reviewing()) continueFrom(game.shown);
    personPlays(x, y);
}

// Drops the moves after `ply`: the game goes on from the position shown.
function continueFrom(ply) {
    const dropped = game.record.moves.length - ply;
    const record = { ...game.record, moves: game.record.moves.slice(0, ply), result: null };
    setRecord(record);
    engine.synced = false;
    setNotice(
        `Went on from move ${ply}: the ${dropped === 1 ? "later move was" : `${dropped} later moves were`} dropped.`,
    );
}

function personPlays(x, y) {
    place(x, y);
    render();
    if (game.over) return announceEnd();
    engineMove({ x, y });
}

// Asks for the engine's move in the game, and plays it.
async function engineMove(personMove) {
    game.timeMs = Number($("time-per-move").value);
    const own = engineColour();
    const lines = engine.gameMoveLines({
        board: game.board,
        stones: allStones(),
        own,
        timeMs: game.timeMs,
        personMove,
    });
    setStatus("The engine is thinking…");
    const moves = game.record.moves.length;
    const record = game.record;
    let answer;
    try {
        answer = await engine.requestMove(lines, game.timeMs);
    } catch {
        // A fault restarted the worker; try again with the whole position if the game is
        // still the same.
        if (game.mode === "game" && game.record === record && record.moves.length === moves && !game.over)
            engineMove();
        return;
    }
    if (game.record !== record || record.moves.length !== moves || game.mode !== "game") return;
    if (!onBoard(game.board, answer.x, answer.y) || cellAt(game.board, answer.x, answer.y)) {
        setStatus(`The engine answered an impossible move (${answer.x},${answer.y}).`);
        engine.synced = false;
        return;
    }
    place(answer.x, answer.y);
    const report = readReport(answer.messages);
    if (report.score !== null) record.moves[moves].score = own === BLACK ? report.score : -report.score;
    engine.known = record.moves.length;
    showReport(answer, report, own);
    render();
    if (game.over) return announceEnd();
    setStatus(`The engine played ${pointName(answer.x, answer.y, game.board.height)}. Your move.`);
}

// The engine moves when it is its turn at the end of the game (a restored or rewound game).
function continueGame() {
    if (game.mode !== "game" || reviewing() || game.over || engine.busy) return;
    if (toMove() === engineColour()) engineMove();
    else setStatus(`Your move: you play ${COLOUR_NAMES[game.person]}.`);
}

// Takes back the person's last move and the engine's answer to it.
function undo() {
    if (game.mode !== "game") return;
    const moves = game.record.moves;
    if (!moves.some((m) => m.colour === game.person)) return;
    if (engine.busy) engine.restart();
    const taken = [];
    while (moves.length) {
        const move = moves.pop();
        setCell(game.board, move.x, move.y, EMPTY);
        // Only stones on the worker's board are taken back there: TAKEBACK of an empty
        // point is an error.
        if (moves.length < engine.known) taken.push(move);
        if (move.colour === game.person) break;
    }
    engine.known = Math.min(engine.known, moves.length);
    game.over = null;
    game.record.result = null;
    game.shown = null;
    game.hint = null;
    if (engine.synced && taken.length) engine.send(taken.map((m) => `TAKEBACK ${m.x},${m.y}`));
    clearReport();
    render();
    setStatus("Move taken back. Your move.");
}

function resign() {
    if (game.mode !== "game" || game.over) return;
    if (engine.busy) engine.restart();
    game.shown = null;
    game.over = { line: [], winner: engineColour(), resigned: true };
    game.record.result = { winner: engineColour(), resigned: true };
    render();
    announceEnd();
}

// ---------------------------------------------------------------------------------------------
// Review: the position after any move; the engine waits meanwhile.

function goTo(ply) {
    if (game.mode !== "game") return;
    const last = game.record.moves.length;
    const target = Math.max(0, Math.min(last, ply));
    game.shown = target === last ? null : target;
    game.preview = null;
    render();
    if (reviewing())
        setStatus(`Move ${target} of ${last}: play a stone to go on from here, or go to the last move.`);
    else if (game.over) announceEnd();
    else continueGame();
}

const REVIEW_KEYS = {
    Home: () => 0,
    End: () => Infinity,
    PageUp: () => shownPly() - 1,
    PageDown: () => shownPly() + 1,
};

function reviewKey(event) {
    const target = REVIEW_KEYS[event.key];
    if (!target || event.target.closest("input, textarea, select")) return;
    event.preventDefault();
    goTo(target());
}

// ---------------------------------------------------------------------------------------------
// Hints and analysis: the engine's move for a position, shown with its root candidates.

// The engine's move for `own` in a position, then its candidates there: {x, y, messages,
// candidates, rule}; null when the worker was replaced meanwhile.
async function suggestMove(board, stones, own) {
    game.timeMs = Number($("time-per-move").value);
    const answer = await engine.requestMove(
        engine.positionLines(board, stones, own, game.timeMs),
        game.timeMs,
    );
    // The worker played its answer: take it back, so that the candidates are the position's.
    engine.send([`TAKEBACK ${answer.x},${answer.y}`]);
    const found = await engine.candidates(ENGINE_SIDE);
    if (!found) return null;
    return { ...answer, candidates: found.moves, rule: found.rule };
}

async function hint() {
    if (game.mode !== "game" || reviewing() || game.over || engine.busy || toMove() !== game.person) return;
    const record = game.record;
    const moves = record.moves.length;
    setStatus("The engine is looking for your move…");
    let found;
    try {
        found = await suggestMove(game.board, allStones(), game.person);
    } catch {
        return continueGame();
    }
    if (!found || game.record !== record || record.moves.length !== moves || game.mode !== "game") return;
    game.hint = { x: found.x, y: found.y, colour: game.person, candidates: found.candidates };
    showReport(found, readReport(found.messages), game.person);
    render();
    setStatus(
        `Hint: ${pointName(found.x, found.y, game.board.height)} (marked), ${ROOT_RULES[found.rule]}: ` +
            found.candidates.map((c) => pointName(c.x, c.y, game.board.height)).join(" ") +
            ".",
    );
}

function showAnalysis(on) {
    $("analysis-panel").hidden = !on;
    for (const id of ["analyse", "undo", "hint", "resign"]) $(id).disabled = on;
}

function enterAnalysis() {
    if (engine.busy) engine.restart();
    game.mode = "analyse";
    const { board } = positionAt(game.record, shownPly());
    analysis.board = board;
    analysis.stones = [...game.record.setup, ...game.record.moves.slice(0, shownPly())].map(({ x, y }) => ({
        x,
        y,
    }));
    setSuggestion(null);
    showAnalysis(true);
    updateToMove();
    render();
    setStatus("Analyse: set up a position, then ask for the engine's move.");
}

function leaveAnalysis() {
    if (engine.busy) engine.restart();
    game.mode = "game";
    engine.synced = false;
    showAnalysis(false);
    render();
    if (reviewing()) goTo(game.shown);
    else if (game.over) announceEnd();
    else continueGame();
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
    if (engine.busy) return;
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
    if (engine.busy) return;
    analysis.board.cells.fill(EMPTY);
    analysis.stones = [];
    setSuggestion(null);
    updateToMove();
    render();
}

function setSuggestion(move, candidates = []) {
    analysis.suggestion = move;
    analysis.candidates = candidates;
    $("play-suggestion").disabled = !move;
}

async function analyseMove() {
    if (engine.busy) return;
    const own = $("to-move").value === "white" ? WHITE : BLACK;
    const board = analysis.board;
    for (const { x, y } of analysis.stones) {
        if (winningLine(board, x, y)) return setStatus("This position already has five in a row.");
    }
    if (isFull(board)) return setStatus("The board is full.");
    setStatus("The engine is thinking…");
    let found;
    try {
        found = await suggestMove(board, analysis.stones, own);
    } catch {
        return;
    }
    if (!found || game.mode !== "analyse") return;
    setSuggestion({ x: found.x, y: found.y, colour: own }, found.candidates);
    showReport(found, readReport(found.messages), own);
    render();
    setStatus(
        `The engine would play ${pointName(found.x, found.y, board.height)} for ${COLOUR_NAMES[own]}; ` +
            `${ROOT_RULES[found.rule]}: ${found.candidates.map((c) => pointName(c.x, c.y, board.height)).join(" ")}.`,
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
    setStatus(`Played ${pointName(move.x, move.y, analysis.board.height)}.`);
}

// ---------------------------------------------------------------------------------------------
// The engine panel.

// Shows a move's report; `own` is the colour the engine searched for.
function showReport({ x, y }, report, own) {
    clearReport();
    const height = game.mode === "game" ? game.board.height : analysis.board.height;
    $("info-move").textContent = pointName(x, y, height);
    if (report.depth !== null) $("info-depth").textContent = report.depth;
    if (report.ending) $("info-ending").textContent = report.ending;
    if (report.threat) $("info-ending").dataset.threat = report.threat;
    if (report.speed !== null) $("info-speed").textContent = describeSpeed(report.speed);
    if (report.score === null) return;
    $("info-score").textContent = `${describeScore(report.score)} for ${COLOUR_NAMES[own]}`;
    const blackScore = own === BLACK ? report.score : -report.score;
    showStanding(blackScore);
}

// The evaluation bar and its words, from the person's side in a game.
function showStanding(blackScore) {
    if (blackScore === null || blackScore === undefined) return renderEvalBar(null, "No score yet.");
    const side = game.mode === "game" ? game.person : BLACK;
    const score = side === BLACK ? blackScore : -blackScore;
    const names =
        game.mode === "game" ? ["you", "the engine"] : [COLOUR_NAMES[side], COLOUR_NAMES[otherColour(side)]];
    renderEvalBar(barFraction(blackScore), describeStanding(score, ...names));
}

function clearReport() {
    for (const id of ["info-move", "info-depth", "info-score", "info-ending", "info-speed"])
        $(id).textContent = "–";
    delete $("info-ending").dataset.threat;
}

// The engine's lines, points named as on the board beside the raw protocol line.
function appendLog(line) {
    const log = $("engine-log");
    const point = /^(\d+),(\d+)$/.exec(line);
    const height = game.mode === "game" ? game.board.height : analysis.board.height;
    const text = point
        ? `${pointName(Number(point[1]), Number(point[2]), height)}   [protocol: ${line}]`
        : line;
    log.textContent = (log.textContent + text + "\n").split("\n").slice(-LOG_LINES).join("\n");
}

let thinkingTimer = null;

// The thinking indicator, counting down the time left for the move.
function setThinking(on, timeMs = 0) {
    clearInterval(thinkingTimer);
    $("thinking").hidden = !on;
    $("engine-info").setAttribute("aria-busy", on ? "true" : "false");
    if (!on) return;
    const end = performance.now() + timeMs;
    const tick = () =>
        ($("thinking-time").textContent =
            `${(Math.max(0, end - performance.now()) / 1000).toFixed(1)} s left`);
    tick();
    thinkingTimer = setInterval(tick, 100);
}

// A notice stays until the next game: faults, refused records, what a link or file did.
function setNotice(text) {
    $("notice").textContent = text;
    $("notice").hidden = !text;
}

function setStatus(text) {
    $("status").textContent = text;
}

// ---------------------------------------------------------------------------------------------
// Drawing, and saving what is drawn.

function render() {
    const analysing = game.mode === "analyse";
    const ply = shownPly();
    const record = game.record;
    const board = analysing ? analysis.board : reviewing() ? positionAt(record, ply).board : game.board;
    if (
        $("board").dataset.width !== String(board.width) ||
        $("board").dataset.height !== String(board.height)
    )
        buildBoard(board);
    const numbers = new Map();
    if (!analysing) record.moves.slice(0, ply).forEach((m, i) => numbers.set(m.y * board.width + m.x, i + 1));
    const last = analysing ? null : record.moves[ply - 1];
    const atEnd = !analysing && !reviewing();
    const winning = new Set(atEnd && game.over ? game.over.line.map(([x, y]) => y * board.width + x) : []);
    const hint = atEnd ? game.hint : null;
    renderBoard({
        board,
        numbers,
        last,
        winning,
        suggestion: analysing ? analysis.suggestion : hint,
        candidates: analysing ? analysis.candidates : (hint?.candidates ?? []),
        preview: atEnd ? game.preview : null,
        showNumbers: $("show-numbers").checked && !analysing,
        editing: analysing,
        over: atEnd && game.over !== null,
    });
    renderMoveList(record.moves, record.height, ply, goTo);
    const marks = record.moves.flatMap((m, i) =>
        m.score === undefined
            ? []
            : [
                  {
                      ply: i + 1,
                      fraction: barFraction(m.score),
                      words: describeStanding(m.score, "black", "white"),
                  },
              ],
    );
    renderEvalGraph(marks, record.moves.length, ply, goTo);
    if (!analysing) {
        const scored = record.moves.slice(0, ply).findLast((m) => m.score !== undefined);
        showStanding(scored?.score);
    }
    const idle = !analysing;
    $("first-move").disabled = !idle || ply === 0;
    $("prev-move").disabled = !idle || ply === 0;
    $("next-move").disabled = !idle || ply === record.moves.length;
    $("last-move").disabled = !idle || ply === record.moves.length;
    $("resign").disabled = analysing || game.over !== null;
    $("share-link").value =
        `${location.origin}${location.pathname}#${toShareText(record, { ply, person: game.person })}`;
    save();
}

function save() {
    const record = game.record;
    const saved = { ...record, person: game.person, timeMs: game.timeMs, mode: game.mode, shown: game.shown };
    try {
        localStorage.setItem(STORAGE_KEY, JSON.stringify(saved));
    } catch {
        // Storage may be full or switched off: the game just does not survive a reload.
    }
}

// The saved game, or null when there is none or it does not read.
function restore() {
    let saved;
    try {
        saved = JSON.parse(localStorage.getItem(STORAGE_KEY));
        if (!saved) return false;
        const record = readSavedRecord(saved);
        record.moves.forEach((m, i) => {
            const score = Number(saved.moves[i].score);
            if (saved.moves[i].score !== undefined && Number.isFinite(score)) m.score = score;
        });
        game.person = saved.person === WHITE ? WHITE : BLACK;
        game.timeMs = Number(saved.timeMs) || game.timeMs;
        const shown = Number.isInteger(saved.shown) ? saved.shown : record.moves.length;
        loadGame(record, shown);
        if (saved.mode === "analyse") enterAnalysis();
        return true;
    } catch {
        return false;
    }
}

// A game from a record, a link or storage: shown at `ply`; the engine is handed the position
// with its next request.
function loadGame(record, ply) {
    if (engine.busy) engine.restart();
    game.mode = "game";
    showAnalysis(false);
    setRecord(record, ply);
    engine.synced = false;
    engine.known = 0;
    $("person-colour").value = COLOUR_NAMES[game.person];
    $("width").value = String(record.width);
    $("height").value = String(record.height);
    selectTime(game.timeMs);
    clearReport();
    buildBoard(game.board);
    render();
    if (reviewing()) goTo(game.shown);
    else if (game.over) announceEnd();
    else continueGame();
}

// ---------------------------------------------------------------------------------------------
// Export, import, sharing.

function exportRecord() {
    const text = toSgf(game.record);
    $("record-text").value = text;
    const link = $("download-sgf");
    if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([text], { type: "application/x-go-sgf" }));
    const stamp = new Date().toISOString().slice(0, 16).replace(/[-:]/g, "").replace("T", "-");
    link.download = `ombrix-${stamp}.sgf`;
    link.hidden = false;
}

// Loads a record's text; a record that does not read leaves the game as it was.
function importText(text, source) {
    let read;
    try {
        read = parseRecordText(text, game.record.width, game.record.height);
    } catch (error) {
        if (!(error instanceof RecordError)) throw error;
        return setNotice(`${source} was not loaded: ${error.message}`);
    }
    const { record, games } = read;
    // The person takes the side to move, so the game waits for them where the record ends.
    if (!record.result) game.person = colourToMove(record);
    loadGame(record, record.moves.length);
    const count = games > 1 ? ` It holds ${games} games: this is the first.` : "";
    setNotice(
        `Loaded ${source.toLowerCase()}: ${record.moves.length} moves on ${record.width} x ${record.height}.${count}`,
    );
}

async function importFile(file) {
    if (!file) return;
    if (file.size > MAX_RECORD_BYTES)
        return setNotice(
            `The file ${file.name} was not loaded: it is ${(file.size / 1048576).toFixed(1)} MB, and a game record is at most 1 MB.`,
        );
    importText(await file.text(), `The file ${file.name}`);
}

async function copyFrom(input) {
    input.select();
    try {
        await navigator.clipboard.writeText(input.value);
        setStatus("Copied.");
    } catch {
        setStatus("Selected: copy it with Ctrl+C.");
    }
}

// A game in the link's fragment: opened at its move, then the fragment is dropped so that a
// reload shows the game as it goes on. A link that does not read adds its sentence to `notes`.
function openSharedGame(notes) {
    const text = location.hash.slice(1);
    if (!text) return false;
    history.replaceState(null, "", location.pathname + location.search);
    try {
        const { record, ply, person } = parseShareText(text);
        game.person = person;
        loadGame(record, ply);
        setNotice(`Opened a shared game at move ${ply} of ${record.moves.length}.`);
        return true;
    } catch (error) {
        if (!(error instanceof RecordError)) throw error;
        notes.push(`The link's game could not be opened: ${error.message}`);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up: controls from the URL, then the shared game, the saved game or a new one.

function selectTime(ms) {
    const value = String(ms);
    if (![...$("time-per-move").options].some((o) => o.value === value))
        $("time-per-move").append(new Option(`${ms / 1000} s`, value));
    $("time-per-move").value = value;
}

// The URL's parameters into the controls; returns what it had to change, in words.
function readParameters(params) {
    const notes = [];
    const size = (key, fallback) => {
        if (!params.has(key)) return fallback;
        const text = params.get(key);
        const n = Number(text);
        if (!/^\d+$/.test(text.trim())) {
            notes.push(
                `${key}=${text} is not a size; sizes run from ${MIN_SIZE} to ${MAX_SIZE}, so it is ${fallback}`,
            );
            return fallback;
        }
        const used = Math.max(MIN_SIZE, Math.min(MAX_SIZE, n));
        if (used !== n)
            notes.push(`sizes run from ${MIN_SIZE} to ${MAX_SIZE}, so ${key}=${text} gives ${used}`);
        return used;
    };
    const both = size("size", 15);
    fillSizes($("width"), size("w", both));
    fillSizes($("height"), size("h", both));
    if (params.has("time")) {
        const text = params.get("time");
        const ms = Number(text);
        if (/^\d+$/.test(text.trim()) && ms >= 1 && ms <= 60000) selectTime(ms);
        else notes.push(`time=${text} is not a time per move in milliseconds (1 to 60000), so it is 1 s`);
    }
    if (params.has("first")) {
        const first = params.get("first").trim().toLowerCase();
        if (first === "engine") $("person-colour").value = "white";
        else if (first !== "you" && first !== "person")
            notes.push(`first=${params.get("first")} is neither engine nor you, so you open`);
    }
    return notes;
}

function fillSizes(select, value) {
    for (let n = MIN_SIZE; n <= MAX_SIZE; n++)
        select.append(new Option(String(n), String(n), false, n === value));
}

function setUp() {
    const params = new URLSearchParams(location.search);
    const changed = readParameters(params);
    const notes = changed.length ? [`From the link: ${changed.join("; ")}.`] : [];
    game.timeMs = Number($("time-per-move").value);

    listenToBoard(pointClicked);
    const board = $("board");
    board.addEventListener("dragover", (event) => event.preventDefault());
    board.addEventListener("drop", (event) => {
        event.preventDefault();
        importFile(event.dataTransfer.files[0]);
    });
    document.addEventListener("keydown", reviewKey);
    const on = (id, handler) => $(id).addEventListener("click", handler);
    on("new-game", newGame);
    on("undo", undo);
    on("hint", hint);
    on("resign", resign);
    on("rematch", rematch);
    on("analyse", enterAnalysis);
    on("back-to-game", leaveAnalysis);
    on("clear-board", clearAnalysisBoard);
    on("engine-move", analyseMove);
    on("play-suggestion", playSuggestion);
    on("first-move", () => goTo(0));
    on("prev-move", () => goTo(shownPly() - 1));
    on("next-move", () => goTo(shownPly() + 1));
    on("last-move", () => goTo(Infinity));
    on("export", exportRecord);
    on("copy-record", () => copyFrom($("record-text")));
    on("load-record", () => importText($("record-text").value, "The record"));
    on("copy-link", () => copyFrom($("share-link")));
    $("import-file").addEventListener("change", (event) => importFile(event.target.files[0]));
    $("show-numbers").addEventListener("change", render);
    $("settings").addEventListener("submit", (event) => event.preventDefault());
    window.addEventListener("resize", sizeBoard);

    engine.start();
    // Parameters that set up a game ask for a new one; otherwise the game goes on where it was.
    const asksNewGame = ["size", "w", "h", "first"].some((key) => params.has(key));
    if (!openSharedGame(notes) && (asksNewGame || !restore())) newGame();
    if (notes.length) setNotice(notes.join(" "));
    if (matchMedia("(pointer: coarse)").matches) $("tap-twice").checked = true;

    if ("serviceWorker" in navigator) navigator.serviceWorker.register("service-worker.js").catch(() => {});
}

setUp();
