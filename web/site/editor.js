// The position editor: stones of either colour placed or removed by hand, and the engine's move
// for the side to move shown, to be played only on request. The flow (app.js) hands it its
// context and draws the editor's board from `editor`.
import { BLACK, WHITE, EMPTY, makeBoard, cellAt, setCell, winningLine, isFull, pointName } from "./board.js";
import { EngineStopped } from "./engine.js";
import { readReport, ROOT_RULES } from "./reports.js";
import { positionAt, stonesAt } from "./tree.js";
import { COLOUR_NAMES } from "./view.js";

// The editor's position, the engine's move there with its candidates, and that search.
export const editor = {
    board: makeBoard(15, 15),
    stones: [],
    suggestion: null,
    candidates: [],
    search: null,
};

// The flow's context: {engine, game, render, notify, setStatus, continueGame, timePerMove, $}.
let ctx = null;

export function useEditor(context) {
    ctx = context;
}

export function showEditor(on) {
    ctx.$("editor-panel").hidden = !on;
    ctx.$("edit-position").disabled = on;
}

export function enterEditor() {
    ctx.engine.stop();
    ctx.game.mode = "edit";
    const { board } = positionAt(ctx.game.tree, ctx.game.node);
    editor.board = board;
    editor.stones = stonesAt(ctx.game.tree, ctx.game.node).map(({ x, y }) => ({ x, y }));
    setSuggestion(null);
    showEditor(true);
    updateToMove();
    ctx.render();
    ctx.setStatus("Set up a position, then ask for the engine's move.");
}

export function leaveEditor() {
    ctx.game.mode = "play";
    showEditor(false);
    ctx.render();
    ctx.continueGame();
}

export function updateToMove() {
    let black = 0;
    let white = 0;
    for (const c of editor.board.cells) {
        if (c === BLACK) black++;
        if (c === WHITE) white++;
    }
    ctx.$("to-move").value = black > white ? "white" : "black";
}

export function editPoint(x, y) {
    if (ctx.engine.busy) return ctx.notify("The engine is thinking: wait for its move.", "info");
    const tool = document.querySelector("input[name=tool]:checked").value;
    const value = tool === "black" ? BLACK : tool === "white" ? WHITE : EMPTY;
    setCell(editor.board, x, y, value);
    editor.stones = editor.stones.filter((s) => s.x !== x || s.y !== y);
    if (value !== EMPTY) editor.stones.push({ x, y });
    setSuggestion(null);
    updateToMove();
    ctx.render();
}

export function clearEditorBoard() {
    if (ctx.engine.busy) return ctx.notify("The engine is thinking: wait for its move.", "info");
    editor.board.cells.fill(EMPTY);
    editor.stones = [];
    setSuggestion(null);
    updateToMove();
    ctx.render();
}

export function setSuggestion(move, candidates = [], search = null) {
    editor.suggestion = move;
    editor.candidates = candidates;
    editor.search = search;
    ctx.$("play-suggestion").disabled = !move;
}

export async function editorMove() {
    if (ctx.engine.busy) return ctx.notify("The engine is thinking: wait for its move.", "info");
    const own = ctx.$("to-move").value === "white" ? WHITE : BLACK;
    const board = editor.board;
    for (const { x, y } of editor.stones) {
        if (winningLine(board, x, y)) return ctx.setStatus("This position already has five in a row.");
    }
    if (isFull(board)) return ctx.setStatus("The board is full.");
    ctx.setStatus("The engine is thinking…");
    const stones = editor.stones.map(({ x, y }) => ({ x, y, colour: cellAt(board, x, y) }));
    let found;
    try {
        const answer = await ctx.engine.move(
            { width: board.width, height: board.height, stones },
            own,
            ctx.timePerMove(),
        );
        ctx.engine.takeBackAnswer(answer);
        const candidates = await ctx.engine.candidates();
        found = { ...answer, candidates: candidates.moves, rule: candidates.rule };
    } catch (error) {
        if (!(error instanceof EngineStopped)) throw error;
        return;
    }
    if (ctx.game.mode !== "edit" || editor.board !== board) return;
    const search = { ...readReport(found.messages), move: found, colour: own, height: board.height };
    setSuggestion({ x: found.x, y: found.y, colour: own }, found.candidates, search);
    ctx.render();
    ctx.setStatus(
        `The engine would play ${pointName(found.x, found.y, board.height)} for ${COLOUR_NAMES[own]}; ` +
            `${ROOT_RULES[found.rule]}: ${found.candidates.map((c) => pointName(c.x, c.y, board.height)).join(" ")}.`,
    );
}

export function playSuggestion() {
    const move = editor.suggestion;
    if (!move) return;
    setCell(editor.board, move.x, move.y, move.colour);
    editor.stones.push({ x: move.x, y: move.y });
    setSuggestion(null);
    ctx.$("to-move").value = move.colour === BLACK ? "white" : "black";
    ctx.render();
    ctx.setStatus(`Played ${pointName(move.x, move.y, editor.board.height)}.`);
}
