// The page's own rule: five or more in a row through the last stone, on any board shape; and
// point names as players write them.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
    BLACK,
    WHITE,
    makeBoard,
    setCell,
    winningLine,
    isFull,
    pointName,
    parsePointName,
} from "../site/board.js";

// Each case: board size, stones [x, y, colour], the stone just played, the expected line.
const CASES = [
    [
        "five across at the left edge",
        [9, 6],
        [
            [0, 2],
            [1, 2],
            [2, 2],
            [3, 2],
            [4, 2],
        ],
        [2, 2],
        5,
    ],
    [
        "five down to the bottom edge",
        [5, 12],
        [
            [4, 7],
            [4, 8],
            [4, 9],
            [4, 10],
            [4, 11],
        ],
        [4, 9],
        5,
    ],
    [
        "five on the rising diagonal",
        [15, 15],
        [
            [3, 11],
            [4, 10],
            [5, 9],
            [6, 8],
            [7, 7],
        ],
        [3, 11],
        5,
    ],
    [
        "six on the falling diagonal",
        [20, 20],
        [
            [0, 0],
            [1, 1],
            [2, 2],
            [3, 3],
            [4, 4],
            [5, 5],
        ],
        [5, 5],
        6,
    ],
    [
        "four is not enough",
        [15, 15],
        [
            [1, 1],
            [2, 1],
            [3, 1],
            [4, 1],
        ],
        [4, 1],
        0,
    ],
    [
        "a gap breaks the line",
        [15, 15],
        [
            [1, 1],
            [2, 1],
            [4, 1],
            [5, 1],
            [6, 1],
        ],
        [4, 1],
        0,
    ],
    [
        "no wrap from one row to the next",
        [5, 5],
        [
            [3, 0],
            [4, 0],
            [0, 1],
            [1, 1],
            [2, 1],
        ],
        [4, 0],
        0,
    ],
];

for (const [name, [width, height], stones, [x, y], length] of CASES) {
    test(name, () => {
        const board = makeBoard(width, height);
        for (const [sx, sy] of stones) setCell(board, sx, sy, BLACK);
        const line = winningLine(board, x, y);
        if (length === 0) return assert.equal(line, null);
        assert.equal(line.length, length);
        assert.deepEqual(
            new Set(line.map(([lx, ly]) => `${lx},${ly}`)),
            new Set(stones.map(([sx, sy]) => `${sx},${sy}`)),
        );
    });
}

test("a stone of the other colour ends the line; a full board is full", () => {
    const board = makeBoard(5, 5);
    for (let x = 0; x < 5; x++) setCell(board, x, 0, x === 2 ? WHITE : BLACK);
    assert.equal(winningLine(board, 0, 0), null);
    assert.equal(isFull(board), false);
    board.cells.fill(WHITE);
    assert.equal(isFull(board), true);
});

test("point names: columns from the left, rows from the bottom, both ways", () => {
    // Each case: board size, engine coordinates, name.
    const CASES = [
        [[15, 15], [7, 7], "h8"],
        [[15, 15], [0, 14], "a1"],
        [[15, 15], [0, 0], "a15"],
        [[9, 12], [8, 0], "i12"],
        [[20, 20], [19, 19], "t1"],
    ];
    for (const [[width, height], [x, y], name] of CASES) {
        assert.equal(pointName(x, y, height), name);
        assert.deepEqual(parsePointName(name.toUpperCase(), width, height), { x, y });
    }
    for (const name of ["p8", "a16", "a0", "h", "8h", "h8x"])
        assert.equal(parsePointName(name, 15, 15), null, name);
});
