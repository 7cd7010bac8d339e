// The status line, the notice and the engine card, drawn together from one panel object so
// that the card's headline and its numbers always come from the same search:
//   {status, notice: {text, kind: "error" | "success" | "info"} or null,
//    search: {move: {x, y}, colour, depth, score, ending, threat, speed, height} or null,
//    players: {person, names}, emptyWords}
// `search` is a search of the position on the board (or of the one that led to it by the
// engine's move); without one the card says so and shows no numbers.
import { BLACK } from "./board.js";
import { pointName } from "./board.js";
import { describeScore, describeSpeed, describeStanding, barFraction } from "./reports.js";
import { COLOUR_NAMES, renderEvalBar } from "./view.js";

const $ = (id) => document.getElementById(id);
const FIELDS = ["info-move", "info-depth", "info-score", "info-ending", "info-speed"];

// The headline for a score from `colour`'s side: from the person's side in their game, else
// from black's.
export function standingWords(score, colour, players) {
    const blackScore = colour === BLACK ? score : -score;
    if (players.person) {
        const own = players.person === BLACK ? blackScore : -blackScore;
        return describeStanding(own, "you", "the engine");
    }
    return describeStanding(blackScore, "black", "white");
}

export function renderPanel({ status, notice, search, players, emptyWords }) {
    $("status").textContent = status;
    $("notice").textContent = notice?.text ?? "";
    $("notice").hidden = !notice;
    $("notice").dataset.kind = notice?.kind ?? "info";
    for (const id of FIELDS) $(id).textContent = "–";
    delete $("info-ending").dataset.threat;
    if (!search) return renderEvalBar(null, emptyWords);
    $("info-move").textContent = pointName(search.move.x, search.move.y, search.height);
    if (search.depth !== null) $("info-depth").textContent = search.depth;
    if (search.ending) $("info-ending").textContent = search.ending;
    if (search.threat) $("info-ending").dataset.threat = search.threat;
    if (search.speed !== null) $("info-speed").textContent = describeSpeed(search.speed);
    if (search.score === null)
        return renderEvalBar(null, search.ending ? `No score: ${search.ending}.` : "No score for this move.");
    $("info-score").textContent = `${describeScore(search.score)} for ${COLOUR_NAMES[search.colour]}`;
    const blackScore = search.colour === BLACK ? search.score : -search.score;
    renderEvalBar(barFraction(blackScore), standingWords(search.score, search.colour, players));
}
