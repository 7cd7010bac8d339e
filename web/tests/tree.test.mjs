// The move tree: variations kept beside the main line, made main, deleted; every line checked;
// SGF out and back in with the whole tree.
import { test } from "node:test";
import assert from "node:assert/strict";
import { BLACK, WHITE, pointName } from "../site/board.js";
import {
    makeTree,
    addMove,
    pathTo,
    lineEnd,
    nodeAtPly,
    isMainLine,
    promote,
    deleteFrom,
    positionAt,
    checkTree,
    countMoves,
    RecordError,
} from "../site/tree.js";
import { toSgf, parseRecordText } from "../site/record.js";

// The tree's lines in the page's notation, main line first: ["h8 i9 j10", "h8 i9 g7", ...].
function lines(tree) {
    const found = [];
    const walk = (node, names) => {
        if (!node.children.length) found.push(names.join(" "));
        for (const child of node.children) walk(child, [...names, pointName(child.x, child.y, tree.height)]);
    };
    walk(tree.root, []);
    return found;
}

// A tree from lines of moves in the page's notation, each played from the root.
function grow(...texts) {
    const tree = makeTree(15, 15);
    for (const text of texts) {
        let at = tree.root;
        text.split(" ").forEach((name, i) => {
            const x = name.charCodeAt(0) - 97;
            const y = 15 - Number(name.slice(1));
            at = addMove(at, x, y, i % 2 ? WHITE : BLACK);
        });
    }
    return tree;
}

test("playing from an earlier move starts a variation; the same move follows the line", () => {
    const tree = grow("h8 i9 j10 k11", "h8 i9 g7", "h8 i9 j10 k11", "h8 g9");
    assert.deepEqual(lines(tree), ["h8 i9 j10 k11", "h8 i9 g7", "h8 g9"]);
    assert.equal(countMoves(tree.root), 6);
    const g7 = nodeAtPly(tree.root, 2).children[1];
    assert.equal(isMainLine(g7), false);
    assert.equal(isMainLine(lineEnd(tree.root)), true);
    // Ply numbers run along the line through a node, a variation's own included.
    assert.equal(nodeAtPly(g7, 3), g7);
    assert.equal(nodeAtPly(g7, 99), g7);
    assert.equal(nodeAtPly(g7, 0), tree.root);
});

test("make main line and delete from here", () => {
    const tree = grow("h8 i9 j10 k11", "h8 i9 g7 f6", "h8 g9");
    const f6 = lineEnd(nodeAtPly(tree.root, 2).children[1]);
    promote(f6);
    assert.deepEqual(lines(tree), ["h8 i9 g7 f6", "h8 i9 j10 k11", "h8 g9"]);
    const left = deleteFrom(nodeAtPly(tree.root, 2));
    assert.equal(left, tree.root.children[0]);
    assert.deepEqual(lines(tree), ["h8 g9"]);
});

test("SGF keeps every variation, nested ones too, and reads back the same tree", () => {
    const tree = grow("h8 i9 j10 k11 l12", "h8 i9 g7", "h8 i9 g7 f6 e5", "h8 i9 g7 g6", "h8 g9", "i8");
    tree.black = "Ann";
    const text = toSgf(tree);
    assert.equal(
        text,
        "(;FF[4]GM[4]CA[UTF-8]AP[Ombrix]SZ[15]PB[Ann]\n(;B[hh]\n(;W[ig]\n(;B[jf];W[ke];B[ld])" +
            "\n(;B[gi]\n(;W[fj];B[ek])\n(;W[gj])))\n(;W[gg]))\n(;B[ih]))\n",
    );
    const [{ tree: back }] = parseRecordText(text, 15, 15);
    assert.deepEqual(lines(back), lines(tree));
    assert.equal(toSgf(back), text);
    // The main line's five decides the result written; a variation's does not.
    const won = grow("h8 a1 i8 a2 j8 a3 k8 a4 l8", "h8 a1 i8 a2 j8 a3 k8 a4 m8");
    assert.match(toSgf(won), /RE\[B\+\]/);
    promote(lineEnd(won.root).parent.children[1]);
    assert.doesNotMatch(toSgf(won), /RE\[/);
});

test("the checks reach every line: a taken point or a move after five in a variation", () => {
    const name = (ply, node) => `Move ${ply} (${pointName(node.x, node.y, 15)})`;
    const taken = grow("h8 i9", "h8 j9");
    taken.root.children[0].children[1].x = 7;
    taken.root.children[0].children[1].y = 7;
    assert.throws(() => checkTree(taken, name), new RecordError("Move 2 (h8) is on a point already taken."));
    const late = grow("h8 a1 i8 a2 j8 a3 k8 a4", "h8 a1 i8 a2 j8 a3 k8 a4 l8 a5");
    assert.throws(() => checkTree(late, name), /Move 10 \(a5\) comes after five in a row \(move 9\)/);
    // Long lines are checked without recursion.
    const long = makeTree(20, 20);
    let at = long.root;
    for (let i = 0; i < 400; i++) at = addMove(at, i % 20, Math.floor(i / 20), i % 2 ? WHITE : BLACK);
    assert.throws(() => checkTree(long, name), /after five in a row/);
    assert.equal(positionAt(long, long.root).over, null);
    assert.equal(pathTo(at).length, 400);
});
