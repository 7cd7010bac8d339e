// The board page's controller: the game, the settings and every action a click, a key or a
// button asks for, and what the engine is asked. No page access: the drawing (render.js) and the
// page's events (events.js) sit on either side of it, and node's tests drive it with a fake
// engine. Every change ends in changed(), which saves the game and tells the listeners; every
// word the page shows is derived from the state then (status(), report(), ...), never kept from
// an earlier change.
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
    parsePointName,
} from "./board.js";
import { EngineStopped, positionKey } from "./engine.js";
import {
    ROOT_RULES,
    describeEnd,
    playerName,
    makeReport,
    analysisReport,
    moveSearchReport,
    chooseReport,
    SCORE_WIN,
} from "./reports.js";
import { scoreText, fromEngine } from "./scores.js";
import {
    RecordError,
    makeTree,
    addMove,
    pathTo,
    plyOf,
    lineEnd,
    mainLineEnd,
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
import { LEVELS, DEFAULT_LEVEL, levelDepth } from "./levels.js";

export const PERSON_NAME = "You";
export const ENGINE_NAME = "Ombrix";
export const COLOUR_WORDS = { [BLACK]: "Black", [WHITE]: "White" };
// Live analysis: how many lines by default and at most.
export const DEFAULT_LINES = 5;
export const MAX_LINES = 10;
// The marks' names in the review's summary.
const MARK_NAMES = {
    inaccuracy: "inaccuracies",
    mistake: "mistakes",
    losing: "losing moves",
    "missed-win": "missed wins",
};

// The review's default budget, a fixed depth (src/analysis/review.h, DEFAULT_REVIEW_DEPTH): what
// the page asks for, and the depth it names when the module does not report the one reached.
export const REVIEW_DEPTH = 12;

export const DEFAULT_SETTINGS = {
    width: 15,
    height: 15,
    personColour: "black",
    level: DEFAULT_LEVEL,
    timeMs: 1000,
    showNumbers: false,
    tapTwice: false,
    lines: DEFAULT_LINES,
    depthMs: 0, // the time a depth of live analysis may take; 0: as long as it needs
    assigned: 0, // opening moves of a studied game that a match runner assigned, when its file does not say
};

function forEachNode(root, visit) {
    const stack = [root];
    while (stack.length) {
        const node = stack.pop();
        visit(node);
        stack.push(...node.children);
    }
}

const capital = (text) => text[0].toUpperCase() + text.slice(1);
const levelName = (key) => LEVELS.find((l) => l.key === key)?.name ?? key;

// `engine`: the Engine of engine.js (or a fake with its calls); `storage`: {saveGame(snapshot),
// saveCollection(collection)} (either may do nothing).
export function createController({ engine, storage = {}, settings = {} }) {
    const state = {
        tree: makeTree(15, 15),
        node: null, // the position on the board
        person: BLACK, // the person's colour against the engine; null for a game studied by hand
        mode: "play", // or "edit": the position editor
        preview: null, // the first tap of "tap twice to play"
        settings: { ...DEFAULT_SETTINGS, ...settings },
        notice: null, // {text, kind}: what the last action did, until the next one
        said: null, // {text, node}: a sentence about the position `node`, shown while it is on the board
        thinking: null, // the node the engine is searching its move for
        engineState: "loading",
        engineModule: null,
        collection: null, // {games: [{tree, error, text?}], index, source}
        live: { on: false, running: false, session: 0, node: null, words: "", previewed: null },
        review: { running: false, cancelled: false, done: 0, total: 0 },
        editor: {
            board: makeBoard(15, 15),
            stones: [],
            tool: "black",
            toMove: BLACK,
            suggestion: null,
            candidates: [],
            report: null,
            said: "",
        },
    };
    state.node = state.tree.root;
    const listeners = [];
    let threatRules = null; // the engine's, from engineReady

    // -----------------------------------------------------------------------------------------
    // The position and who is to move.

    const toMove = (node = state.node) => colourToMove(state.tree, node);
    const overAt = (node = state.node) => positionAt(state.tree, node).over;
    const positionOf = (node) => ({
        width: state.tree.width,
        height: state.tree.height,
        stones: stonesAt(state.tree, node),
    });
    const keyOf = (node) => positionKey(positionOf(node));
    const atLineEnd = () => state.node.children.length === 0;
    const engineColour = () => (state.person ? otherColour(state.person) : null);
    const players = () => ({
        person: state.person,
        names: { [BLACK]: state.tree.black, [WHITE]: state.tree.white },
    });
    const name = (x, y) => pointName(x, y, state.tree.height);
    // Whether the engine is to play the next move of the game on the board.
    const engineToMove = () =>
        state.mode === "play" && state.person && atLineEnd() && !overAt() && toMove() === engineColour();
    // Whether a node is still in the tree (an answer may come back for a deleted one).
    const inTree = (node) => pathTo(node).every((n) => n.parent.children.includes(n));

    // -----------------------------------------------------------------------------------------
    // Changes: an action starts with a clean notice and ends in changed().

    function changed() {
        storage.saveGame?.({
            tree: state.tree,
            node: state.node,
            person: state.person,
            timeMs: state.settings.timeMs,
            level: state.settings.level,
            settings: state.settings,
            inCollection:
                state.collection && state.collection.games[state.collection.index]?.tree === state.tree
                    ? state.collection.index
                    : null,
        });
        for (const listener of listeners) listener(state);
    }

    function act(action) {
        return (...args) => {
            state.notice = null;
            state.said = null;
            return action(...args);
        };
    }

    function notify(text, kind = "error") {
        state.notice = { text, kind };
    }

    function say(text, node = state.node) {
        state.said = { text, node };
    }

    // After the position on the board changed: the engine's move when it is its turn, else live
    // analysis of the new position.
    function follow() {
        if (state.mode !== "play") return;
        if (engineToMove() && !overAt()) {
            if (state.thinking !== state.node) engineMove();
            return;
        }
        if (state.live.on && state.live.node !== state.node) runAnalysis();
    }

    function update() {
        follow();
        changed();
    }

    // -----------------------------------------------------------------------------------------
    // The status line: always derived from the state.

    function status() {
        if (state.mode === "edit")
            return state.editor.said || "Set up a position, then ask for the engine's move.";
        if (state.engineState === "failed" && state.failure)
            return `The engine could not start: ${state.failure}.`;
        if (state.said && state.said.node === state.node) return state.said.text;
        const over = overAt();
        if (over) return describeEnd(over, players());
        const colour = COLOUR_WORDS[toMove()];
        if (state.preview)
            return `${name(state.preview.x, state.preview.y)} for ${colour}: tap again to play.`;
        if (state.thinking === state.node) return `The engine is thinking (${colour})…`;
        const ply = plyOf(state.node);
        if (!atLineEnd()) {
            const total = plyOf(lineEnd(state.node));
            return `Move ${ply} of ${total}, ${colour} to move: play a stone to start a variation here, or step on.`;
        }
        if (!state.person)
            return `${capital(playerName(toMove(), players()))} to move: play either colour by hand.`;
        if (toMove() === state.person)
            return ply === 0 ? `Your move: you play ${colour.toLowerCase()}.` : `Your move (${colour}).`;
        if (state.engineState === "loading") return `The engine (${colour}) is to move: loading the engine…`;
        return `The engine (${colour}) is to move.`;
    }

    // -----------------------------------------------------------------------------------------
    // Games.

    function setGame(tree, node, person) {
        stopEverything();
        state.tree = tree;
        state.node = node;
        state.person = person;
        state.mode = "play";
        state.preview = null;
        state.live.node = null;
    }

    // Stops the engine's work for the game that was on the board (the worker is replaced if it
    // is searching) and forgets what it was for.
    function stopEverything() {
        state.thinking = null;
        state.review.cancelled = true;
        state.live.session++;
        state.live.running = false;
        engine.stop();
    }

    const newGame = act(() => {
        const { settings } = state;
        const person = settings.personColour === "white" ? WHITE : BLACK;
        const engineName = `${ENGINE_NAME} (${levelName(settings.level)})`;
        const tree = makeTree(settings.width, settings.height, {
            black: person === BLACK ? PERSON_NAME : engineName,
            white: person === WHITE ? PERSON_NAME : engineName,
        });
        setGame(tree, tree.root, person);
        setCollection(null);
        update();
    });

    const rematch = act(() => {
        state.settings.personColour = state.person === WHITE ? "black" : "white";
        state.settings.width = state.tree.width;
        state.settings.height = state.tree.height;
        newGame();
    });

    const pointClicked = act((x, y) => {
        if (state.mode === "edit") return editPoint(x, y);
        const { board, over } = positionAt(state.tree, state.node);
        if (state.thinking === state.node)
            notify("The engine is thinking about its move: wait for it.", "info");
        else if (over)
            notify(`The game is over here (${describeEnd(over, players())}) Go back a move to try another.`);
        else if (cellAt(board, x, y) !== EMPTY) say(`${name(x, y)} is taken.`);
        else if (state.person && toMove() !== state.person)
            notify(
                "In this position the engine is to move: go to a position where it is your move to play on from there.",
                "info",
            );
        else if (
            state.settings.tapTwice &&
            !(state.preview && state.preview.x === x && state.preview.y === y)
        )
            state.preview = { x, y, colour: toMove() };
        else return play(x, y);
        changed();
    });

    // Plays (x, y) for the side to move at the node on the board: the line goes on, or a
    // variation starts there and the main line is kept.
    function play(x, y) {
        const from = state.node;
        const branches = from.children.length;
        state.node = addMove(from, x, y, toMove());
        from.next = state.node;
        state.preview = null;
        if (from.children.length > branches && branches > 0)
            notify(`A variation from move ${plyOf(from)}: the main line is kept.`, "info");
        update();
    }

    // Asks for the engine's move at the node on the board and plays it there. An answer that
    // comes back after the person went elsewhere still goes to the node it was asked for.
    async function engineMove() {
        const node = state.node;
        const own = engineColour();
        const position = positionOf(node);
        state.thinking = node;
        if (state.live.running) stopAnalysisRun();
        let answer;
        try {
            answer = await levelMove(position, own);
        } catch (error) {
            if (!(error instanceof EngineStopped)) throw error;
            if (state.thinking !== node) return;
            state.thinking = null;
            // A fault restarted the worker: ask again if the game still waits for this move.
            if (engine.state !== "failed" && state.node === node && engineToMove()) engineMove();
            return changed();
        }
        if (state.thinking === node) state.thinking = null;
        if (!inTree(node) || node.children.length) return changed();
        const { board } = positionAt(state.tree, node);
        if (!onBoard(board, answer.x, answer.y) || cellAt(board, answer.x, answer.y) !== EMPTY) {
            say(`The engine answered an impossible move (${answer.x},${answer.y}).`, node);
            return changed();
        }
        const child = addMove(node, answer.x, answer.y, own);
        child.search = answer.report;
        if (answer.report.score) child.score = answer.report.score.black;
        if (state.node !== node) return changed();
        node.next = child;
        state.node = child;
        if (!overAt()) say(`The engine played ${name(answer.x, answer.y)}. Your move.`, child);
        update();
    }

    // The engine's move at the level chosen: {x, y, report}. A level below full strength searches
    // to its fixed depth; full strength (or an engine without the analysis layer) is the brain's
    // move request with the time per move.
    async function levelMove(position, own) {
        const depth = levelDepth(state.settings.level);
        if (depth && engine.hasAnalysis) {
            if (engine.asking) engine.stop();
            const result = await engine.evaluate(position, own, { depth });
            if (result?.best) {
                const { best } = result;
                const report = makeReport("search", own, {
                    depth,
                    score: result.score,
                    proven: result.proven,
                    move: best,
                    played: true,
                    ending: `searched to depth ${depth}, the level's`,
                });
                return { x: best.x, y: best.y, report };
            }
        }
        const answer = await engine.move(position, own, state.settings.timeMs);
        return {
            x: answer.x,
            y: answer.y,
            report: moveSearchReport(own, answer, answer.messages, threatRules),
        };
    }

    // Takes back the person's last move of the line and what came after it.
    const undo = act(() => {
        if (!state.person)
            notify("Nobody plays against the engine here: step back, or delete from a move.", "info");
        else {
            const line = pathTo(lineEnd(state.node));
            const mine = line.findLast((n) => n.colour === state.person);
            if (!mine) notify("There is no move of yours to take back.", "info");
            else {
                if (state.thinking) stopEverything();
                state.tree.result = null;
                state.node = deleteFrom(mine);
                say("Move taken back. Your move.");
                return update();
            }
        }
        changed();
    });

    const resign = act(() => {
        const end = lineEnd(state.node);
        if (!state.person) notify("Nobody plays against the engine here: there is nobody to resign.", "info");
        else if (overAt(end)) notify("The game is already over.", "info");
        else {
            stopEverything();
            promote(end);
            state.node = end;
            state.tree.result = { winner: engineColour(), resigned: true };
            return update();
        }
        changed();
    });

    // -----------------------------------------------------------------------------------------
    // Moving through the tree. Each node remembers the child last shown after it (`next`), so
    // that Right follows the branch one came from; Up and Down choose another at a branch.

    const goTo = act((node) => {
        if (state.mode !== "play") {
            notify("Leave the position editor to step through the game.", "info");
            return changed();
        }
        for (let at = node; at.parent; at = at.parent) at.parent.next = at;
        state.node = node;
        state.preview = null;
        update();
    });

    const goToPly = (ply) => goTo(nodeAtPly(state.node, ply));

    const nextOf = (node) => (node.next && node.children.includes(node.next) ? node.next : node.children[0]);

    const STEPS = {
        Home: () => nodeAtPly(state.node, 0),
        End: () => lineEnd(state.node),
        PageUp: () => state.node.parent,
        PageDown: () => nextOf(state.node),
        ArrowLeft: () => state.node.parent,
        ArrowRight: () => nextOf(state.node),
    };

    // A key of the record: true when it was one (the page then keeps it from the browser).
    function key(name) {
        if (name === "ArrowUp" || name === "ArrowDown") return chooseVariation(name === "ArrowUp" ? -1 : 1);
        const step = STEPS[name];
        if (!step) return false;
        const target = step();
        if (target && target !== state.node) goTo(target);
        return true;
    }

    // At a branch (the position on the board has several continuations): the one Right follows,
    // one up or down the list.
    const chooseVariation = act((delta) => {
        const { children } = state.node;
        if (children.length < 2) return true;
        const at = children.indexOf(nextOf(state.node));
        state.node.next = children[(at + delta + children.length) % children.length];
        const chosen = state.node.next;
        say(
            `Right plays ${name(chosen.x, chosen.y)}: ${children.indexOf(chosen) === 0 ? "the main line" : `variation ${children.indexOf(chosen)}`} of ${children.length - 1} (Up and Down choose).`,
        );
        changed();
        return true;
    });

    const makeMainLine = act(() => {
        if (isMainLine(state.node)) notify("This move is on the main line already.", "info");
        else {
            promote(state.node);
            state.tree.result = null;
            notify("This line is now the main line.", "info");
        }
        update();
    });

    const deleteHere = act(() => {
        if (!state.node.parent) {
            notify("There is no move here to delete: go to a move first.", "info");
            return changed();
        }
        const ply = plyOf(state.node);
        const count = 1 + countMoves(state.node);
        if (isMainLine(state.node)) state.tree.result = null;
        if (state.thinking) stopEverything();
        state.node = deleteFrom(state.node);
        notify(`Deleted move ${ply}${count > 1 ? ` and the ${count - 1} after it` : ""}.`, "info");
        update();
    });

    // -----------------------------------------------------------------------------------------
    // The one report of the position on the board, and what it says on the board and the cards.

    // The reports known for a node: live analysis (kept on the node for the session), the
    // review, a hint, the engine's search for the move that led there.
    function reportsOf(node) {
        const review = node.review?.score !== undefined ? reviewReport(node) : null;
        let search = node.search ?? null;
        if (!search && node.score !== undefined && node.parent)
            search = { ...makeReport("search", BLACK, { score: node.score }), move: null };
        // Analysis found earlier is kept on the node, and shown while the analysis is on.
        const analysis = state.live.on ? (node.analysis ?? null) : null;
        return { analysis, review, hint: node.hint ?? null, search };
    }

    function reviewReport(node) {
        const best =
            node.review.best && parsePointName(node.review.best, state.tree.width, state.tree.height);
        const depth = node.review.depth ?? state.tree.reviewDepth ?? null;
        return makeReport("review", toMove(node), {
            score: node.review.score,
            proven: node.review.proven,
            depth,
            move: best || null,
            ending: `the review's search${depth ? ` to depth ${depth}` : ""}`,
        });
    }

    // The report every card and the bar draw from, for the position on the board (the editor's
    // own search in the position editor).
    function report(node = state.node) {
        if (state.mode === "edit") return state.editor.report;
        return chooseReport(reportsOf(node));
    }

    // The page score of a position for the graph: the same report's.
    const scoreOf = (node) => report(node)?.score ?? null;

    // -----------------------------------------------------------------------------------------
    // Hints: the best line of a short analysis for the side to move, marked, not played. With
    // live analysis on, its report of the position is the hint: a hint never cuts it short.

    const hint = act(async () => {
        if (state.mode !== "play") return;
        if (overAt()) {
            notify("The game is over in this position: there is no move to hint.", "info");
            return changed();
        }
        if (state.thinking) {
            notify("The engine is busy: a hint comes after its move.", "info");
            return changed();
        }
        const node = state.node;
        const own = toMove();
        if (state.live.on && state.live.node === node && node.analysis) return showHint(node, node.analysis);
        if (state.live.on) {
            say("The hint comes with the analysis' first depth…");
            state.hintWanted = node;
            return changed();
        }
        say("The engine is looking for a move…");
        changed();
        let found = null;
        try {
            found = engine.hasAnalysis ? await analysedHint(node, own) : await movedHint(node, own);
        } catch (error) {
            if (!(error instanceof EngineStopped)) throw error;
            return changed();
        }
        if (state.node !== node) return;
        if (!found?.move) {
            say("No hint: no depth of the search finished in the time.", node);
            return changed();
        }
        showHint(node, found);
    });

    function showHint(node, found) {
        state.hintWanted = null;
        node.hint = { ...found, source: "hint" };
        state.hintShown = node;
        const best = found.move;
        const line = found.lines?.[0]?.line ?? [];
        const rule = found.rule !== undefined ? `, ${ROOT_RULES[found.rule]}` : "";
        say(
            `Hint: ${name(best.x, best.y)} (marked)${found.score ? `, ${scoreText(found.score)}` : ""}${rule}` +
                (line.length ? `; the line ${line.join(" ")}.` : "."),
            node,
        );
        changed();
    }

    // Depths of analysis until the time per move is spent, the first one whatever the time.
    async function analysedHint(node, own) {
        if (engine.asking) engine.stop();
        if (!hasMove(node)) return null;
        const json = await engine.analyse(positionOf(node), own, {
            lines: state.settings.lines,
            timeMs: state.settings.timeMs,
        });
        return json?.candidates.length ? analysisReport("hint", own, json) : null;
    }

    // Whether the position has a move to search: no five on the board and a free point.
    function hasMove(node) {
        const { board, over } = positionAt(state.tree, node);
        return !(over && !over.resigned) && !isFull(board);
    }

    // Without the analysis layer: the brain's move and its root candidates.
    async function movedHint(node, own) {
        const answer = await engine.move(positionOf(node), own, state.settings.timeMs);
        engine.takeBackAnswer(answer);
        const candidates = await engine.candidates();
        const report = moveSearchReport(own, answer, answer.messages, threatRules);
        return {
            ...report,
            source: "hint",
            played: false,
            rule: candidates.rule,
            lines: candidates.moves.map((m) => ({ ...m, move: name(m.x, m.y), line: [], score: null })),
        };
    }

    // -----------------------------------------------------------------------------------------
    // Live analysis: the position on the board searched deeper and deeper until it is stopped,
    // the position changes or the result is final. Each depth's report is kept on its node for
    // the session: coming back shows it at once while the search goes on deeper.

    // The analysis button: on (running or not) turns it off; off turns it on.
    const toggleAnalysis = act(() => {
        if (!engine.hasAnalysis) {
            notify("This engine build has no analysis.", "info");
            return changed();
        }
        const { live } = state;
        live.previewed = null;
        if (live.on) {
            live.on = false;
            if (live.running) stopAnalysisRun();
            live.node = null;
            return changed();
        }
        live.on = true;
        live.node = null;
        follow();
        changed();
    });

    // Ends the search under way (the worker is replaced: a depth cannot be interrupted).
    function stopAnalysisRun() {
        state.live.session++;
        state.live.running = false;
        if (engine.asking) engine.stop();
    }

    async function runAnalysis() {
        const { live } = state;
        if (live.running) stopAnalysisRun();
        const node = state.node;
        const session = ++live.session;
        const own = toMove(node);
        live.node = node;
        live.running = true;
        live.previewed = null;
        live.words = "";
        const current = () => live.session === session && live.on && state.node === node;
        let last = node.analysis ?? null;
        let why = "";
        const limit = state.settings.depthMs;
        let started = performance.now();
        // A run that is no longer the board's ends at its next depth.
        const stale = new AbortController();
        try {
            if (!hasMove(node))
                why = overAt(node) ? "The game is over here." : "There is no move to analyse here.";
            else {
                await engine.analyse(positionOf(node), own, {
                    lines: state.settings.lines,
                    depthTimeMs: limit,
                    signal: stale.signal,
                    onDepth: (json) => {
                        if (!current()) return stale.abort(new EngineStopped("stale"));
                        const found = analysisReport("analysis", own, json);
                        found.ended = json.candidates.length > 0 && json.candidates.every((c) => c.proven);
                        // A deeper depth replaces what an earlier visit found; a shallower one waits.
                        if (!node.analysis || found.depth >= node.analysis.depth) node.analysis = found;
                        last = found;
                        if (state.hintWanted === node) showHint(node, found);
                        changed();
                        started = performance.now();
                    },
                });
                if (!current()) return;
                why = stopReason(last, limit, performance.now() - started);
            }
        } catch (error) {
            if (!(error instanceof EngineStopped)) throw error;
            if (!current()) return;
            why = "The analysis was stopped: the engine was restarted.";
        }
        if (live.session !== session) return;
        live.running = false;
        live.words = why;
        changed();
    }

    // Why live analysis stopped, in one sentence.
    function stopReason(last, limit, tookMs) {
        if (!last)
            return limit
                ? `No depth finished in the ${limit / 1000} s a depth may take.`
                : "No depth finished.";
        const at = `Stopped at depth ${last.depth}`;
        if (limit && tookMs >= limit)
            return `${at}: the next depth needs more than the ${limit / 1000} s a depth may take (Settings).`;
        if (last.score?.forced) return `${at}: the result is proven (${scoreText(last.score)}).`;
        return `${at}: the result is final, a deeper search finds nothing new.`;
    }

    // A line of the analysis shown on the board (a second click hides it).
    const previewLine = (index) => {
        state.live.previewed = state.live.previewed === index ? null : index;
        changed();
    };

    // The moves of a line in page notation, from the position on the board.
    function lineMoves(names) {
        let colour = toMove();
        const moves = [];
        for (const text of names) {
            const point = parsePointName(text, state.tree.width, state.tree.height);
            if (!point) break;
            moves.push({ ...point, colour });
            colour = otherColour(colour);
        }
        return moves;
    }

    // -----------------------------------------------------------------------------------------
    // The review of the line on the board, in one call: each position scored, each move marked
    // from its mover's score before and after it. Moves the match runner assigned are the opening
    // and are not judged.

    const reviewGame = act(async () => {
        const { review } = state;
        if (review.running) {
            review.cancelled = true;
            stopReviewRun();
            notify("Review cancelled.", "info");
            return changed();
        }
        if (!engine.hasAnalysis) {
            notify("This engine build has no analysis.", "info");
            return changed();
        }
        const tree = state.tree;
        const nodes = [tree.root, ...pathTo(lineEnd(state.node))];
        if (nodes.length < 2) {
            notify("There is no move to review yet.", "info");
            return changed();
        }
        if (state.live.running) stopAnalysisRun();
        if (engine.asking) engine.stop();
        review.running = true;
        review.cancelled = false;
        review.done = 0;
        review.total = nodes.length;
        changed();
        const intact = () => !review.cancelled && state.tree === tree;
        const assigned = assignedCount(nodes);
        try {
            await reviewLine(tree, nodes, assigned, intact);
        } catch (error) {
            if (!(error instanceof EngineStopped)) throw error;
            if (intact()) notify("The review was stopped: the engine was restarted.");
            review.cancelled = true;
        }
        review.running = false;
        if (intact()) {
            tree.reviewed = true;
            notify("Review finished: the marks are on the board, in the move list and on the graph.", "info");
        }
        storage.saveCollection?.(state.collection);
        update();
    });

    function stopReviewRun() {
        state.review.running = false;
        engine.stop();
    }

    // The moves a match runner assigned at the start of the line: those the file marks (a
    // comment "opening move"), else the number the player set.
    function assignedCount(nodes) {
        let marked = 0;
        while (marked + 1 < nodes.length && /^opening move\b/i.test(nodes[marked + 1].comment ?? ""))
            marked++;
        return Math.min(marked || state.settings.assigned, nodes.length - 1);
    }

    async function reviewLine(tree, nodes, assigned, intact) {
        const stones = [...tree.setup, ...nodes.slice(1)].map(({ x, y, colour }) => ({ x, y, colour }));
        const game = await engine.reviewGame(
            { width: tree.width, height: tree.height, stones, assigned: assigned + tree.setup.length },
            {
                onProgress: ({ done, total }) => {
                    if (!intact()) return;
                    Object.assign(state.review, { done, total });
                    changed();
                },
            },
        );
        if (!intact()) return;
        const moves = game.moves.slice(-(nodes.length - 1));
        moves.forEach((move, i) => {
            const node = nodes[i + 1];
            const parent = nodes[i];
            if (move.before !== undefined)
                parent.review = {
                    ...parent.review,
                    score: move.before,
                    best: move.best?.move ?? "",
                    depth: move.depth ?? game.depth,
                    proven: move.before_proven ?? move.proven,
                };
            if (move.after !== undefined)
                node.review = {
                    ...node.review,
                    score: -move.after,
                    proven: move.after_proven ?? move.proven,
                };
            node.review = {
                ...node.review,
                mark: i < assigned ? "" : (move.mark ?? ""),
                assigned: i < assigned,
            };
        });
        for (const node of nodes)
            if (node.review?.score !== undefined)
                node.score = fromEngine(node.review.score, toMove(node), node.review.proven)?.black;
        if (game.depth) tree.reviewDepth = game.depth;
    }

    // A summary per side of the main line's review: how many moves of each mark.
    function reviewSummary() {
        const line = pathTo(mainLineEnd(state.tree.root));
        if (!line.some((n) => n.review?.mark !== undefined)) return "";
        const sides = [BLACK, WHITE].map((colour) => {
            const counts = {};
            for (const n of line)
                if (n.colour === colour && n.review?.mark)
                    counts[n.review.mark] = (counts[n.review.mark] ?? 0) + 1;
            const words = Object.entries(counts).map(([mark, count]) => `${MARK_NAMES[mark]} ${count}`);
            return `${capital(playerName(colour, players()))}: ${words.length ? words.join(", ") : "no marked move"}.`;
        });
        const depth = state.tree.reviewDepth
            ? ` Reviewed at the default budget, depth ${REVIEW_DEPTH}: depth ${state.tree.reviewDepth} reached.`
            : "";
        return `Main line: ${sides.join(" ")}${depth}`;
    }

    // -----------------------------------------------------------------------------------------
    // Records in: a text or file, a collection's games, a shared link.

    // Shows a game from a record or a link; a studied game names its players, nobody is "you".
    function loadTree(tree, node, person) {
        setGame(tree, node, person);
        if (person) state.settings.personColour = person === WHITE ? "white" : "black";
        state.settings.width = tree.width;
        state.settings.height = tree.height;
        update();
    }

    function setCollection(collection) {
        state.collection = collection;
        storage.saveCollection?.(collection);
    }

    function describeGame(tree, i) {
        const result = positionAt(tree, mainLineEnd(tree.root)).over;
        const score = !result
            ? "unfinished"
            : result.winner === EMPTY
              ? "draw"
              : result.winner === BLACK
                ? "1-0"
                : "0-1";
        const moves = plyOf(mainLineEnd(tree.root));
        return `${i + 1}. ${tree.black || "?"} – ${tree.white || "?"}, ${score}, ${moves} moves${tree.reviewed ? ", reviewed" : ""}`;
    }

    const chooseGame = act((index) => {
        const games = state.collection?.games ?? [];
        const chosen = games[index];
        if (!chosen?.tree) return changed();
        state.collection.index = index;
        loadTree(chosen.tree, lineEnd(chosen.tree.root), null);
        storage.saveCollection?.(state.collection);
        notify(
            `Game ${index + 1} of ${games.length}: ${describeGame(chosen.tree, index).replace(/^\d+\. /, "")}.`,
            "success",
        );
        changed();
    });

    // Loads a record's text; a record that does not read leaves the game as it was. A collection
    // loads its readable games and names the others with their reason.
    const importText = act((text, source) => {
        let games;
        try {
            games = parseRecordText(text, state.tree.width, state.tree.height);
        } catch (error) {
            if (!(error instanceof RecordError)) throw error;
            notify(`${source} was not loaded: ${error.message}`);
            return changed();
        }
        const first = games.findIndex((g) => g.tree);
        const { tree } = games[first];
        setCollection(games.length > 1 ? { games, index: first, source } : null);
        loadTree(tree, lineEnd(tree.root), null);
        storage.saveCollection?.(state.collection);
        const moves = plyOf(lineEnd(tree.root));
        const unread = games
            .map((g, i) => (g.error ? `game ${i + 1} (${g.error.message.replace(/\.$/, "")})` : null))
            .filter(Boolean);
        const which =
            games.length > 1
                ? ` It holds ${games.length} games: choose one above the board; this is game ${first + 1}.`
                : "";
        const skipped = unread.length
            ? ` ${unread.length} of them could not be read and are left out: ${unread.slice(0, 3).join("; ")}${unread.length > 3 ? "; …" : ""}.`
            : "";
        notify(
            `Loaded ${source.toLowerCase()}: ${moves} moves on ${tree.width} x ${tree.height}.${which}${skipped}`,
            unread.length ? "error" : "success",
        );
        changed();
    });

    // A collection kept from an earlier visit: its games (with their reviews) and the one chosen;
    // the saved game, when it is that one, stands in for it.
    function restoreCollection(collection, restored) {
        if (!collection?.games?.length) return;
        const index = Math.min(Math.max(0, collection.index), collection.games.length - 1);
        state.collection = { ...collection, index };
        if (restored?.inCollection === index && collection.games[index].tree)
            collection.games[index].tree = restored.tree;
    }

    // A game in a link's text: opened at its move. Returns false when it does not read (then
    // its sentence is noticed).
    const openShared = act((text) => {
        try {
            const { tree, ply, person, node } = parseShareText(text);
            setCollection(null);
            loadTree(tree, node ?? nodeAtPly(tree.root, ply), person);
            notify(`Opened a shared game at move ${ply} of ${plyOf(lineEnd(tree.root))}.`, "success");
            changed();
            return true;
        } catch (error) {
            if (!(error instanceof RecordError)) throw error;
            notify(`The link's game could not be opened: ${error.message}`);
            changed();
            return false;
        }
    });

    // -----------------------------------------------------------------------------------------
    // Settings: held here, the page's controls only show them.

    const setSetting = act((key, value) => {
        const { settings } = state;
        const before = settings[key];
        settings[key] = value;
        if (key === "level" && value !== before) noteLevel(value);
        if (key === "lines" || key === "depthMs") {
            // The analysis starts again with the new setting.
            forEachNode(state.tree.root, (node) => delete node.analysis);
            if (state.live.on) {
                state.live.node = null;
                follow();
            }
        }
        changed();
    });

    // A level changed in a game against the engine under way: said, and noted in the record at
    // the position where it changed.
    function noteLevel(level) {
        if (!state.person || !state.node.parent || overAt(lineEnd(state.node))) return;
        const note = `The engine's level: ${levelName(level)} from here.`;
        state.node.comment = state.node.comment ? `${state.node.comment}\n${note}` : note;
        notify(`${note} Noted in the game record at move ${plyOf(state.node)}.`, "info");
    }

    // -----------------------------------------------------------------------------------------
    // The position editor: stones of either colour placed or removed by hand, and the engine's
    // move for the side to move shown, played only on request.

    const enterEditor = act(() => {
        stopEverything();
        state.live.on = false;
        state.mode = "edit";
        const { board } = positionAt(state.tree, state.node);
        const { editor } = state;
        editor.board = board;
        editor.stones = stonesAt(state.tree, state.node).map(({ x, y }) => ({ x, y }));
        editor.said = "";
        setSuggestion(null);
        editorToMove();
        changed();
    });

    const leaveEditor = act(() => {
        state.mode = "play";
        update();
    });

    function editorToMove() {
        let black = 0;
        let white = 0;
        for (const c of state.editor.board.cells) {
            if (c === BLACK) black++;
            if (c === WHITE) white++;
        }
        state.editor.toMove = black > white ? WHITE : BLACK;
    }

    function setSuggestion(move, candidates = [], found = null) {
        Object.assign(state.editor, { suggestion: move, candidates, report: found });
    }

    function editPoint(x, y) {
        const { editor } = state;
        if (engine.busy) {
            notify("The engine is thinking: wait for its move.", "info");
            return changed();
        }
        const value = editor.tool === "black" ? BLACK : editor.tool === "white" ? WHITE : EMPTY;
        setCell(editor.board, x, y, value);
        editor.stones = editor.stones.filter((s) => s.x !== x || s.y !== y);
        if (value !== EMPTY) editor.stones.push({ x, y });
        editor.said = "";
        setSuggestion(null);
        editorToMove();
        changed();
    }

    const clearEditor = act(() => {
        if (engine.busy) notify("The engine is thinking: wait for its move.", "info");
        else {
            state.editor.board.cells.fill(EMPTY);
            state.editor.stones = [];
            state.editor.said = "";
            setSuggestion(null);
            editorToMove();
        }
        changed();
    });

    const editorMove = act(async () => {
        const { editor } = state;
        if (engine.busy) {
            notify("The engine is thinking: wait for its move.", "info");
            return changed();
        }
        const own = editor.toMove;
        const board = editor.board;
        const say = (text) => {
            editor.said = text;
            changed();
        };
        if (editor.stones.some(({ x, y }) => winningLine(board, x, y)))
            return say("This position already has five in a row.");
        if (isFull(board)) return say("The board is full.");
        say("The engine is thinking…");
        const stones = editor.stones.map(({ x, y }) => ({ x, y, colour: cellAt(board, x, y) }));
        let answer;
        let candidates;
        try {
            answer = await engine.move(
                { width: board.width, height: board.height, stones },
                own,
                state.settings.timeMs,
            );
            engine.takeBackAnswer(answer);
            candidates = await engine.candidates();
        } catch (error) {
            if (!(error instanceof EngineStopped)) throw error;
            return;
        }
        if (state.mode !== "edit" || editor.board !== board) return;
        const found = { ...moveSearchReport(own, answer, answer.messages, threatRules), played: false };
        setSuggestion({ x: answer.x, y: answer.y, colour: own }, candidates.moves, found);
        const at = (m) => pointName(m.x, m.y, board.height);
        say(
            `The engine would play ${at(answer)} for ${COLOUR_WORDS[own].toLowerCase()}; ` +
                `${ROOT_RULES[candidates.rule]}: ${candidates.moves.map(at).join(" ")}.`,
        );
    });

    const playSuggestion = act(() => {
        const { editor } = state;
        const move = editor.suggestion;
        if (!move) return;
        setCell(editor.board, move.x, move.y, move.colour);
        editor.stones.push({ x: move.x, y: move.y });
        setSuggestion(null);
        editor.toMove = otherColour(move.colour);
        editor.said = `Played ${pointName(move.x, move.y, editor.board.height)}.`;
        changed();
    });

    const setEditor = (key, value) => {
        state.editor[key] = value;
        changed();
    };

    // -----------------------------------------------------------------------------------------
    // The engine's life, as engine.js reports it.

    function engineState(engineStateName) {
        state.engineState = engineStateName;
        for (const listener of listeners) listener(state);
    }

    // `rules`: the threat rules' scores as this engine gives them (the package's threatRules()),
    // which score the moves it plays by those rules.
    function engineReady(module, rules = null) {
        state.engineModule = module;
        threatRules = rules;
        update();
    }

    function engineFault(reason) {
        if (engine.state === "failed") state.failure = reason;
        else notify(`Restarted the engine: ${reason}. The game is kept.`, "error");
        // Whatever waited on the old worker starts again on the new one.
        state.live.node = null;
        changed();
    }

    function start(restored) {
        if (restored?.tree) loadTree(restored.tree, restored.node, restored.person);
        else newGame();
    }

    return {
        state,
        subscribe: (listener) => listeners.push(listener),
        // reading
        status,
        report,
        reportsOf,
        scoreOf,
        toMove,
        overAt,
        players,
        lineMoves,
        reviewSummary,
        describeGame,
        engineToMove,
        keyOf,
        engineHasAnalysis: () => engine.hasAnalysis,
        // actions
        start,
        newGame,
        rematch,
        pointClicked,
        undo,
        resign,
        goTo,
        goToPly,
        key,
        chooseVariation,
        makeMainLine,
        deleteHere,
        hint,
        toggleAnalysis,
        previewLine,
        reviewGame,
        importText,
        chooseGame,
        restoreCollection,
        openShared,
        setSetting,
        notify: act((text, kind) => {
            notify(text, kind);
            changed();
        }),
        say: (text) => {
            say(text);
            changed();
        },
        enterEditor,
        leaveEditor,
        clearEditor,
        editorMove,
        playSuggestion,
        setEditor,
        engineState,
        engineReady,
        engineFault,
    };
}
