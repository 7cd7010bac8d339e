// The rules a page needs beside the engine: cells, five or more in a row, a full board.

export const EMPTY = 0;
export const BLACK = 1;
export const WHITE = 2;

// The four line directions: across, down, and the two diagonals.
const DIRECTIONS = [
    [1, 0],
    [0, 1],
    [1, 1],
    [1, -1],
];

// A board of width x height cells, addressed (x, y) with 0-based protocol coordinates.
export function makeBoard(width, height) {
    return { width, height, cells: new Uint8Array(width * height) };
}

export function onBoard(board, x, y) {
    return x >= 0 && x < board.width && y >= 0 && y < board.height;
}

export function cellAt(board, x, y) {
    return board.cells[y * board.width + x];
}

export function setCell(board, x, y, colour) {
    board.cells[y * board.width + x] = colour;
}

// The whole run of (x, y)'s colour through (x, y) in the first direction that holds five or
// more, as a list of [x, y]; null when no such run passes through it.
export function winningLine(board, x, y) {
    const colour = cellAt(board, x, y);
    if (colour === EMPTY) return null;
    for (const [dx, dy] of DIRECTIONS) {
        const line = [[x, y]];
        for (const sign of [-1, 1]) {
            let cx = x + sign * dx;
            let cy = y + sign * dy;
            while (onBoard(board, cx, cy) && cellAt(board, cx, cy) === colour) {
                if (sign < 0) line.unshift([cx, cy]);
                else line.push([cx, cy]);
                cx += sign * dx;
                cy += sign * dy;
            }
        }
        if (line.length >= 5) return line;
    }
    return null;
}

export function isFull(board) {
    return board.cells.every((c) => c !== EMPTY);
}

// Point names as gomoku books write them: columns a, b, ... from the left, rows numbered from
// the bottom (a1 bottom left, h8 the centre of 15 x 15). No letter is skipped, so a letter maps
// straight to x; the engine's y runs from the top.
export function pointName(x, y, height) {
    return String.fromCharCode(97 + x) + String(height - y);
}

export function columnName(x) {
    return String.fromCharCode(97 + x);
}

// The point a name stands for on a width x height board, or null.
export function parsePointName(name, width, height) {
    const match = /^([a-t])(\d{1,2})$/i.exec(name.trim());
    if (!match) return null;
    const x = match[1].toLowerCase().charCodeAt(0) - 97;
    const y = height - Number(match[2]);
    return x < width && y >= 0 && y < height ? { x, y } : null;
}
