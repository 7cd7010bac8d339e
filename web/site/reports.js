// Reading the engine's reports: its MESSAGE lines after a move (depth, score, how the search
// ended, speed, threat moves) and its root candidates, into facts and words for the page.
// Pure: no page, no worker.

// The engine's score scale (src/eval/score.h: SCORE_FIVE, SCORE_DECISIVE): beyond DECISIVE a
// score is a forced result, WIN minus the number of plies to it (a five on the board is WIN).
export const SCORE_WIN = 1000000;
export const SCORE_DECISIVE = 900000;
// The evaluation bar follows tanh(score / SCORE_SCALE): a score of SCORE_SCALE fills nine
// tenths of it for the side ahead; only forced results fill it.
export const SCORE_SCALE = 1000;
// Below this an ordinary score reads as an even position, below BETTER as slightly better.
export const SCORE_EVEN = 60;
export const SCORE_BETTER = 400;
export const SCORE_CLEARLY = 1500;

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
// decide_by_threats): the words, and the score it gives them (src/eval/score.h; null: none).
export const THREATS = {
    M4: ["threat move: completes five", SCORE_WIN - 1],
    "O4=1": ["threat move: blocks the opponent's four", null],
    "O4>1I": ["threat move: blocks one of the opponent's fours", null],
    "O4>1": ["threat move: the opponent has two fours", -(SCORE_WIN - 2)],
    M3: ["threat move: makes a four from its open three", SCORE_WIN - 3],
    "O3>1": ["threat move: the opponent has threes it cannot all stop", -(SCORE_WIN - 4)],
};

// The root rule codes of the engine's candidates call (web/engine/web_brain.cpp, RootRule), and
// the words for each.
export const ROOT_RULES = [
    "the moves its search starts from",
    "completes five",
    "must block a four",
    "cannot block every four",
    "makes an open four",
    "cannot stop every three",
];

// "0M": one move left that does not lose (no score given), or none at all: then the engine
// keeps the best of its last full pass, and its score says whether every move loses.
export function describeEnding(code, score) {
    if (code !== "0M") return ENDINGS[code] || code;
    if (score === null) return "one move left that does not lose";
    return score < -SCORE_DECISIVE && score >= -SCORE_WIN
        ? "every move loses; best defence"
        : "no move to compare";
}

// A forced result's length in the winner's moves, or null for an ordinary score.
export function movesToMate(score) {
    if (Math.abs(score) <= SCORE_DECISIVE || Math.abs(score) > SCORE_WIN) return null;
    return Math.max(1, Math.ceil((SCORE_WIN - Math.abs(score)) / 2));
}

// A score from the engine's side: a number, or a win or loss in N of the winner's moves.
export function describeScore(score) {
    if (Math.abs(score) > SCORE_WIN) return "–";
    const mate = movesToMate(score);
    if (mate === null) return (score > 0 ? "+" : "") + score;
    return score > 0 ? `wins in ${mate}` : `loses in ${mate}`;
}

export function describeSpeed(nps) {
    if (nps >= 1e6) return `${(nps / 1e6).toFixed(2)} M nodes/s`;
    if (nps >= 1e3) return `${Math.round(nps / 1e3)} k nodes/s`;
    return `${nps} nodes/s`;
}

// The facts of one move's MESSAGE lines (without "MESSAGE "): depth, score (engine's side, null
// when none), ending and threat code, speed; the last AB line counts.
export function readReport(messages) {
    const report = { depth: null, score: null, ending: null, threat: null, speed: null };
    for (const message of messages) {
        const threat = /^THR: (\S+)/.exec(message);
        if (threat && THREATS[threat[1]]) {
            report.threat = threat[1];
            report.ending = THREATS[threat[1]][0];
            report.score = THREATS[threat[1]][1];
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

// Where the evaluation bar stands for a score from one side: 0 (lost) to 1 (won); forced
// results at the very ends.
export function barFraction(score) {
    if (Math.abs(score) > SCORE_DECISIVE) return score > 0 ? 1 : 0;
    return 0.5 + 0.5 * Math.tanh(score / SCORE_SCALE);
}

// A score from `side`'s point of view in words ("you", "black", ...; `other` the opponent): who
// stands better and how much, or a forced result.
export function describeStanding(score, side, other) {
    const who = score > 0 ? side : other;
    const verb = (plain) => (who === "you" ? plain : plain + "s");
    const mate = movesToMate(score);
    if (mate === 1) return `${capital(who)} ${verb("win")} with ${who === "you" ? "your" : "its"} next move`;
    if (mate !== null) return `${capital(who)} ${verb("win")} in ${mate} moves`;
    const size = Math.abs(score);
    if (size < SCORE_EVEN) return "Even position";
    if (size < SCORE_BETTER) return `${capital(who)} ${verb("stand")} slightly better`;
    if (size < SCORE_CLEARLY) return `${capital(who)} ${verb("stand")} better`;
    return `${capital(who)} ${verb("stand")} much better`;
}

function capital(word) {
    return word[0].toUpperCase() + word.slice(1);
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

// A score on a candidate's point, short enough for a cell: hundredths of the engine's units
// with a sign ("+4.3"), or a forced result as W or L and the winner's moves ("W3", "L2").
export function shortScore(score) {
    const mate = movesToMate(score);
    if (mate !== null) return (score > 0 ? "W" : "L") + mate;
    const value = Math.abs(score / 100).toFixed(1);
    if (value === "0.0") return value;
    return (score > 0 ? "+" : "-") + value;
}
