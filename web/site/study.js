// The study tools on the position or the line on the board: live analysis depth after depth,
// the hint as the best line of a short analysis, and the review of a whole game. They ask the
// engine's analysis layer and keep their own state; the flow (app.js) hands them its context
// and draws what they found.
import { BLACK, WHITE, EMPTY, parsePointName } from "./board.js";
import { EngineStopped, positionKey } from "./engine.js";
import { SCORE_WIN, describeScore, playerName, shortScore } from "./reports.js";
import { otherColour, pathTo, lineEnd, positionAt } from "./tree.js";

// Live analysis: the candidates searched, and the time each depth may take.
const ANALYSIS_LINES = 5;
const ANALYSIS_STEP_MS = 3000;

// Live analysis of the position on the board: on, the position's key, its last report, the
// line previewed.
export const live = { on: false, key: null, report: null, words: "", previewed: null };
// The review of the line on the board while it runs.
export const review = { running: false, cancelled: false };

// The flow's context: {engine, game, positionOf, toMove, overAt, render, update, notify,
// setStatus, continueGame, timePerMove, players, capital, $}.
let ctx = null;

export function useStudy(context) {
    ctx = context;
}

// ---------------------------------------------------------------------------------------------
// Live analysis: the position on the board searched deeper and deeper, each depth's candidates
// with their scores; it follows the board to each new position until it is stopped.

export function toggleAnalysis() {
    if (!ctx.engine.hasAnalysis) return ctx.notify("This engine build has no analysis.", "info");
    live.on = !live.on;
    live.key = null;
    live.report = null;
    live.previewed = null;
    if (live.on) runAnalysis();
    else ctx.render();
}

export async function runAnalysis() {
    const node = ctx.game.node;
    const position = ctx.positionOf(node);
    const key = positionKey(position);
    live.key = key;
    live.report = null;
    live.previewed = null;
    live.words = "Analysing…";
    ctx.render();
    const current = () => live.on && live.key === key;
    try {
        const count = await ctx.engine.analysisBegin(position, ctx.toMove(node), ANALYSIS_LINES);
        if (!count) {
            if (current())
                live.words = ctx.overAt(node) ? "The game is over here." : "Nothing to analyse here now.";
            return ctx.render();
        }
        while (current()) {
            const report = await ctx.engine.analysisStep(ANALYSIS_STEP_MS);
            if (!current()) return;
            if (!report) break;
            live.report = report;
            live.words = "";
            ctx.render();
        }
        if (current())
            live.words = live.report
                ? `Stopped at depth ${live.report.depth}: the result is final, or the next depth needs more than ${ANALYSIS_STEP_MS / 1000} s.`
                : "No depth finished in time.";
    } catch (error) {
        if (!(error instanceof EngineStopped)) throw error;
        if (current()) live.words = "The analysis was stopped.";
    }
    ctx.render();
}

// A line of the analysis shown on the board (a second click hides it).
export function previewLine(index) {
    live.previewed = live.previewed === index ? null : index;
    ctx.render();
}

// The moves of a line in the page's notation, from the position on the board.
export function lineMoves(names) {
    let colour = ctx.toMove();
    const moves = [];
    for (const name of names) {
        const point = parsePointName(name, ctx.game.tree.width, ctx.game.tree.height);
        if (!point) break;
        moves.push({ ...point, colour });
        colour = otherColour(colour);
    }
    return moves;
}

// What the analysis shows now: only a report of the position on the board.
export function liveView() {
    if (!live.on || ctx.game.mode !== "play" || live.key !== positionKey(ctx.positionOf(ctx.game.node)))
        return null;
    return live.report;
}

// The hint as the best line of a short analysis: depths until the time per move is spent.
export async function analysedHint(node, position, own) {
    const key = positionKey(position);
    const budget = ctx.timePerMove();
    const started = performance.now();
    let report = null;
    try {
        if (await ctx.engine.analysisBegin(position, own, ANALYSIS_LINES)) {
            for (;;) {
                const left = budget - (performance.now() - started);
                if (report && left < 1) break;
                // The first depth is searched whatever the time: a hint always has a move.
                const next = await ctx.engine.analysisStep(report ? Math.ceil(left) : 0);
                if (!next) break;
                report = next;
            }
        }
    } catch (error) {
        if (!(error instanceof EngineStopped)) throw error;
        return ctx.continueGame();
    }
    if (ctx.game.node !== node || key !== positionKey(ctx.positionOf(ctx.game.node))) return;
    if (!report?.candidates.length)
        return ctx.setStatus("No hint: no depth of the search finished in the time.");
    const [best] = report.candidates;
    const { height } = ctx.game.tree;
    ctx.game.hint = {
        x: best.x,
        y: best.y,
        colour: own,
        candidates: report.candidates.map((c) => ({ x: c.x, y: c.y, label: shortScore(c.score) })),
        search: {
            move: best,
            colour: own,
            height,
            depth: report.depth,
            score: best.score,
            ending: best.ending || `the best of ${report.candidates.length} lines`,
            threat: null,
            speed: null,
        },
    };
    ctx.render();
    ctx.setStatus(
        `Hint: ${best.move} (marked), ${describeScore(best.score)}; the line ${best.line.join(" ")}.`,
    );
}

// ---------------------------------------------------------------------------------------------
// Whole-game review: every position of the line on the board scored, then each move marked
// from its mover's score before and after it.

export async function reviewGame() {
    if (review.running) {
        review.cancelled = true;
        return;
    }
    if (!ctx.engine.hasAnalysis) return ctx.notify("This engine build has no analysis.", "info");
    const tree = ctx.game.tree;
    const nodes = [tree.root, ...pathTo(lineEnd(ctx.game.node))];
    if (nodes.length < 2) return ctx.notify("There is no move to review yet.", "info");
    review.running = true;
    review.cancelled = false;
    const progress = ctx.$("review-progress");
    progress.max = nodes.length;
    progress.value = 0;
    ctx.render();
    const intact = () => !review.cancelled && ctx.game.tree === tree;
    try {
        for (const node of nodes) {
            if (!intact()) break;
            const ended = positionAt(tree, node).over;
            let score;
            let best = "";
            // A five or a full board ends the game: the side to move has lost, or it is a draw.
            if (ended && !ended.resigned) score = ended.winner === EMPTY ? 0 : -SCORE_WIN;
            else {
                const result = await ctx.engine.reviewPosition(ctx.positionOf(node), ctx.toMove(node));
                if (!result) break;
                score = result.score;
                best = result.best?.move ?? "";
            }
            node.review = { ...node.review, score, best };
            node.score = ctx.toMove(node) === BLACK ? score : -score;
            progress.value += 1;
            ctx.render();
        }
        for (let i = 1; i < nodes.length && intact(); i++) {
            const [before, after] = [nodes[i - 1].review?.score, nodes[i].review?.score];
            if (before === undefined || after === undefined) break;
            nodes[i].review.mark = await ctx.engine.reviewMark(before, -after);
        }
    } catch (error) {
        if (!(error instanceof EngineStopped)) throw error;
        review.cancelled = true;
    }
    review.running = false;
    const done = !review.cancelled;
    ctx.notify(
        done ? "Review finished: the marks are in the move list and on the graph." : "Review cancelled.",
        "info",
    );
    ctx.update();
}

// A summary per side of the reviewed line: how many moves of each mark.
export function reviewSummary() {
    const line = pathTo(lineEnd(ctx.game.node));
    if (!line.some((n) => n.review?.mark !== undefined)) return "";
    return [BLACK, WHITE]
        .map((colour) => {
            const counts = {};
            for (const n of line)
                if (n.colour === colour && n.review?.mark)
                    counts[n.review.mark] = (counts[n.review.mark] ?? 0) + 1;
            const words = Object.entries(counts).map(([mark, count]) => `${MARK_NAMES[mark]} ${count}`);
            return `${ctx.capital(playerName(colour, ctx.players()))}: ${words.length ? words.join(", ") : "no marked move"}.`;
        })
        .join(" ");
}

// The marks' names in the review's summary.
const MARK_NAMES = {
    inaccuracy: "inaccuracies",
    mistake: "mistakes",
    losing: "losing moves",
    "missed-win": "missed wins",
};
