// The board page's flow: what a click, a key or a button means in the state the game is in,
// and what the engine is asked. It keeps the state and asks for redraws; drawing is view.js and
// panel.js, the engine's bookkeeping engine.js, records and storage record.js and store.js.
import { BLACK, WHITE, EMPTY, onBoard, cellAt, pointName, parsePointName } from "./board.js";
import { Engine, EngineStopped, positionKey } from "./engine.js";
import { readReport, ROOT_RULES, barFraction, describeEnd, playerName, shortScore } from "./reports.js";
import {
    RecordError,
    makeTree,
    addMove,
    pathTo,
    plyOf,
    lineEnd,
    nodeAtPly,
    isMainLine,
    promote,
    deleteFrom,
    otherColour,
    colourToMove,
    positionAt,
    stonesAt,
    countMoves,
} from "./tree.js";
import { parseRecordText, parseShareText } from "./record.js";
import { readParameters } from "./params.js";
import { LEVELS, DEFAULT_LEVEL, levelDepth } from "./levels.js";
import { saveGame, restoreGame, offerSgf, readFileText, shareLink } from "./store.js";
import {
    live,
    review,
    useStudy,
    toggleAnalysis,
    runAnalysis,
    previewLine,
    lineMoves,
    liveView,
    analysedHint,
    reviewGame,
    reviewSummary,
} from "./study.js";
import {
    editor,
    useEditor,
    showEditor,
    enterEditor,
    leaveEditor,
    editPoint,
    clearEditorBoard,
    editorMove,
    playSuggestion,
} from "./editor.js";
import { renderPanel, standingWords } from "./panel.js";
import {
    COLOUR_NAMES,
    buildBoard,
    sizeBoard,
    renderBoard,
    listenToBoard,
    renderMoveTree,
    renderEvalGraph,
    renderAnalysis,
} from "./view.js";

const PERSON_NAME = "You";
const ENGINE_NAME = "Ombrix";
const LOG_LINES = 60;
const $ = (id) => document.getElementById(id);

// ---------------------------------------------------------------------------------------------
// The state.

const game = {
    tree: makeTree(15, 15),
    node: null, // the position on the board
    person: BLACK, // the person's colour against the engine; null for a game studied by hand
    mode: "play", // or "edit": the position editor
    preview: null, // the first tap of "tap twice to play"
    hint: null, // {key, x, y, colour, candidates, search} for the position it was asked for
    collection: [], // the games of the last file or text with several
};
game.node = game.tree.root;

const panel = { status: "Loading the engine…", notice: null };

const engine = new Engine({
    onLine: appendLog,
    onFault: (reason) => {
        if (engine.state === "failed") setStatus(`The engine could not start: ${reason}.`);
        else notify(`Restarted the engine: ${reason}. The game is kept.`, "error");
    },
    onReady: (module) => {
        render();
        document.body.dataset.engineModule = module;
        $("engine-module").textContent = module === "simd" ? "WebAssembly with SIMD" : "WebAssembly";
    },
    onState: showEngineState,
    // ?engine=plain runs the module without SIMD even where SIMD is there, to compare them.
    workerUrl: readParameters(location.search).plainEngine ? "engine-worker.js?engine=plain" : undefined,
});

function players() {
    return { person: game.person, names: { [BLACK]: game.tree.black, [WHITE]: game.tree.white } };
}

function engineColour() {
    return game.person ? otherColour(game.person) : null;
}

function toMove(node = game.node) {
    return colourToMove(game.tree, node);
}

function overAt(node = game.node) {
    return positionAt(game.tree, node).over;
}

function positionOf(node) {
    return { width: game.tree.width, height: game.tree.height, stones: stonesAt(game.tree, node) };
}

function atLineEnd() {
    return game.node.children.length === 0;
}

function timePerMove() {
    return Number($("time-per-move").value);
}

// Whether the engine is to play the next move of the game on the board.
function engineToMove() {
    return game.mode === "play" && game.person && atLineEnd() && !overAt() && toMove() === engineColour();
}

// ---------------------------------------------------------------------------------------------
// Changes of the game: each ends in update(), which saves and draws.

function update() {
    saveGame({
        tree: game.tree,
        node: game.node,
        person: game.person,
        timeMs: Number($("time-per-move").value),
        level: $("level").value,
    });
    if (live.on && live.key !== positionKey(positionOf(game.node))) runAnalysis();
    render();
}

function setGame(tree, node, person) {
    engine.stop();
    game.tree = tree;
    game.node = node;
    game.person = person;
    game.mode = "play";
    game.preview = null;
    game.hint = null;
    showEditor(false);
    buildBoard(positionAt(tree, node).board);
}

function newGame() {
    const person = $("person-colour").value === "white" ? WHITE : BLACK;
    const tree = makeTree(Number($("width").value), Number($("height").value), {
        black: person === BLACK ? PERSON_NAME : ENGINE_NAME,
        white: person === WHITE ? PERSON_NAME : ENGINE_NAME,
    });
    setGame(tree, tree.root, person);
    setCollection([]);
    panel.notice = null;
    update();
    continueGame();
}

function rematch() {
    $("person-colour").value = game.person === WHITE ? "black" : "white";
    $("width").value = String(game.tree.width);
    $("height").value = String(game.tree.height);
    newGame();
}

// What the position on the board asks for: the engine's move, or words for the person.
function continueGame() {
    if (game.mode !== "play") return;
    const over = overAt();
    if (over) return setStatus(describeEnd(over, players()));
    if (engineToMove()) return engineMove();
    const ply = plyOf(game.node);
    const colour = COLOUR_NAMES[toMove()];
    if (!atLineEnd()) {
        const total = plyOf(lineEnd(game.node));
        return setStatus(`Move ${ply} of ${total}: play a stone to start a variation here, or step on.`);
    }
    if (!game.person)
        return setStatus(`${capital(playerName(toMove(), players()))} to move: play either colour by hand.`);
    if (toMove() === game.person)
        setStatus(ply === 0 ? `Your move: you play ${colour}.` : `Your move (${colour}).`);
    else setStatus(`In this position the engine is to move.`);
}

function capital(text) {
    return text[0].toUpperCase() + text.slice(1);
}

function pointClicked(x, y) {
    if (game.mode === "edit") return editPoint(x, y);
    const { board, over } = positionAt(game.tree, game.node);
    if (engine.busy && engineToMove())
        return notify("The engine is thinking about its move: wait for it.", "info");
    if (over)
        return notify(
            `The game is over here (${describeEnd(over, players())}) Go back a move to try another.`,
        );
    if (cellAt(board, x, y) !== EMPTY) return setStatus(`${pointName(x, y, board.height)} is taken.`);
    if (game.person && toMove() !== game.person)
        return notify(
            "In this position the engine is to move: go to a position where it is your move to play on from there.",
            "info",
        );
    if ($("tap-twice").checked && !(game.preview && game.preview.x === x && game.preview.y === y)) {
        game.preview = { x, y, colour: toMove() };
        return render();
    }
    play(x, y);
}

// Plays (x, y) for the side to move at the node on the board: the line goes on, or a
// variation starts there and the main line is kept.
function play(x, y) {
    const from = game.node;
    const branches = from.children.length;
    game.node = addMove(from, x, y, toMove());
    game.preview = null;
    game.hint = null;
    if (from.children.length > branches && branches > 0)
        notify(`A variation from move ${plyOf(from)}: the main line is kept.`, "info");
    update();
    continueGame();
}

// Asks for the engine's move at the node on the board and plays it there. An answer that
// comes back after the person went elsewhere still goes to the node it was asked for.
async function engineMove() {
    const node = game.node;
    const own = engineColour();
    const position = positionOf(node);
    setStatus("The engine is thinking…");
    let answer;
    try {
        answer = await levelMove(position, own);
    } catch (error) {
        if (!(error instanceof EngineStopped)) throw error;
        // A fault restarted the worker: ask again if the game still waits for this move.
        if (engine.state !== "failed" && game.node === node && engineToMove()) engineMove();
        return;
    }
    if (!pathTo(node).every((n) => n.parent.children.includes(n)) || node.children.length) return;
    const { board } = positionAt(game.tree, node);
    if (!onBoard(board, answer.x, answer.y) || cellAt(board, answer.x, answer.y) !== EMPTY)
        return setStatus(`The engine answered an impossible move (${answer.x},${answer.y}).`);
    const child = addMove(node, answer.x, answer.y, own);
    child.search = answer.search;
    const { score } = answer.search;
    if (score !== null) child.score = own === BLACK ? score : -score;
    if (game.node !== node) return update();
    game.node = child;
    update();
    if (overAt()) return continueGame();
    setStatus(`The engine played ${pointName(answer.x, answer.y, board.height)}. Your move.`);
}

// The engine's move at the level chosen: {x, y, search}. A level below full strength searches
// to its fixed depth; full strength (or an engine without the analysis layer) is the brain's
// move request with the time per move.
async function levelMove(position, own) {
    const depth = levelDepth($("level").value);
    const height = position.height;
    if (depth && engine.hasAnalysis) {
        const result = await engine.reviewPosition(position, own, { depth });
        if (result?.best) {
            const { best } = result;
            const ending = result.ending || `searched to depth ${depth}, the level's`;
            const search = {
                move: best,
                colour: own,
                height,
                depth,
                score: result.score,
                ending,
                threat: null,
                speed: null,
            };
            return { x: best.x, y: best.y, search };
        }
    }
    const answer = await engine.move(position, own, timePerMove());
    return {
        x: answer.x,
        y: answer.y,
        search: { ...readReport(answer.messages), move: answer, colour: own, height },
    };
}

// Takes back the person's last move of the line and what came after it.
function undo() {
    if (!game.person)
        return notify("Nobody plays against the engine here: step back, or delete from a move.", "info");
    const line = pathTo(lineEnd(game.node));
    const mine = line.findLast((n) => n.colour === game.person);
    if (!mine) return notify("There is no move of yours to take back.", "info");
    game.tree.result = null;
    game.node = deleteFrom(mine);
    game.hint = null;
    update();
    setStatus("Move taken back. Your move.");
}

function resign() {
    if (!game.person)
        return notify("Nobody plays against the engine here: there is nobody to resign.", "info");
    const end = lineEnd(game.node);
    if (overAt(end)) return notify("The game is already over.", "info");
    engine.stop();
    promote(end);
    game.node = end;
    game.tree.result = { winner: engineColour(), resigned: true };
    update();
    continueGame();
}

// ---------------------------------------------------------------------------------------------
// Moving through the tree.

function goTo(node) {
    if (game.mode !== "play") return notify("Leave the position editor to step through the game.", "info");
    game.node = node;
    game.preview = null;
    update();
    continueGame();
}

function goToPly(ply) {
    goTo(nodeAtPly(game.node, ply));
}

const STEPS = {
    Home: () => nodeAtPly(game.node, 0),
    End: () => lineEnd(game.node),
    PageUp: () => game.node.parent ?? game.node,
    PageDown: () => game.node.children[0] ?? game.node,
    ArrowLeft: () => game.node.parent ?? game.node,
    ArrowRight: () => game.node.children[0] ?? game.node,
};

// The record's keys; the arrows only when the board (whose cursor they move) has no focus.
function stepKey(event) {
    const step = STEPS[event.key];
    if (!step || event.target.closest("input, textarea, select, #board")) return;
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    const target = step();
    if (target === game.node) return;
    goTo(target);
}

function makeMainLine() {
    if (isMainLine(game.node)) return notify("This move is on the main line already.", "info");
    promote(game.node);
    game.tree.result = null;
    update();
}

function deleteHere() {
    if (!game.node.parent) return notify("There is no move here to delete: go to a move first.", "info");
    const ply = plyOf(game.node);
    const count = 1 + countMoves(game.node);
    if (isMainLine(game.node)) game.tree.result = null;
    game.node = deleteFrom(game.node);
    game.hint = null;
    notify(`Deleted move ${ply}${count > 1 ? ` and the ${count - 1} after it` : ""}.`, "info");
    update();
    continueGame();
}

// ---------------------------------------------------------------------------------------------
// Hints: the engine's move for the side to move on the board, with its ranked candidates.

async function hint() {
    if (game.mode !== "play") return;
    if (engine.busy) return notify("The engine is busy: a hint comes after its move.", "info");
    const over = overAt();
    if (over) return notify("The game is over in this position: there is no move to hint.", "info");
    const node = game.node;
    const own = toMove();
    const position = positionOf(node);
    setStatus("The engine is looking for a move…");
    if (engine.hasAnalysis) return analysedHint(node, position, own);
    let found;
    try {
        const answer = await engine.move(position, own, timePerMove());
        engine.takeBackAnswer(answer);
        const candidates = await engine.candidates();
        found = { ...answer, candidates: candidates.moves, rule: candidates.rule };
    } catch (error) {
        if (!(error instanceof EngineStopped)) throw error;
        return continueGame();
    }
    if (game.node !== node || found.key !== positionKey(positionOf(game.node))) return;
    const { height } = game.tree;
    game.hint = {
        x: found.x,
        y: found.y,
        colour: own,
        candidates: found.candidates,
        search: { ...readReport(found.messages), move: found, colour: own, height },
    };
    render();
    setStatus(
        `Hint: ${pointName(found.x, found.y, height)} (marked), ${ROOT_RULES[found.rule]}: ` +
            found.candidates.map((c) => pointName(c.x, c.y, height)).join(" ") +
            ".",
    );
}

// ---------------------------------------------------------------------------------------------
// The panel's words, the engine's log and its state.

function setStatus(text) {
    panel.status = text;
    render();
}

// A notice stays until the next game or the next notice: faults, refused records, what a link
// or file did. `kind`: "error", "success" or "info".
function notify(text, kind = "error") {
    panel.notice = text ? { text, kind } : null;
    render();
}

// The engine's lines, points named as on the board beside the raw protocol line.
function appendLog(line) {
    const log = $("engine-log");
    const point = /^(\d+),(\d+)$/.exec(line);
    const height = game.mode === "play" ? game.tree.height : editor.board.height;
    const text = point
        ? `${pointName(Number(point[1]), Number(point[2]), height)}   [protocol: ${line}]`
        : line;
    log.textContent = (log.textContent + text + "\n").split("\n").slice(-LOG_LINES).join("\n");
}

let thinkingTimer = null;

// The thinking indicator, counting down the time left for the move.
function showEngineState(state, timeMs) {
    clearInterval(thinkingTimer);
    document.body.dataset.engine = state;
    const thinking = state === "thinking";
    $("thinking").hidden = !thinking;
    $("engine-info").setAttribute("aria-busy", thinking ? "true" : "false");
    if (!thinking) return;
    const end = performance.now() + timeMs;
    const tick = () =>
        ($("thinking-time").textContent =
            `${(Math.max(0, end - performance.now()) / 1000).toFixed(1)} s left`);
    tick();
    thinkingTimer = setInterval(tick, 100);
}

// ---------------------------------------------------------------------------------------------
// Drawing: the board, the record, the panel; nothing here changes the game.

// The search the card shows: one of the position on the board (a hint, the review), else the
// one whose move led to it.
function shownSearch() {
    if (game.mode === "edit") return editor.search;
    if (game.hint) return game.hint.search;
    // A reviewed position: the review's search of it, with its best move.
    const reviewed = game.node.review;
    const best = reviewed?.best && parsePointName(reviewed.best, game.tree.width, game.tree.height);
    if (best && reviewed.score !== undefined)
        return {
            move: best,
            colour: toMove(),
            height: game.tree.height,
            depth: null,
            score: reviewed.score,
            ending: "the review's search of this position",
            threat: null,
            speed: null,
        };
    return game.node.search ?? null;
}

function render() {
    const editing = game.mode === "edit";
    const { tree, node } = game;
    const { board, over } = editing ? { board: editor.board, over: null } : positionAt(tree, node);
    if (
        $("board").dataset.width !== String(board.width) ||
        $("board").dataset.height !== String(board.height)
    )
        buildBoard(board);
    const numbers = new Map();
    if (!editing) pathTo(node).forEach((m, i) => numbers.set(m.y * board.width + m.x, i + 1));
    const hint = editing ? null : game.hint;
    const analysed = editing ? null : liveView();
    const analysedCandidates = analysed?.candidates.map((c) => ({
        x: c.x,
        y: c.y,
        label: shortScore(c.score),
    }));
    const previewed = analysed && live.previewed !== null ? analysed.candidates[live.previewed] : null;
    renderBoard({
        board,
        numbers,
        last: editing ? null : node.parent ? node : null,
        winning: new Set(over ? over.line.map(([x, y]) => y * board.width + x) : []),
        suggestion: editing ? editor.suggestion : hint,
        candidates: editing ? editor.candidates : (analysedCandidates ?? hint?.candidates ?? []),
        line: previewed ? lineMoves(previewed.line) : [],
        preview: editing ? null : game.preview,
        showNumbers: $("show-numbers").checked && !editing,
        editing,
        over: over !== null,
    });
    renderMoveTree(tree, node, goTo);
    renderGraph();
    renderPanel({
        ...panel,
        search: shownSearch(),
        players: players(),
        emptyWords: node.parent ? "No search of this position." : "No score yet.",
    });
    renderPlayers();
    renderAnalysis(
        {
            depth: analysed?.depth ?? 0,
            words: live.on ? live.words : "Analyse shows the engine's best moves here, deeper and deeper.",
            lines: (analysed?.candidates ?? []).map((c) => ({ ...c, label: shortScore(c.score) })),
            previewed: live.previewed,
        },
        previewLine,
    );
    const summary = reviewSummary();
    $("review-summary").textContent = summary;
    $("review-summary").hidden = !summary;
    $("analyse-position").setAttribute("aria-pressed", String(live.on));
    $("analyse-position").textContent = live.on ? "Stop analysis" : "Analyse";
    $("review-game").textContent = review.running ? "Cancel review" : "Review game";
    $("review-progress").hidden = !review.running;
    const ply = plyOf(node);
    const total = plyOf(lineEnd(node));
    $("move-number").textContent = `Move ${ply} of ${total}`;
    // A control that cannot be used now is disabled, and its title says why.
    const allow = (id, enabled, why) => {
        const control = $(id);
        control.dataset.title ??= control.title;
        control.disabled = !enabled;
        control.title = enabled ? control.dataset.title : why;
    };
    const stepWhy = (why) => (editing ? "Leave the position editor first" : why);
    allow("first-move", !editing && ply > 0, stepWhy("At the start"));
    allow("prev-move", !editing && ply > 0, stepWhy("At the start"));
    allow("next-move", !editing && ply < total, stepWhy("At the last move"));
    allow("last-move", !editing && ply < total, stepWhy("At the last move"));
    allow("make-main-line", !editing && !isMainLine(node), "This line is the main line");
    allow("delete-from-here", !editing && node.parent, "At the start: no move to delete");
    const against = "Only in a game against the engine";
    allow(
        "resign",
        !editing && game.person && !overAt(lineEnd(node)),
        game.person ? "The game is over" : against,
    );
    allow("undo", !editing && game.person, against);
    allow("hint", !editing && !over, "The game is over in this position");
    const noAnalysis = engine.hasAnalysis ? "" : "This engine build has no analysis";
    allow(
        "analyse-position",
        !editing && engine.hasAnalysis,
        noAnalysis || "Leave the position editor first",
    );
    allow(
        "review-game",
        !editing && engine.hasAnalysis && (review.running || total > 0),
        noAnalysis || "No move to review",
    );
    $("share-link").value = shareLink(tree, node, game.person);
}

// The graph over the line on the board: each position with a known score.
function renderGraph() {
    const line = pathTo(lineEnd(game.node));
    const points = [];
    const root = game.tree.root;
    if (root.score !== undefined)
        points.push({
            ply: 0,
            fraction: barFraction(root.score),
            words: standingWords(root.score, BLACK, players()),
            mark: "",
        });
    line.forEach((move, i) => {
        if (move.score === undefined) return;
        points.push({
            ply: i + 1,
            fraction: barFraction(move.score),
            words: standingWords(move.score, BLACK, players()),
            mark: move.review?.mark ?? "",
        });
    });
    renderEvalGraph(points, line.length, plyOf(game.node), goToPly);
}

function renderPlayers() {
    const { black, white } = game.tree;
    $("player-black").textContent = black || "Black";
    $("player-white").textContent = white || "White";
}

// ---------------------------------------------------------------------------------------------
// Records in and out: files, the record box, collections, links.

// Shows a game from a record or a link; a studied game names its players, nobody is "you".
function loadTree(tree, node, person) {
    setGame(tree, node, person);
    if (person) $("person-colour").value = COLOUR_NAMES[person];
    $("width").value = String(tree.width);
    $("height").value = String(tree.height);
    update();
    continueGame();
}

function setCollection(games) {
    game.collection = games;
    const select = $("collection-game");
    $("collection").hidden = games.length < 2;
    select.replaceChildren(
        ...games.map(({ tree, error }, i) => {
            const option = new Option(
                error ? `${i + 1}. unreadable: ${error.message}` : describeGame(tree, i),
                String(i),
            );
            option.disabled = Boolean(error);
            return option;
        }),
    );
    sizeBoard();
}

function describeGame(tree, i) {
    const result = positionAt(tree, lineEnd(tree.root)).over;
    const score = !result
        ? "unfinished"
        : result.winner === EMPTY
          ? "draw"
          : result.winner === BLACK
            ? "1-0"
            : "0-1";
    const moves = plyOf(lineEnd(tree.root));
    return `${i + 1}. ${tree.black || "?"} – ${tree.white || "?"}, ${score}, ${moves} moves`;
}

function chooseGame(index) {
    const chosen = game.collection[index];
    if (!chosen?.tree) return;
    $("collection-game").value = String(index);
    loadTree(chosen.tree, lineEnd(chosen.tree.root), null);
    notify(
        `Game ${index + 1} of ${game.collection.length}: ${describeGame(chosen.tree, index).replace(/^\d+\. /, "")}.`,
        "success",
    );
}

// Loads a record's text; a record that does not read leaves the game as it was.
function importText(text, source) {
    let games;
    try {
        games = parseRecordText(text, game.tree.width, game.tree.height);
    } catch (error) {
        if (!(error instanceof RecordError)) throw error;
        return notify(`${source} was not loaded: ${error.message}`);
    }
    setCollection(games.length > 1 ? games : []);
    const first = games.findIndex((g) => g.tree);
    const { tree } = games[first];
    loadTree(tree, lineEnd(tree.root), null);
    if (games.length > 1) $("collection-game").value = String(first);
    const moves = plyOf(lineEnd(tree.root));
    const which =
        games.length > 1
            ? ` It holds ${games.length} games: choose one above the board; this is game ${first + 1}.`
            : "";
    notify(
        `Loaded ${source.toLowerCase()}: ${moves} moves on ${tree.width} x ${tree.height}.${which}`,
        "success",
    );
}

async function importFile(file) {
    if (!file) return;
    try {
        importText(await readFileText(file), `The file ${file.name}`);
    } catch (error) {
        if (!(error instanceof RecordError)) throw error;
        notify(`The file ${file.name} was not loaded: ${error.message}`);
    }
}

function exportRecord() {
    $("record-text").value = offerSgf(game.tree, $("download-sgf"));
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
// reload shows the game as it goes on. Returns false when there is no link or it does not read
// (then its sentence is noticed).
function openSharedGame() {
    const text = location.hash.slice(1);
    if (!text) return false;
    history.replaceState(null, "", location.pathname + location.search);
    try {
        const { tree, ply, person } = parseShareText(text);
        setCollection([]);
        loadTree(tree, nodeAtPly(tree.root, ply), person);
        notify(`Opened a shared game at move ${ply} of ${plyOf(lineEnd(tree.root))}.`, "success");
        return true;
    } catch (error) {
        if (!(error instanceof RecordError)) throw error;
        notify(`The link's game could not be opened: ${error.message}`);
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

function fillSizes(select, value) {
    for (let n = 5; n <= 20; n++) select.append(new Option(String(n), String(n), false, n === value));
}

function showLevel() {
    const full = $("level").value === "full";
    $("time-per-move").disabled = !full;
    $("time-per-move").title = full
        ? ""
        : "The level searches to a fixed depth; choose Full strength to set the time";
}

function listen() {
    listenToBoard(pointClicked);
    const board = $("board");
    board.addEventListener("dragover", (event) => event.preventDefault());
    board.addEventListener("drop", (event) => {
        event.preventDefault();
        importFile(event.dataTransfer.files[0]);
    });
    document.addEventListener("keydown", stepKey);
    const on = (id, handler) => $(id).addEventListener("click", handler);
    on("new-game", newGame);
    on("undo", undo);
    on("hint", hint);
    on("resign", resign);
    on("rematch", rematch);
    on("edit-position", enterEditor);
    on("back-to-game", leaveEditor);
    on("clear-board", clearEditorBoard);
    on("engine-move", editorMove);
    on("play-suggestion", playSuggestion);
    on("first-move", () => goTo(nodeAtPly(game.node, 0)));
    on("prev-move", () => goTo(game.node.parent ?? game.node));
    on("next-move", () => goTo(game.node.children[0] ?? game.node));
    on("last-move", () => goTo(lineEnd(game.node)));
    on("make-main-line", makeMainLine);
    on("analyse-position", toggleAnalysis);
    on("review-game", reviewGame);
    on("delete-from-here", deleteHere);
    on("export", exportRecord);
    on("copy-record", () => copyFrom($("record-text")));
    on("load-record", () => importText($("record-text").value, "The record"));
    on("copy-link", () => copyFrom($("share-link")));
    $("collection-game").addEventListener("change", (event) => chooseGame(Number(event.target.value)));
    $("import-file").addEventListener("change", (event) => importFile(event.target.files[0]));
    $("show-numbers").addEventListener("change", render);
    $("level").addEventListener("change", () => {
        showLevel();
        update();
    });
    $("settings").addEventListener("submit", (event) => event.preventDefault());
    window.addEventListener("resize", sizeBoard);
    window.addEventListener("hashchange", openSharedGame);
}

function setUp() {
    useEditor({ engine, game, render, notify, setStatus, continueGame, timePerMove, $ });
    useStudy({
        engine,
        game,
        positionOf,
        toMove,
        overAt,
        render,
        update,
        notify,
        setStatus,
        continueGame,
        timePerMove,
        players,
        capital,
        $,
    });
    const read = readParameters(location.search);
    fillSizes($("width"), read.width);
    fillSizes($("height"), read.height);
    $("level").replaceChildren(
        ...LEVELS.map((l) => new Option(l.name, l.key, false, l.key === DEFAULT_LEVEL)),
    );
    if (read.timeMs) selectTime(read.timeMs);
    if (read.engineFirst) $("person-colour").value = "white";
    if (read.level) $("level").value = read.level;
    showLevel();
    listen();
    engine.start();
    if (matchMedia("(pointer: coarse)").matches) $("tap-twice").checked = true;

    const notes = read.notes.length ? `From the link: ${read.notes.join("; ")}.` : "";
    const restored = read.newGame ? null : restoreGame();
    if (openSharedGame()) {
        // the link's game is open
    } else if (restored) {
        if (restored.timeMs && !read.timeMs) selectTime(restored.timeMs);
        if (restored.level && LEVELS.some((l) => l.key === restored.level) && !read.level)
            $("level").value = restored.level;
        showLevel();
        loadTree(restored.tree, restored.node, restored.person);
    } else {
        const failed = panel.notice;
        newGame();
        if (failed) panel.notice = failed;
    }
    if (notes) notify(notes, "error");
    render();

    if ("serviceWorker" in navigator) navigator.serviceWorker.register("service-worker.js").catch(() => {});
}

setUp();
