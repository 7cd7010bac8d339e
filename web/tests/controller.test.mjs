// The page's controller under node, with a fake engine: no page is needed, and every status and
// notice is derived from the state after each change.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createController } from "../site/controller.js";
import { EngineStopped } from "../site/engine.js";
import { lineEnd, plyOf } from "../site/tree.js";

// An engine whose answers the test gives: each call waits until answered (or answers at once
// where `auto` gives the answer).
class FakeEngine {
    constructor(auto = {}) {
        this.auto = auto;
        this.pending = [];
        this.state = "idle";
        this.hasAnalysis = true;
        this.stops = 0;
    }
    get busy() {
        return this.pending.some((p) => p.call === "move");
    }
    get asking() {
        return this.pending.some((p) => p.call !== "move");
    }
    wait(call, args) {
        if (this.auto[call]) return Promise.resolve(this.auto[call](...args));
        return new Promise((resolve, reject) => this.pending.push({ call, args, resolve, reject }));
    }
    move(...args) {
        return this.wait("move", args);
    }
    evaluate(...args) {
        return this.wait("evaluate", args);
    }
    analyse(...args) {
        return this.wait("analyse", args);
    }
    reviewGame(...args) {
        return this.wait("reviewGame", args);
    }
    // A depth of the oldest analysis under way, given to its onDepth as the engine gives it.
    async depth(report) {
        const p = this.pending.find((p) => p.call === "analyse");
        assert.ok(p, "no analysis runs");
        p.args[2].onDepth(report);
        await new Promise((resolve) => setTimeout(resolve, 0));
    }
    stop() {
        this.stops++;
        for (const p of this.pending.splice(0)) p.reject(new EngineStopped("stopped"));
    }
    // Answers the oldest call of that kind.
    async answer(call, value) {
        const at = this.pending.findIndex((p) => p.call === call);
        assert.ok(at >= 0, `no ${call} waits`);
        const [p] = this.pending.splice(at, 1);
        p.resolve(value);
        await new Promise((resolve) => setTimeout(resolve, 0));
        return p.args;
    }
}

function started(settings = {}, auto = {}) {
    const engine = new FakeEngine(auto);
    const controller = createController({ engine, settings: { timeMs: 100, ...settings } });
    controller.start(null);
    return { engine, controller, state: controller.state };
}

const move = (x, y) => ({ x, y, messages: ["AB: D:6 E:120 F:T2 S:1000"] });

test("the status follows the state: an answer that comes while the person looks elsewhere", async () => {
    const { engine, controller, state } = started();
    assert.equal(controller.status(), "Your move: you play black.");
    controller.pointClicked(7, 7);
    assert.equal(controller.status(), "The engine is thinking (White)…");
    controller.key("Home");
    assert.match(controller.status(), /^Move 0 of 1, Black to move/);
    await engine.answer("move", move(8, 8));
    // The answer went to the position it was asked for; the status counts it.
    assert.match(controller.status(), /^Move 0 of 2, Black to move/);
    controller.key("End");
    assert.equal(controller.status(), "Your move (Black).");
    assert.equal(plyOf(state.node), 2);
    // The engine's search of its move is the report of the position it led to, Black's view.
    assert.equal(controller.report().source, "search");
    assert.equal(controller.report().score.black, -120);
});

test("a threat move is scored as the engine that played it scores its rule, from its start on", async () => {
    const { engine, controller } = started();
    const rules = (win) => ({
        scores: { "own-four": win, "block-four": null },
        codes: { M4: "own-four", "O4=1": "block-four" },
    });
    const threatMove = async (x, y, ...messages) => {
        controller.pointClicked(x - 1, y - 1);
        await engine.answer("move", { x, y, messages });
        return controller.report();
    };
    controller.engineReady("simd", rules(999999));
    const won = await threatMove(8, 8, "THR: M4", "Thx");
    assert.deepEqual([won.threat, won.ending], ["M4", "threat move: completes five"]);
    assert.deepEqual(won.score, { black: -999999, forced: true });
    // A restarted engine's rules score its moves.
    controller.engineReady("simd", rules(999997));
    assert.equal((await threatMove(10, 10, "THR: M4", "Thx")).score.black, -999997);
    assert.equal((await threatMove(12, 12, "THR: O4=1")).score, null);
});

test("notices describe the last action only; tap twice says so; a level change is noted", async () => {
    const { engine, controller, state } = started({ tapTwice: true });
    controller.pointClicked(7, 7);
    assert.equal(state.preview.x, 7);
    assert.equal(controller.status(), "h8 for Black: tap again to play.");
    controller.pointClicked(7, 7);
    await engine.answer("move", move(8, 8));
    controller.key("Home");
    controller.pointClicked(6, 6);
    controller.pointClicked(6, 6);
    assert.match(state.notice.text, /A variation from move 0: the main line is kept/);
    await engine.answer("move", move(9, 9));
    controller.makeMainLine();
    assert.doesNotMatch(state.notice.text, /kept/);
    assert.equal(state.tree.root.children[0].x, 6);
    // A level changed mid-game is noted at the position where it changed.
    controller.setSetting("level", "club");
    assert.match(state.node.comment, /level: Club \(depth 6\) from here/);
    assert.match(state.notice.text, /Noted in the game record at move 2/);
    controller.goTo(state.tree.root);
    assert.equal(state.notice, null);
});

test("Left and Right step, Right follows the branch one came from, Up and Down choose", async () => {
    const { controller, state } = started({}, {});
    controller.importText("(;GM[4]SZ[15];B[hh](;W[ii];B[jj])(;W[gg];B[ff])(;W[ig]))", "The record");
    const root = state.tree.root;
    const [h8] = root.children;
    const [, g9] = h8.children;
    controller.goTo(g9.children[0]);
    controller.key("ArrowLeft");
    controller.key("ArrowLeft");
    assert.equal(state.node, h8);
    controller.key("ArrowRight");
    assert.equal(state.node, g9, "Right goes back into the variation it came from");
    controller.key("ArrowLeft");
    controller.key("ArrowDown");
    assert.match(controller.status(), /^Right plays i9: variation 2 of 2/);
    controller.key("ArrowRight");
    assert.equal(state.node, h8.children[2]);
    controller.key("ArrowLeft");
    controller.key("ArrowDown");
    assert.match(controller.status(), /the main line/);
    controller.key("End");
    assert.equal(state.node, lineEnd(h8.children[0]));
    assert.equal(controller.key("KeyA"), false);
});

test("live analysis keeps each depth on its node and shows it at once when the board comes back", async () => {
    const { engine, controller, state } = started({ personColour: "black" }, { move: () => move(8, 8) });
    controller.importText("(;GM[4]SZ[15];B[hh];W[ii];B[jj])", "The record");
    controller.toggleAnalysis();
    const depth = (d, score) => ({
        depth: d,
        candidates: [
            { x: 1, y: 1, move: "b14", score, line: ["b14"], ending: "" },
            { x: 2, y: 2, move: "c13", score: score - 50, line: ["c13"], ending: "" },
        ],
    });
    // White to move after three moves: White's +200 is Black's -2.0.
    await engine.depth(depth(4, 200));
    const here = state.node;
    assert.equal(controller.report().source, "analysis");
    assert.equal(controller.report().score.black, -200);
    assert.equal(state.live.running, true);
    // Stepping back stops the search here (the worker is replaced) and starts one there.
    const stops = engine.stops;
    controller.key("ArrowLeft");
    assert.ok(engine.stops > stops);
    await engine.depth(depth(2, 30));
    assert.equal(controller.report().depth, 2);
    controller.key("ArrowRight");
    assert.equal(state.node, here);
    // At once: the depth found before, while the new search starts again.
    assert.equal(controller.report().depth, 4);
    await engine.depth(depth(2, 10));
    assert.equal(controller.report().depth, 4, "a shallower depth does not replace a deeper one");
    await engine.depth(depth(5, 260));
    assert.equal(controller.report().depth, 5);
    // The search ends by itself: it says why and the button follows.
    await engine.answer("analyse", depth(5, 260));
    assert.equal(state.live.running, false);
    assert.equal(state.live.on, true);
    assert.match(state.live.words, /^Stopped at depth 5: /);
    // A hint with the analysis on takes its report and never cuts it short.
    const asked = engine.pending.length;
    controller.hint();
    assert.equal(engine.pending.length, asked);
    assert.match(controller.status(), /^Hint: b14 \(marked\), -2\.6/);
});

test("a review marks the main line, never the assigned opening, and sums it up per side", async () => {
    // The side to move's scores; the engine judges the third move a mistake and not the two
    // assigned ones before it.
    const scores = [0, 500, -30, 400, -999998, 0];
    const best = { x: 0, y: 0, move: "a15", line: [] };
    let asked = null;
    const { controller, state } = started(
        {},
        {
            reviewGame: (game) => {
                asked = game;
                const moves = game.stones.map(({ x, y }, i) =>
                    i < game.assigned
                        ? { x, y, assigned: true }
                        : {
                              x,
                              y,
                              before: scores[i],
                              after: -scores[i + 1],
                              depth: 8,
                              best,
                              mark: i === 2 ? "mistake" : "",
                          },
                );
                return { depth: 8, moves };
            },
        },
    );
    controller.importText(
        "(;GM[4]SZ[15]PB[Ann]PW[Bo];B[hh]C[opening move];W[ii]C[opening move];B[jj];W[kk];B[ll])",
        "The record",
    );
    await controller.reviewGame();
    assert.equal(asked.assigned, 2);
    assert.deepEqual(
        asked.stones.map((s) => [s.x, s.y, s.colour]),
        [
            [7, 7, 1],
            [8, 8, 2],
            [9, 9, 1],
            [10, 10, 2],
            [11, 11, 1],
        ],
    );
    const line = [];
    for (let n = state.tree.root.children[0]; n; n = n.children[0]) line.push(n);
    assert.deepEqual(
        line.map((n) => [n.review.assigned, n.review.mark]),
        [
            [true, ""],
            [true, ""],
            [false, "mistake"],
            [false, ""],
            [false, ""],
        ],
    );
    assert.match(
        controller.reviewSummary(),
        /^Main line: Black \(Ann\): mistakes 1\. White \(Bo\): no marked move\. Reviewed at the default budget, depth 12: depth 8 reached\./,
    );
    // The review is the report of each position, in Black's view: after move 4 Black is to move
    // and loses in 1, which is Black's -999998.
    assert.equal(controller.report(line[3]).source, "review");
    assert.equal(controller.report(line[3]).score.black, -999998);
});

// The module's one-call review judges each move in one search and says which forced results are
// proven: an unproven one is shown as the engine's estimate, a proven one as forced.
test("a review in one call keeps the proven and the estimated forced results apart", async () => {
    const game = {
        depth: 12,
        moves: [
            {
                colour: "B",
                x: 7,
                y: 7,
                before: 20,
                before_proven: false,
                after: 10,
                after_proven: false,
                mark: "",
            },
            // White to move: the search calls it lost, the prover does not confirm it.
            {
                colour: "W",
                x: 8,
                y: 8,
                before: -999990,
                before_proven: false,
                after: -999990,
                after_proven: false,
                mark: "",
            },
            // Black to move: a proven win in 3.
            {
                colour: "B",
                x: 9,
                y: 9,
                before: 999995,
                before_proven: true,
                after: 999997,
                after_proven: true,
                mark: "",
            },
        ],
    };
    const { controller, state } = started({}, { reviewGame: () => game });
    controller.importText("(;GM[4]SZ[15];B[hh];W[ii];B[jj])", "The record");
    await controller.reviewGame();
    const line = [];
    for (let n = state.tree.root.children[0]; n; n = n.children[0]) line.push(n);
    // After Black's first move White is to move: an estimate. After White's move: proven.
    assert.equal(controller.report(line[0]).score.forced, false);
    assert.equal(controller.report(line[1]).score.forced, true);
    assert.equal(controller.report(line[1]).score.black, 999995);
    assert.equal(state.tree.reviewDepth, 12);
});
