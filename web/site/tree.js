// The game as a move tree: the main line and its variations, the line on the board, and the
// checks that every stone of every line is a legal one. Pure: no page, no worker.
//   tree = {width, height, setup: [{x, y, colour}], black, white, result, root}
//   node = {x, y, colour, parent, children: [node], score?, review?}
// The root is a node without a stone (the position after the set-up stones). children[0] is
// the main continuation; a node's other children are variations. `result` is the recorded end
// of the main line when no five decides it ({winner, resigned}, winner EMPTY for a draw), or
// null.
import { BLACK, WHITE, EMPTY, makeBoard, onBoard, cellAt, setCell, winningLine } from "./board.js";

export const MIN_SIZE = 5;
export const MAX_SIZE = 20;

export class RecordError extends Error {}

export function otherColour(colour) {
    return colour === BLACK ? WHITE : BLACK;
}

export function makeTree(width, height, { setup = [], black = "", white = "", result = null } = {}) {
    return { width, height, setup, black, white, result, root: { parent: null, children: [] } };
}

// The node for (x, y) after `node`: the existing child if that move was already played there
// (the line is followed, not copied), else a new last child (a new variation, or the main
// continuation of a node without one).
export function addMove(node, x, y, colour) {
    const known = node.children.find((c) => c.x === x && c.y === y);
    if (known) return known;
    const child = { x, y, colour, parent: node, children: [] };
    node.children.push(child);
    return child;
}

// The moves from the first to `node`, in order.
export function pathTo(node) {
    const path = [];
    for (let at = node; at.parent; at = at.parent) path.push(at);
    return path.reverse();
}

export function plyOf(node) {
    let ply = 0;
    for (let at = node; at.parent; at = at.parent) ply++;
    return ply;
}

// The end of the line through `node`, the line on the board: from each node the continuation
// last shown after it (`next`, kept for the session), else its main continuation.
export function lineEnd(node) {
    let at = node;
    while (at.children.length) at = at.next && at.children.includes(at.next) ? at.next : at.children[0];
    return at;
}

// The end of the main continuation after `node`.
export function mainLineEnd(node) {
    let at = node;
    while (at.children.length) at = at.children[0];
    return at;
}

// The node `ply` moves into the line through `node` (0: the root), clamped to the line.
export function nodeAtPly(node, ply) {
    const line = pathTo(lineEnd(node));
    const target = Math.max(0, Math.min(line.length, ply));
    if (target === 0) {
        let root = node;
        while (root.parent) root = root.parent;
        return root;
    }
    return line[target - 1];
}

export function isMainLine(node) {
    for (let at = node; at.parent; at = at.parent) if (at.parent.children[0] !== at) return false;
    return true;
}

// Makes the line through `node` the main line: at every branch on the way it becomes the
// first child, the former main continuation its first variation.
export function promote(node) {
    for (let at = node; at.parent; at = at.parent) {
        const siblings = at.parent.children;
        siblings.splice(siblings.indexOf(at), 1);
        siblings.unshift(at);
    }
}

// Deletes `node` and every move after it; returns its parent, the position left on the board.
export function deleteFrom(node) {
    const parent = node.parent;
    parent.children.splice(parent.children.indexOf(node), 1);
    return parent;
}

// The line through `node` to its end as a flat record (the share link and the engine's view):
// {width, height, setup, moves: [{x, y, colour}], black, white, result}.
export function lineRecord(tree, node) {
    const moves = pathTo(lineEnd(node)).map(({ x, y, colour }) => ({ x, y, colour }));
    const result = isMainLine(node) ? tree.result : null;
    return { ...tree, root: undefined, moves, result };
}

// A tree holding one line: a record's moves as its main line.
export function treeFromRecord(record) {
    const tree = makeTree(record.width, record.height, record);
    let at = tree.root;
    for (const { x, y, colour } of record.moves) at = addMove(at, x, y, colour);
    return tree;
}

// The colour to move at `node`.
export function colourToMove(tree, node) {
    if (node.parent) return otherColour(node.colour);
    const black = tree.setup.filter((s) => s.colour === BLACK).length;
    return black > tree.setup.length - black ? WHITE : BLACK;
}

// The position at `node`: {board, over}, over being {line, winner, resigned} when the game has
// ended there (a five, a full board, or the recorded result at the end of the main line).
export function positionAt(tree, node) {
    const board = makeBoard(tree.width, tree.height);
    for (const { x, y, colour } of tree.setup) setCell(board, x, y, colour);
    for (const { x, y, colour } of pathTo(node)) setCell(board, x, y, colour);
    let over = null;
    if (node.parent) {
        const line = winningLine(board, node.x, node.y);
        if (line) over = { line, winner: node.colour, resigned: false };
        else if (board.cells.every((c) => c !== EMPTY)) over = { line: [], winner: EMPTY, resigned: false };
    }
    if (!over && tree.result && !node.children.length && isMainLine(node))
        over = { line: [], ...tree.result };
    return { board, over };
}

// The stones on the board at `node`, in the order they were placed: set-up stones first.
export function stonesAt(tree, node) {
    return [...tree.setup, ...pathTo(node).map(({ x, y, colour }) => ({ x, y, colour }))];
}

export function countMoves(node) {
    let count = 0;
    for (const child of node.children) count += 1 + countMoves(child);
    return count;
}

// Checks every stone of the tree: a size in range, set-up stones on distinct points of the
// board, every move of every line on an empty point and none after a five. `name(ply, node)`
// names a move in the sentences. Returns the tree.
export function checkTree(tree, name) {
    const { width, height } = tree;
    if (
        !Number.isInteger(width) ||
        !Number.isInteger(height) ||
        Math.min(width, height) < MIN_SIZE ||
        Math.max(width, height) > MAX_SIZE
    )
        throw new RecordError(
            `The board is ${width} x ${height}: sizes run from ${MIN_SIZE} to ${MAX_SIZE}.`,
        );
    const board = makeBoard(width, height);
    for (const stone of tree.setup) {
        if (!onBoard(board, stone.x, stone.y))
            throw new RecordError(`A set-up stone lies off the ${width} x ${height} board.`);
        if (cellAt(board, stone.x, stone.y) !== EMPTY)
            throw new RecordError("Two set-up stones share a point.");
        setCell(board, stone.x, stone.y, stone.colour);
    }
    // Depth first with an explicit stack: a line may be as long as the board has points.
    const stack = tree.root.children.map((node) => ({ node, ply: 1 })).reverse();
    const placed = [];
    while (stack.length) {
        const { node, ply } = stack.pop();
        while (placed.length >= ply) {
            const undo = placed.pop();
            setCell(board, undo.x, undo.y, EMPTY);
        }
        if (!onBoard(board, node.x, node.y))
            throw new RecordError(`${name(ply, node)} is off the ${width} x ${height} board.`);
        if (cellAt(board, node.x, node.y) !== EMPTY)
            throw new RecordError(`${name(ply, node)} is on a point already taken.`);
        const previous = placed[placed.length - 1];
        if (previous && winningLine(board, previous.x, previous.y))
            throw new RecordError(`${name(ply, node)} comes after five in a row (move ${ply - 1}).`);
        setCell(board, node.x, node.y, node.colour);
        placed.push(node);
        for (let i = node.children.length - 1; i >= 0; i--)
            stack.push({ node: node.children[i], ply: ply + 1 });
    }
    return tree;
}
