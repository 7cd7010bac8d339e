// Scores as the page shows them: always from Black's point of view (as chess boards show White's),
// in one unit (hundredths of the engine's units, "+2.8"), a forced result as "B wins in 3" only
// where the engine proved it, and words that follow the winning-chance curve. The engine scores
// for the side to move; fromEngine() is the one place where that turns into Black's view.
// Pure: no page, no worker.
import { BLACK } from "./board.js";

// The engine's score scale (src/eval/score.h: SCORE_FIVE, SCORE_DECISIVE): beyond DECISIVE a
// score is decisive, WIN minus the number of plies to it (a five on the board is WIN).
export const SCORE_WIN = 1000000;
export const SCORE_DECISIVE = 900000;
// The review's winning-chance curve (src/analysis/review.cpp): 1 / (1 + exp(-score / SCALE)).
export const CHANCE_SCALE = 360;

// A page score: {black, forced}. `black` is the engine's number from Black's side; `forced`
// whether it is a proven result. A decisive number that is not proven is an estimate: it reads
// as "B winning", never as "wins in N".
//   score: the engine's, for `toMove`; proven: the engine's word (undefined: an engine that does
//   not say, whose decisive scores are its forced results).
export function fromEngine(score, toMove, proven) {
    if (score === null || score === undefined || !Number.isFinite(score) || Math.abs(score) > SCORE_WIN)
        return null;
    const black = toMove === BLACK ? score : -score;
    return { black, forced: Math.abs(black) > SCORE_DECISIVE && proven !== false };
}

// The same score for the side `colour` (the engine's convention), for the review's marks.
export function forSide(page, colour) {
    return colour === BLACK ? page.black : -page.black;
}

// A decisive score's length in the winner's moves; 0 for a game already won (a five on the board).
export function movesToWin(black) {
    if (Math.abs(black) <= SCORE_DECISIVE) return null;
    if (Math.abs(black) >= SCORE_WIN) return 0;
    return Math.max(1, Math.ceil((SCORE_WIN - Math.abs(black)) / 2));
}

// Black's winning chance, 0 to 1: 1 or 0 for a decisive score, proven or not.
export function blackChance(page) {
    if (Math.abs(page.black) > SCORE_DECISIVE) return page.black > 0 ? 1 : 0;
    return 1 / (1 + Math.exp(-page.black / CHANCE_SCALE));
}

const winner = (page) => (page.black > 0 ? "B" : "W");

// The score in full: "+2.8", "-0.4", "0.0", "B wins in 3", "W winning", "W won" (a five).
export function scoreText(page) {
    const moves = movesToWin(page.black);
    if (moves === 0) return `${winner(page)} won`;
    if (moves !== null) return page.forced ? `${winner(page)} wins in ${moves}` : `${winner(page)} winning`;
    const value = Math.abs(page.black / 100).toFixed(1);
    if (value === "0.0") return value;
    return (page.black > 0 ? "+" : "-") + value;
}

// The score on a board point, where a cell has room for four characters: the number as in full,
// a forced result as "B3" (B wins in 3), an estimate as "B+".
export function scoreLabel(page) {
    if (Math.abs(page.black) <= SCORE_DECISIVE) return scoreText(page);
    if (movesToWin(page.black) === 0) return `${winner(page)}#`;
    return page.forced ? `${winner(page)}${movesToWin(page.black)}` : `${winner(page)}+`;
}

// Where the evaluation bar and the graph stand: Black's chance.
export const barFraction = blackChance;

// Who stands better in words, from the chance of the side ahead: even up to 60 %, slightly better
// to 70 %, better to 85 %, much better above; a decisive score names the win. `names` gives each
// colour's name in a sentence ("Black", "you", "the engine").
export function standingWords(page, names) {
    const ahead = page.black > 0 ? BLACK : 3 - BLACK;
    const who = names[ahead];
    const you = who === "you";
    const verb = (plain) => (you ? plain : plain + "s");
    const Who = who[0].toUpperCase() + who.slice(1);
    const moves = movesToWin(page.black);
    if (moves === 0) return `${Who} ${you ? "have" : "has"} won`;
    if (moves !== null && page.forced) {
        if (moves === 1) return `${Who} ${verb("win")} with ${you ? "your" : "its"} next move`;
        return `${Who} ${verb("win")} in ${moves} moves`;
    }
    if (moves !== null) return `${Who} ${verb("stand")} to win (not proven)`;
    const chance = Math.max(blackChance(page), 1 - blackChance(page));
    if (chance < 0.6) return "Even position";
    const percent = `${Math.round(chance * 100)} %`;
    if (chance < 0.7) return `${Who} ${verb("stand")} slightly better (${percent})`;
    if (chance < 0.85) return `${Who} ${verb("stand")} better (${percent})`;
    return `${Who} ${verb("stand")} much better (${percent})`;
}
