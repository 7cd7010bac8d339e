// Game records: SGF and move strings read and written, share links, saved games; every
// malformed input refused with a sentence that says what and where.
import { test } from "node:test";
import assert from "node:assert/strict";
import { BLACK, WHITE, EMPTY } from "../site/board.js";
import { SCORE_DECISIVE, SCORE_WIN } from "../site/scores.js";
import {
    parseRecordText,
    toSgf,
    toShareText,
    toTreeShareText,
    parseShareText,
    toSavedGame,
    readSavedGame,
    RecordError,
} from "../site/record.js";
import {
    lineEnd,
    lineRecord,
    pathTo,
    positionAt,
    colourToMove,
    treeFromRecord,
    addMove,
    plyOf,
} from "../site/tree.js";

// The main line's moves as [x, y, colour].
const points = (tree) => pathTo(lineEnd(tree.root)).map((m) => [m.x, m.y, m.colour]);
const first = (text, width = 15, height = 15) => parseRecordText(text, width, height)[0].tree;

test("SGF as other programs write it: collection, comments with times, unknown properties, set-up stones, variations", () => {
    const text = `(;GM[4]FF[4]CA[UTF-8]AP[SomeGUI:2.1]SZ[15]PB[Alice]PW[Bob]RE[W+R]
        C[Game 1 \\] still a comment]BL[300]AB[aa]AW[oo]
        ;B[hh]C[12.3s];W[ii]BL[290]XX[unknown]
        (;B[jj];W[gg])(;B[kk]))
      (;GM[4]SZ[20];B[aa])(;GM[4]SZ[15];B[hh])`;
    const games = parseRecordText(text, 15, 15);
    assert.equal(games.length, 3);
    assert.deepEqual(
        games.map((g) => [g.tree.width, g.tree.height, plyOf(lineEnd(g.tree.root))]),
        [
            [15, 15, 4],
            [20, 20, 1],
            [15, 15, 1],
        ],
    );
    const record = games[0].tree;
    assert.deepEqual([record.width, record.height, record.black, record.white], [15, 15, "Alice", "Bob"]);
    assert.deepEqual(record.setup, [
        { x: 0, y: 0, colour: BLACK },
        { x: 14, y: 14, colour: WHITE },
    ]);
    // The main line follows the first variation; the second hangs off move 2.
    assert.deepEqual(
        pathTo(lineEnd(record.root))
            .at(1)
            .children.map((c) => [c.x, c.y]),
        [
            [9, 9],
            [10, 10],
        ],
    );
    assert.deepEqual(points(record), [
        [7, 7, BLACK],
        [8, 8, WHITE],
        [9, 9, BLACK],
        [6, 6, WHITE],
    ]);
    assert.deepEqual(record.result, { winner: WHITE, resigned: true });
});

test("SGF out and back in: rectangular boards, set-up stones, results, escapes", () => {
    const record = {
        width: 9,
        height: 12,
        setup: [{ x: 2, y: 3, colour: WHITE }],
        moves: [
            { x: 0, y: 11, colour: BLACK },
            { x: 8, y: 0, colour: WHITE },
        ],
        black: "A [b] \\ c",
        white: "Ombrix",
        result: { winner: BLACK, resigned: true },
    };
    const text = toSgf(treeFromRecord(record));
    assert.match(text, /^\(;FF\[4\]GM\[4\]/);
    assert.match(text, /SZ\[9:12\]/);
    assert.match(text, /;B\[al\];W\[ia\]/);
    assert.match(text, /RE\[B\+R\]/);
    const back = first(text);
    assert.deepEqual(lineRecord(back, back.root), { ...record, root: undefined });
});

test("a five on the board decides the result; SGF says who won", () => {
    const tree = first("h8 a1 i8 a2 j8 a3 k8 a4 l8");
    const end = lineEnd(tree.root);
    assert.deepEqual(positionAt(tree, end).over, {
        line: positionAt(tree, end).over.line,
        winner: BLACK,
        resigned: false,
    });
    assert.match(toSgf(tree), /RE\[B\+\]/);
    assert.equal(positionAt(tree, end).over.line.length, 5);
    assert.equal(positionAt(tree, end.parent).over, null);
});

test("move strings in the page's notation, spaced or run together", () => {
    for (const text of ["h8 i9 j10", "h8i9j10", " H8, i9;J10\n"]) {
        assert.deepEqual(
            points(first(text)),
            [
                [7, 7, BLACK],
                [8, 6, WHITE],
                [9, 5, BLACK],
            ],
            text,
        );
    }
    // Rows count from the bottom of the board in use.
    assert.deepEqual(points(first("a1 t20", 20, 20)), [
        [0, 19, BLACK],
        [19, 0, WHITE],
    ]);
});

// Each malformed input: the text, and what the sentence must name.
const BAD = [
    ["unclosed value", "(;GM[4]SZ[15];B[hh];W[ii", /value opened at line 1, column 22 is never closed/],
    ["unclosed game", "(;GM[4]SZ[15];B[hh]", /never closed: "\)" is missing/],
    ["property without value", "(;GM[4]SZ;B[hh])", /property SZ at line 1, column 8 has no value/],
    ["game of another kind", "(;GM[1]SZ[19];B[dd])", /GM\[1\].*GM\[4\]/],
    ["board too large", "(;GM[4]SZ[25];B[aa])", /25 x 25: sizes run from 5 to 20/],
    ["board too small", "(;GM[4]SZ[3:9])", /3 x 9: sizes run from 5 to 20/],
    ["move off the board", "(;GM[4]SZ[15];B[hh];W[pp])", /Move 2 \(W\[pp\]\) is off the 15 x 15 board/],
    [
        "move on a taken point",
        "(;GM[4]SZ[15];B[hh];W[ii];B[hh])",
        /Move 3 \(B\[hh\]\) is on a point already taken/,
    ],
    ["a pass", "(;GM[4]SZ[15];B[hh];W[])", /Move 2 .* is a pass/],
    [
        "move after five",
        "(;GM[4]SZ[15];B[aa];W[ao];B[ba];W[bo];B[ca];W[co];B[da];W[do];B[ea];W[eo];B[hh])",
        /Move 10 .* after five in a row/,
    ],
    ["move string off the board", "h8 p9", /Move 2 \(p9\) is off the 15 x 15 board/],
    ["move string on a taken point", "h8 h8", /Move 2 \(h8\) is on a point already taken/],
    ["words", "hello world", /"hello" is not a list of points/],
    ["binary junk", "\x00\x01PNG\x1a\x02", /binary data/],
    ["several megabytes", "(" + ";".repeat(3 * 1048576), /3\.0 MB: a game record is at most 1 MB/],
    ["nothing", "  \n", /empty/],
    ["neither SGF nor moves", '{ "moves": [] }', /not a game record/],
    ["variations nested too deep", "(;".repeat(200000), /too deeply|never closed/],
    [
        "taken point in a variation",
        "(;GM[4]SZ[15];B[hh](;W[ii])(;W[hh]))",
        /Move 2 \(W\[hh\]\) is on a point already taken/,
    ],
    [
        "every game of a collection unreadable",
        "(;GM[1];B[aa])(;GM[4]SZ[30])",
        /None of the 2 games reads; the first: .*GM\[1\]/,
    ],
];

test("malformed records are refused with what is wrong and where", () => {
    for (const [name, text, message] of BAD) {
        assert.throws(
            () => parseRecordText(text, 15, 15),
            (error) => error instanceof RecordError && message.test(error.message),
            name,
        );
    }
});

test("a collection keeps its readable games and says why the others do not read", () => {
    const games = parseRecordText(
        "(;GM[4]SZ[9];B[ee])(;GM[4]SZ[15];B[hh];W[hh])(;GM[4]PB[Ann];B[aa])",
        15,
        15,
    );
    assert.deepEqual(
        games.map((g) => [g.tree?.black ?? null, g.error?.message ?? null]),
        [
            ["", null],
            [null, "Move 2 (W[hh]) is on a point already taken."],
            ["Ann", null],
        ],
    );
    // A file cut short, or junk after a game: the games before it are kept, the rest named.
    for (const [text, message] of [
        ["(;GM[4];B[hh])(;GM[4];B[ii])(;GM[4];B[jj];W[", /value opened at line 1, column 44 is never closed/],
        ["(;GM[4];B[hh]) junk", /Unexpected "j" at line 1, column 16/],
    ]) {
        const read = parseRecordText(text, 15, 15);
        assert.ok(
            read.slice(0, -1).every((g) => g.tree),
            text,
        );
        assert.match(read.at(-1).error.message, message);
    }
});

test("comments survive import and export: the match runner's opening moves, a player's notes", () => {
    const text =
        "(;GM[4]SZ[15]C[Round 3];B[hh]C[opening move];W[ii]C[opening move];B[jj]C[strong \\] reply])";
    const tree = first(text);
    const line = [tree.root, tree.root.children[0], tree.root.children[0].children[0]];
    line.push(line[2].children[0]);
    assert.deepEqual(
        line.map((n) => n.comment),
        ["Round 3", "opening move", "opening move", "strong ] reply"],
    );
    const again = first(toSgf(tree));
    assert.equal(again.root.children[0].comment, "opening move");
    assert.equal(again.root.children[0].children[0].children[0].comment, line[3].comment);
    assert.equal(again.root.comment, "Round 3");
});

test("share links: the line and the move shown, the person or the players, bad links refused", () => {
    const tree = first("(;GM[4]SZ[9:12]AB[bb]AW[cc];W[dd];B[ee];W[ff])");
    const text = toShareText(lineRecord(tree, tree.root), { ply: 2, person: WHITE });
    const opened = parseShareText(text);
    assert.deepEqual(points(opened.tree), points(tree));
    assert.deepEqual(opened.tree.setup, tree.setup);
    assert.deepEqual([opened.ply, opened.person, opened.tree.width, opened.tree.height], [2, WHITE, 9, 12]);
    // A studied game: no person, its players' names kept.
    const studied = first("(;GM[4]PB[Ann Lee]PW[Bo];B[hh];W[ii])");
    const link = parseShareText(toShareText(lineRecord(studied, studied.root), { ply: 1, person: null }));
    assert.deepEqual([link.person, link.tree.black, link.tree.white, link.ply], [null, "Ann Lee", "Bo", 1]);
    for (const [bad, message] of [
        ["size=25&moves=h8", /sizes run from 5 to 20/],
        ["moves=h8", /no board size/],
        ["size=15&moves=h8h8", /already taken/],
        ["size=15&moves=h8i9&at=7", /move number 7 is not one of the game's 0 to 2/],
        ["size=15&moves=z9", /not a list of points|off the/],
    ])
        assert.throws(
            () => parseShareText(bad),
            (error) => error instanceof RecordError && message.test(error.message),
            bad,
        );
});

test("a saved game keeps the tree, the node shown and the scores, and reads back only when sound", () => {
    const tree = first("(;GM[4]SZ[15];B[hh];W[ii](;B[jj];W[kk])(;B[gg]))");
    const variation = pathTo(lineEnd(tree.root))[1].children[1];
    variation.score = -120;
    variation.review = { score: 40, mark: "mistake", best: "h9" };
    const saved = JSON.parse(JSON.stringify(toSavedGame(tree, variation)));
    const { tree: back, node } = readSavedGame(saved);
    assert.equal(toSgf(back), toSgf(tree));
    assert.deepEqual([node.x, node.y, node.score, plyOf(node)], [6, 6, -120, 3]);
    assert.deepEqual(node.review, { score: 40, mark: "mistake", best: "h9" });
    assert.equal(colourToMove(back, node), WHITE);
    const broken = (change) => ({ ...saved, ...change });
    for (const bad of [
        null,
        { moves: "h8" },
        broken({ width: 40 }),
        broken({ moves: [{ ...saved.moves[0], children: [{ x: 7, y: 7, colour: WHITE, children: [] }] }] }),
        broken({ moves: [{ x: 7, y: 7, colour: BLACK, children: 3 }] }),
    ])
        assert.throws(() => readSavedGame(bad), RecordError);
});

test("a reviewed SGF: marks, scores and best moves read from the review's properties, and written back", () => {
    const text =
        "(;GM[4]SZ[15]C[Review by ombrix-analyse at depth 6.];B[hh]C[Black h8: +10 before, -20 after (50% -> 48%).]" +
        ";W[ii]BM[2]C[Losing. White i7: +20 before, loss in 3 after (51% -> 0%). Best h9, line h9 h10.]" +
        ";B[jj]BM[2]C[Missed-win. Black j6: win in 3 before, -50 after (100% -> 48%). Best k11.]" +
        ";W[kk]DO[];B[ll]BM[2]C[a comment of another program])";
    const tree = first(text);
    const line = pathTo(lineEnd(tree.root));
    assert.deepEqual(
        line.map((n) => n.review?.mark),
        ["", "losing", "missed-win", "inaccuracy", "losing"],
    );
    assert.deepEqual(
        [tree.root, ...line].map((n) => n.review?.best),
        [undefined, "h9", "k11", undefined, undefined, undefined],
    );
    // Each position's score for its side to move, and as black's for the graph.
    assert.deepEqual(
        [tree.root, ...line.slice(0, 3)].map((n) => [n.review.score, n.score]),
        [
            [10, 10],
            [20, -20],
            [999995, 999995],
            [50, -50],
        ],
    );
    const back = first(toSgf(tree));
    assert.equal(toSgf(back), toSgf(tree));
    assert.match(
        toSgf(tree),
        /;W\[ii\]BM\[2\]C\[Losing\. White i7: \+20 before, loss in 3 after\. Best h9\.\]/,
    );
    assert.match(
        toSgf(tree),
        /;B\[jj\]BM\[2\]C\[Missed-win\. Black j6: win in 3 before, -50 after\. Best k11\.\]/,
    );
});

test("a game reviewed by ombrix-analyse reads back with its marks, best moves and scores", () => {
    // ombrix-analyse review at depth 8 of a game with a losing move and a missed win.
    const reviewed = [
        "(",
        ";GM[4]SZ[15]PB[Ann]PW[Bo]C[Review by ombrix-analyse at depth 8. Black: 2 missed wins, 0 losing moves, 0 mistakes, 0 inaccuracies. White: 0 missed wins, 2 losing moves, 1 mistakes, 0 inaccuracies.]",
        ";B[hh]C[Black h8: -53 before, +304 after (46% -> 70%).]",
        ";W[gh]C[White g8: -304 before, -150 after (30% -> 40%).]",
        ";B[ih]C[Black i8: +150 before, +145 after (60% -> 60%). Best g9.]",
        ";W[ao]C[Mistake. White a1: -145 before, -522 after (40% -> 19%). Best h9, line h9 i10 e6 f7 i9 j9 g6 k8.]BM[1]",
        ";B[jh]C[Black j8: +522 before, +435 after (81% -> 77%). Best h9.]",
        ";W[am]C[Losing. White a3: -435 before, loss in 6 after (23% -> 0%). Best g9, line g9 h7 g10 g7 h10 i7 g11 g12 f7.]BM[2]",
        ";B[kh]C[Missed-win. Black k8: win in 6 before, +1247 after (100% -> 97%). Best i9, line i9 g7 g9 i7 h9 f9 h10 k7 h11 h7.]BM[2]",
        ";W[ak]C[Losing. White a5: -1247 before, loss in 1 after (3% -> 0%). Best l8, line l8 i9 g7 k7 l6 k9 k6 i7.]BM[2]",
        ";B[oo]C[Missed-win. Black o1: win in 1 before, +411 after (100% -> 76%). Best l8.]BM[2]",
        ";W[lh]C[White l8: -411 before, -411 after (24% -> 24%).])",
    ].join("");
    const tree = first(reviewed);
    const line = pathTo(lineEnd(tree.root));
    assert.deepEqual(
        line.map((n, i) => [i + 1, n.review.mark]).filter(([, mark]) => mark),
        [
            [4, "mistake"],
            [6, "losing"],
            [7, "missed-win"],
            [8, "losing"],
            [9, "missed-win"],
        ],
    );
    assert.equal(line[7].review.best, "l8");
    assert.deepEqual(
        line.map((n) => n.score),
        [304, 150, 145, 522, 435, 999989, 1247, 999999, 411, 411],
    );
    assert.deepEqual(
        pathTo(lineEnd(first(toSgf(tree)).root)).map((n) => n.review.mark),
        line.map((n) => n.review.mark),
    );
});

// ombrix-analyse writes the scores for programs beside its words: the page reads those, the
// engine's unproven estimate ("L?") apart from a proven result ("L7"), and the depth.
test("a review's scores for programs are read from OXB, OXA, OXD and OXM", () => {
    const tree = first(
        "(;GM[4]SZ[15];B[hh]C[Black h8: +10 before, +5 after (51% -> 50%), depth 12.]OXB[+10]OXA[+5]OXD[12]" +
            ";W[ii]C[Losing. White i7: loss (estimate) before, loss in 7 after (0% -> 0%), depth 10. Best h9.]" +
            "BM[2]OXB[L?]OXA[L7]OXD[10]OXM[h9])",
    );
    const [black, white] = pathTo(lineEnd(tree.root)).slice(-2);
    assert.equal(white.review.mark, "losing");
    assert.deepEqual(
        [black.review.score, black.review.proven, black.review.best, black.review.depth],
        [-(SCORE_DECISIVE + 1), false, "h9", 10],
    );
    assert.deepEqual([white.review.score, white.review.proven], [999987, true]);
    // A five on the board reads as won, not as a win still to play.
    const five = pathTo(lineEnd(first("(;GM[4]SZ[15];B[hh]OXB[W1]OXA[W0])").root));
    assert.equal(five.at(-1).review.score, -SCORE_WIN);
    // Written back with the same codes.
    assert.match(toSgf(tree), /;W\[ii\]BM\[2\]C\[[^\]]*\]OXB\[L\?\]OXA\[L7\]OXM\[h9\]/);
});

test("a link carries the whole move tree when it fits, and opens at the move shown", () => {
    const tree = first("(;GM[4]SZ[15]PB[Ann]PW[Bo];B[hh](;W[ii];B[jj])(;W[gg]C[a try];B[ff]))");
    const shown = tree.root.children[0].children[1].children[0];
    const opened = parseShareText(toTreeShareText(tree, shown, null));
    assert.equal(toSgf(opened.tree), toSgf(tree));
    assert.deepEqual([opened.node.x, opened.node.y, opened.ply, opened.person], [5, 5, 3, null]);
    assert.equal(opened.node.parent.comment, "a try");
    // A tree too large for a URL: no whole-tree link (the page then sends the line).
    const big = first("(;GM[4]SZ[20])", 20, 20);
    let at = big.root;
    for (let i = 0; i < 40; i++) {
        const child = addMove(at, i % 20, Math.floor(i / 20) * 3, i % 2 ? WHITE : BLACK);
        child.comment = "a long note on this move, to fill the link";
        at = child;
    }
    assert.equal(toTreeShareText(big, at, BLACK), null);
    assert.throws(() => parseShareText("sgf=(;GM[4];B[hh])&path=0.3"), /not in its game/);
});
