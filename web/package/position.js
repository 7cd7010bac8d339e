// Positions as the API takes them, read into the engine's form: the board's size and its stones as
// [x, y, c] with c 1 for the side to move, 2 for the other side (3 a mark of neither side, which
// the benchmark's text allows). Every fault is an Error that names it.

export const MIN_SIZE = 5;
export const MAX_SIZE = 20;

/** The point's name as gomoku books write it: column letter from "a", row number from the bottom. */
export function pointName(x, y, height) {
    return String.fromCharCode(97 + x) + (height - y);
}

function fail(message) {
    throw new Error(`ombrix: ${message}`);
}

function checkSize(width, height) {
    const ok = (n) => Number.isInteger(n) && n >= MIN_SIZE && n <= MAX_SIZE;
    if (!ok(width) || !ok(height))
        fail(
            `the board must be ${MIN_SIZE} to ${MAX_SIZE} points each way, not ${String(width)} x ${String(height)}`,
        );
}

// Stones placed one by one: each on the board and on a free point.
function placeStones(width, height, stones, describe) {
    const taken = new Map();
    stones.forEach(([x, y], i) => {
        if (!Number.isInteger(x) || !Number.isInteger(y))
            fail(`${describe(i)} has coordinates that are not integers: ${JSON.stringify([x, y])}`);
        if (x < 0 || x >= width || y < 0 || y >= height)
            fail(`${describe(i)} (${x},${y}) is off the ${width} x ${height} board`);
        const key = y * width + x;
        if (taken.has(key))
            fail(`${describe(i)} (${x},${y}) is on a point already taken by ${describe(taken.get(key))}`);
        taken.set(key, i);
    });
}

function fromText(text) {
    const words = text.trim().split(/\s+/);
    const [width, height] = words.slice(0, 2).map((w) => (/^\d+$/.test(w) ? Number(w) : NaN));
    if (words.length < 2 || Number.isNaN(width) || Number.isNaN(height))
        fail(`a position text starts with the board's width and height ("15 15 7,7,1 ..."), not "${text}"`);
    checkSize(width, height);
    const stones = words.slice(2).map((word, i) => {
        const stone = /^(-?\d+),(-?\d+),(-?\d+)$/.exec(word);
        if (!stone) fail(`stone ${i + 1} "${word}" is not x,y,c`);
        const [x, y, c] = stone.slice(1).map(Number);
        if (c < 1 || c > 3) fail(`stone ${i + 1} "${word}" has c = ${c}: 1 is the side to move, 2 the other`);
        return [x, y, c];
    });
    placeStones(width, height, stones, (i) => `stone ${i + 1}`);
    return { width, height, stones };
}

function fromMoves({ width, height, moves }) {
    checkSize(width, height);
    if (!Array.isArray(moves)) fail("a position's moves must be an array of [x, y] pairs");
    const points = moves.map((move, i) => {
        if (Array.isArray(move) && move.length === 2) return move;
        if (move && typeof move === "object" && "x" in move && "y" in move) return [move.x, move.y];
        return fail(`move ${i + 1} ${JSON.stringify(move)} is not [x, y]`);
    });
    placeStones(width, height, points, (i) => `move ${i + 1}`);
    // Black moves first and the sides alternate: the side to move owns every other stone from the
    // last one back.
    const toMove = moves.length % 2;
    return { width, height, stones: points.map(([x, y], i) => [x, y, i % 2 === toMove ? 1 : 2]) };
}

// The first row of five or more of one side's stones, as [[x, y], ...], or null.
function fiveInARow({ width, height, stones }) {
    const at = new Map(stones.map(([x, y, c]) => [y * width + x, c]));
    for (const [x, y, c] of stones) {
        if (c === 3) continue;
        for (const [dx, dy] of [
            [1, 0],
            [0, 1],
            [1, 1],
            [1, -1],
        ]) {
            const row = [];
            for (let n = 0; ; n++) {
                const px = x + n * dx;
                const py = y + n * dy;
                if (px < 0 || px >= width || py < 0 || py >= height || at.get(py * width + px) !== c) break;
                row.push([px, py]);
            }
            if (row.length >= 5) return row;
        }
    }
    return null;
}

/**
 * Reads a position: `{ width, height, moves: [[x, y], ...] }` (Black first, the sides
 * alternating) or the benchmark's text, `"15 15 7,7,1 8,8,2"` (c: 1 the side to move, 2 the other
 * side). Returns `{ width, height, stones: [[x, y, c], ...] }`; throws an Error naming the fault.
 */
export function parsePosition(position) {
    if (typeof position === "string") return fromText(position);
    if (position && typeof position === "object") return fromMoves(position);
    return fail(`a position is { width, height, moves } or the benchmark's text, not ${String(position)}`);
}

/**
 * As parsePosition, for a position that has a move to search: one with five in a row already, or
 * with no free point, is an Error too.
 */
export function parsePlayablePosition(position) {
    const parsed = parsePosition(position);
    const five = fiveInARow(parsed);
    if (five) {
        const name = (p) => pointName(p[0], p[1], parsed.height);
        fail(`the game is over: five in a row from ${name(five[0])} to ${name(five.at(-1))}`);
    }
    if (parsed.stones.length === parsed.width * parsed.height) fail("the board is full: there is no move");
    return parsed;
}
