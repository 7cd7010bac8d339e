// Reading the engine's reports: its MESSAGE lines after a move (depth, score, how the search
// ended, speed, threat moves) and its root candidates, into facts and words for the page.
// Pure: no page, no worker.

import { SCORE_WIN, SCORE_DECISIVE, fromEngine } from "./scores.js";

export { SCORE_WIN, SCORE_DECISIVE };

// How each search ending reads on the page.
const ENDINGS = {
    W: "found a forced win",
    T2: "stopped: no time for a deeper pass",
    T1Aa: "stopped by the clock in its first pass",
    T1Ab: "stopped by the clock; kept the last full pass",
    T1B: "stopped by the clock; best move so far",
    T1C: "stopped by the clock; every move loses",
};

// Threat moves, which the engine plays without searching (src/search/decide_move.cpp,
// decide_by_threats), in words. Their scores are the engine's own (the package's threatRules()).
export const THREATS = {
    M4: "threat move: completes five",
    "O4=1": "threat move: blocks the opponent's four",
    "O4>1I": "threat move: blocks one of the opponent's fours",
    "O4>1": "threat move: the opponent has two fours",
    M3: "threat move: makes a four from its open three",
    "O3>1": "threat move: the opponent has threes it cannot all stop",
};

// The engine's root rules, as the package names them in a session's candidates, and the words
// for each.
export const ROOT_RULES = {
    search: "the moves its search starts from",
    "own-four": "completes five",
    "block-four": "must block a four",
    "double-four-loss": "cannot block every four",
    "own-three": "makes an open four",
    "three-loss": "cannot stop every three",
};

// "0M": one move left that does not lose (no score given), or none at all: then the engine
// keeps the best of its last full pass, and its score says whether every move loses.
export function describeEnding(code, score) {
    if (code !== "0M") return ENDINGS[code] || code;
    if (score === null) return "one move left that does not lose";
    return score < -SCORE_DECISIVE && score >= -SCORE_WIN
        ? "every move loses; best defence"
        : "no move to compare";
}

export function describeSpeed(nps) {
    if (nps >= 1e6) return `${(nps / 1e6).toFixed(2)} M nodes/s`;
    if (nps >= 1e3) return `${Math.round(nps / 1e3)} k nodes/s`;
    return `${nps} nodes/s`;
}

// The facts of one move's MESSAGE lines (without "MESSAGE "): depth, score (engine's side, null
// when none), ending and threat code, speed; the last AB line counts. A threat move's score is
// the one `threatRules` (the package's threatRules() of the engine that answered) gives its code.
export function readReport(messages, threatRules = null) {
    const report = { depth: null, score: null, ending: null, threat: null, speed: null };
    for (const message of messages) {
        const threat = /^THR: (\S+)/.exec(message);
        if (threat && THREATS[threat[1]]) {
            report.threat = threat[1];
            report.ending = THREATS[threat[1]];
            report.score = threatRules?.scores[threatRules.codes[threat[1]]] ?? null;
        }
        const ab = /^AB: D:(\d+)(?: E:(-?\d+))? F:(\S+) S:(\d+)/.exec(message);
        if (ab) {
            report.depth = Number(ab[1]);
            // A first pass cut short by the clock has no score yet: its E is a placeholder.
            report.score = ab[2] === undefined || ab[3] === "T1Aa" ? null : Number(ab[2]);
            report.ending = describeEnding(ab[3], report.score);
            report.speed = Number(ab[4]);
        }
    }
    // A search that ends with no move to compare gives no score to go by.
    if (report.score !== null && Math.abs(report.score) > SCORE_WIN) report.score = null;
    return report;
}

// Who played a colour, for sentences about a game: "you" for the person's colour in a game
// played here, else the colour with the player's name when the record gives one.
//   players = {person: colour or null, names: {1: "Alice", 2: "Bob"}}
export function playerName(colour, players) {
    if (players.person === colour) return "you";
    const name = players.names[colour];
    const word = colour === 1 ? "Black" : "White";
    if (players.person) return "the engine";
    return name ? `${word} (${name})` : word;
}

// The end of a game in a sentence: over = {winner, resigned} (winner 0 for a draw).
export function describeEnd(over, players) {
    if (!over.winner) return "The board is full: a draw.";
    const colour = over.winner === 1 ? "black" : "white";
    const winner = playerName(over.winner, players);
    const loser = playerName(3 - over.winner, players);
    if (players.person) {
        if (over.resigned)
            return winner === "you"
                ? `The engine resigned: you win with ${colour}.`
                : `You resigned: the engine wins with ${colour}.`;
        return winner === "you"
            ? `Five in a row: you win with ${colour}!`
            : `Five in a row: the engine wins with ${colour}.`;
    }
    if (over.resigned) return `${winner} wins: ${loser.replace(/^./, (c) => c.toLowerCase())} resigned.`;
    return `${winner} wins with five.`;
}

// ---------------------------------------------------------------------------------------------
// One report per position: what every card, the bar, the board's labels and the graph draw
// from. Each source's findings go through makeReport(), the one place that turns them into
//   {source, depth, score: page score or null, move: {x, y} or null, played (whether `move` is
//    the engine's move that led to the position rather than its best move there), ending,
//    threat, speed, lines: [{x, y, move, score, line, ending}] best first}

// The sources, the most trusted first: live analysis, the review, a hint, the engine's search
// for the move that led to the position.
export const SOURCES = ["analysis", "review", "hint", "search"];

export function makeReport(source, toMove, facts) {
    const score = fromEngine(facts.score, toMove, facts.proven);
    const lines = (facts.lines ?? []).map((c) => ({
        x: c.x,
        y: c.y,
        move: c.move,
        line: c.line ?? [],
        score: fromEngine(c.score, toMove, c.proven),
        ending: candidateEnding(c),
    }));
    return {
        source,
        depth: facts.depth ?? null,
        score,
        move: facts.move ? { x: facts.move.x, y: facts.move.y } : null,
        played: Boolean(facts.played),
        ending: facts.ending ?? "",
        threat: facts.threat ?? null,
        speed: facts.speed ?? null,
        lines,
    };
}

// How a line's result was found: a proof, an estimate (with the refutation the engine saw), or
// nothing to say.
function candidateEnding(c) {
    if (c.proven) return "proven by the threat search";
    if (c.estimate) return `decisive by the search, not proven${c.defence ? `; ${c.defence} defends` : ""}`;
    return "";
}

// A depth of live analysis or a hint's analysis, from the engine's JSON report.
export function analysisReport(source, toMove, json) {
    const [best] = json.candidates;
    return makeReport(source, toMove, {
        depth: json.depth,
        score: best?.score,
        proven: best?.proven,
        move: best,
        ending: best
            ? candidateEnding(best) ||
              (json.candidates.length > 1
                  ? `the best of ${json.candidates.length} lines`
                  : "the only line searched")
            : "",
        lines: json.candidates,
    });
}

// The engine's search for a move, from its MESSAGE lines: a report of the position its move led
// to (the move played, its score still for the engine's side).
export function moveSearchReport(own, move, messages, threatRules = null) {
    const facts = readReport(messages, threatRules);
    return makeReport("search", own, { ...facts, move, played: true });
}

// The freshest report of a position, by the sources' order: `reports` = {analysis, review, hint,
// search}, any of them missing.
export function chooseReport(reports) {
    for (const source of SOURCES) if (reports[source]) return reports[source];
    return null;
}
