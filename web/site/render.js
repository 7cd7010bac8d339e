// Drawing the page from the controller's state: the board, the move list and graph, the bar,
// the engine and analysis cards, the status and notice, the settings' controls. Nothing here
// changes the game; every card draws from the one report of the position on the board.
import { BLACK, WHITE, pointName } from "./board.js";
import { describeSpeed, playerName } from "./reports.js";
import { scoreText, scoreLabel, standingWords, barFraction } from "./scores.js";
import { pathTo, plyOf, lineEnd, isMainLine, positionAt } from "./tree.js";
import { COLOUR_WORDS, MAX_LINES } from "./controller.js";
import { LEVELS } from "./levels.js";
import { shareLink } from "./store.js";
import {
    COLOUR_NAMES,
    buildBoard,
    sizeBoard,
    renderBoard,
    renderMoveTree,
    renderEvalGraph,
    renderAnalysis,
    renderEvalBar,
} from "./view.js";

const $ = (id) => document.getElementById(id);

// Where each report comes from, in the engine card.
const SOURCE_WORDS = {
    analysis: "live analysis of this position",
    review: "the review of this position",
    hint: "the hint's search of this position",
    search: "the engine's search for the move that led here",
};

// The three names of a point a user may copy: the board's (rows from the bottom), the
// protocol's x,y from 0 (y from the top), SGF's letters.
export function pointNotations(x, y, height) {
    return `${pointName(x, y, height)} · protocol ${x},${y} · SGF ${String.fromCharCode(97 + x, 97 + y)}`;
}

// Names of the colours in sentences about scores: "you" and "the engine" in a game against it.
function standingNames(players) {
    const names = {};
    for (const colour of [BLACK, WHITE]) {
        const name = playerName(colour, players);
        names[colour] = name === "you" || name === "the engine" ? name : COLOUR_WORDS[colour];
    }
    return names;
}

export function createRenderer(controller) {
    const { state } = controller;

    function render() {
        const editing = state.mode === "edit";
        const { tree, node } = state;
        const { board, over } = editing ? { board: state.editor.board, over: null } : positionAt(tree, node);
        if (
            $("board").dataset.width !== String(board.width) ||
            $("board").dataset.height !== String(board.height)
        )
            buildBoard(board);
        const found = controller.report();
        const players = controller.players();
        const names = standingNames(players);

        // The board: the stones, the report's lines (live analysis' scores, a hint's ranks), a line
        // previewed, the review's marks and the engine's better move for a marked move.
        const numbers = new Map();
        const marks = new Map();
        if (!editing)
            pathTo(node).forEach((m, i) => {
                numbers.set(m.y * board.width + m.x, i + 1);
                if (m.review?.mark) marks.set(m.y * board.width + m.x, m.review.mark);
            });
        const lines = editing ? [] : (found?.lines ?? []);
        const scored = found?.source === "analysis";
        const previewed = scored && state.live.previewed !== null ? lines[state.live.previewed] : null;
        const markedBest = !editing && node.review?.mark && node.parent?.review?.best;
        const better = markedBest
            ? { ...parseName(node.parent.review.best, board), colour: node.colour }
            : null;
        renderBoard({
            board,
            numbers,
            marks,
            better: better?.x !== undefined ? better : null,
            last: editing ? null : node.parent ? node : null,
            winning: new Set(over ? over.line.map(([x, y]) => y * board.width + x) : []),
            suggestion: editing
                ? state.editor.suggestion
                : found?.source === "hint" && found.move
                  ? { ...found.move, colour: controller.toMove() }
                  : null,
            candidates: editing
                ? state.editor.candidates
                : lines
                      .filter((c) => c.x !== undefined)
                      .map((c) => ({
                          x: c.x,
                          y: c.y,
                          label: c.score ? scoreLabel(c.score) : undefined,
                      })),
            line: previewed ? controller.lineMoves(previewed.line) : [],
            preview: editing ? null : state.preview,
            showNumbers: state.settings.showNumbers && !editing,
            editing,
            over: over !== null,
        });

        renderMoveTree(tree, node, controller.goTo);
        renderGraph(names);
        renderEngineCard(found, names, node);
        renderAnalysisCard(found);
        renderPlayers();
        renderControls(editing, over);
        renderSettings();
        renderCollection();
        $("status").textContent = controller.status();
        $("notice").textContent = state.notice?.text ?? "";
        $("notice").hidden = !state.notice;
        $("notice").dataset.kind = state.notice?.kind ?? "info";
        document.body.dataset.engine = state.engineState;
        if (state.engineModule) {
            document.body.dataset.engineModule = state.engineModule;
            $("engine-module").textContent =
                state.engineModule === "simd" ? "WebAssembly with SIMD" : "WebAssembly";
        }
        const { link, whole } = shareLink(tree, node, state.person);
        $("share-link").value = link;
        $("share-scope").textContent = whole
            ? "The link carries the whole game, its variations and reviews."
            : "The game is too large for a link: it carries the line on the board only.";
    }

    function parseName(name, board) {
        const match = /^([a-t])(\d{1,2})$/.exec(name ?? "");
        if (!match) return {};
        return { x: match[1].charCodeAt(0) - 97, y: board.height - Number(match[2]) };
    }

    // The engine card and the bar: the report's number, words and facts, or why there is none.
    function renderEngineCard(found, names, node) {
        const fields = [
            "info-move",
            "info-notations",
            "info-depth",
            "info-score",
            "info-ending",
            "info-speed",
            "info-source",
        ];
        for (const id of fields) $(id).textContent = "–";
        delete $("info-ending").dataset.threat;
        $("info-move-label").textContent = found?.played ? "Played" : "Best";
        if (!found) {
            const words =
                state.mode === "edit"
                    ? "No search of this position yet."
                    : node.parent
                      ? "No search of this position."
                      : "No score yet.";
            return renderEvalBar(null, words, "");
        }
        const height = state.mode === "edit" ? state.editor.board.height : state.tree.height;
        if (found.move) {
            $("info-move").textContent = pointName(found.move.x, found.move.y, height);
            $("info-notations").textContent = pointNotations(found.move.x, found.move.y, height);
        }
        if (found.depth !== null) $("info-depth").textContent = found.depth;
        if (found.ending) $("info-ending").textContent = found.ending;
        if (found.threat) $("info-ending").dataset.threat = found.threat;
        if (found.speed !== null) $("info-speed").textContent = describeSpeed(found.speed);
        $("info-source").textContent = SOURCE_WORDS[found.source];
        if (!found.score)
            return renderEvalBar(
                null,
                found.ending ? `No score: ${found.ending}.` : "No score for this position.",
                "",
            );
        $("info-score").textContent = scoreText(found.score);
        renderEvalBar(barFraction(found.score), standingWords(found.score, names), scoreText(found.score));
    }

    // The analysis card: live analysis' depth and why it stopped, and the lines of the report
    // on the board (the same report as the engine card's).
    function renderAnalysisCard(found) {
        const { live } = state;
        const analysed = found?.source === "analysis" ? found : null;
        let words = live.words;
        if (!live.on)
            words = "Analyse shows the engine's best moves here, deeper and deeper, until you stop it.";
        else if (live.running && !analysed) words = "Analysing…";
        else if (live.running && analysed && live.node === state.node) words = "";
        renderAnalysis(
            {
                depth: analysed?.depth ?? 0,
                going: live.running && live.node === state.node,
                words,
                lines: (analysed?.lines ?? []).map((c) => ({
                    ...c,
                    label: c.score ? scoreText(c.score) : "–",
                })),
                previewed: live.previewed,
            },
            controller.previewLine,
        );
        const summary = controller.reviewSummary();
        $("review-summary").textContent = summary;
        $("review-summary").hidden = !summary;
        $("analyse-position").setAttribute("aria-pressed", String(live.on));
        $("analyse-position").textContent = !live.on
            ? "Analyse"
            : live.running
              ? "Stop analysis"
              : "Analysis off";
        $("review-game").textContent = state.review.running ? "Cancel review" : "Review game";
        $("review-progress").hidden = !state.review.running;
        $("review-progress").max = Math.max(1, state.review.total);
        $("review-progress").value = state.review.done;
    }

    // The graph over the line on the board: each position with a score, from the same report the
    // cards show for it.
    function renderGraph(names) {
        const line = pathTo(lineEnd(state.node));
        const points = [];
        [state.tree.root, ...line].forEach((move, ply) => {
            const score = controller.scoreOf(move);
            if (!score) return;
            points.push({
                ply,
                fraction: barFraction(score),
                words: `${scoreText(score)}, ${standingWords(score, names)}`,
                mark: move.review?.mark ?? "",
            });
        });
        renderEvalGraph(points, line.length, plyOf(state.node), controller.goToPly);
    }

    function renderPlayers() {
        const { black, white } = state.tree;
        $("player-black").textContent = black || "Black";
        $("player-white").textContent = white || "White";
        const over = state.mode === "play" && controller.overAt();
        const toMove = state.mode === "edit" ? state.editor.toMove : controller.toMove();
        for (const colour of [BLACK, WHITE]) {
            const element = document.querySelector(`.player[data-stone="${COLOUR_NAMES[colour]}"]`);
            const moving = !over && toMove === colour;
            element.classList.toggle("to-move", moving);
            if (moving) element.setAttribute("aria-current", "true");
            else element.removeAttribute("aria-current");
        }
    }

    function renderControls(editing, over) {
        const { node } = state;
        const ply = plyOf(node);
        const total = plyOf(lineEnd(node));
        $("move-number").textContent = `Move ${ply} of ${total}`;
        // A control that cannot be used now is disabled, and its title says why.
        const allow = (id, enabled, why) => {
            const control = $(id);
            control.dataset.title ??= control.title;
            control.disabled = !enabled;
            control.title = enabled ? control.dataset.title : why;
        };
        const stepWhy = (why) => (editing ? "Leave the position editor first" : why);
        allow("first-move", !editing && ply > 0, stepWhy("At the start"));
        allow("prev-move", !editing && ply > 0, stepWhy("At the start"));
        allow("next-move", !editing && ply < total, stepWhy("At the last move"));
        allow("last-move", !editing && ply < total, stepWhy("At the last move"));
        allow("make-main-line", !editing && !isMainLine(node), "This line is the main line");
        allow("delete-from-here", !editing && node.parent, "At the start: no move to delete");
        const against = "Only in a game against the engine";
        allow(
            "resign",
            !editing && state.person && !controller.overAt(lineEnd(node)),
            state.person ? "The game is over" : against,
        );
        allow("undo", !editing && state.person, against);
        allow("hint", !editing && !over, "The game is over in this position");
        const hasAnalysis = state.engineModule !== null && controller.engineHasAnalysis();
        const noAnalysis = hasAnalysis ? "" : "This engine build has no analysis";
        allow("analyse-position", !editing && hasAnalysis, noAnalysis || "Leave the position editor first");
        allow(
            "review-game",
            !editing && hasAnalysis && (state.review.running || total > 0),
            noAnalysis || "No move to review",
        );
        $("editor-panel").hidden = !editing;
        $("edit-position").disabled = editing;
        $("play-suggestion").disabled = !state.editor.suggestion;
    }

    // The settings' controls show the settings held in the state.
    function renderSettings() {
        const { settings } = state;
        const set = (id, value) => {
            if ($(id).value !== String(value)) $(id).value = String(value);
        };
        set("width", settings.width);
        set("height", settings.height);
        set("person-colour", settings.personColour);
        set("level", settings.level);
        const time = String(settings.timeMs);
        if (![...$("time-per-move").options].some((o) => o.value === time))
            $("time-per-move").append(new Option(`${settings.timeMs / 1000} s`, time));
        set("time-per-move", time);
        set("analysis-lines-count", settings.lines);
        set("depth-time", settings.depthMs);
        set("assigned-moves", settings.assigned);
        $("show-numbers").checked = settings.showNumbers;
        $("tap-twice").checked = settings.tapTwice;
        const full = settings.level === "full";
        $("time-per-move").disabled = !full;
        $("time-per-move").title = full
            ? ""
            : "The level searches to a fixed depth; choose Full strength to set the time";
        set("to-move", COLOUR_NAMES[state.editor.toMove]);
        for (const radio of document.querySelectorAll("input[name=tool]"))
            radio.checked = radio.value === state.editor.tool;
    }

    let shownCollection = null;

    function renderCollection() {
        const collection = state.collection;
        $("collection").hidden = !collection || collection.games.length < 2;
        if (collection !== shownCollection || collection?.changed) {
            shownCollection = collection;
            const select = $("collection-game");
            select.replaceChildren(
                ...(collection?.games ?? []).map(({ tree, error }, i) => {
                    const option = new Option(
                        error ? `${i + 1}. unreadable: ${error.message}` : controller.describeGame(tree, i),
                        String(i),
                    );
                    option.disabled = Boolean(error);
                    return option;
                }),
            );
            sizeBoard();
        }
        if (collection) {
            const option = $("collection-game").options[collection.index];
            if (option) {
                const text = controller.describeGame(
                    collection.games[collection.index].tree,
                    collection.index,
                );
                if (option.textContent !== text) option.textContent = text;
            }
            $("collection-game").value = String(collection.index);
        }
    }

    return render;
}

export function fillSettingControls() {
    for (const id of ["width", "height"])
        for (let n = 5; n <= 20; n++) $(id).append(new Option(String(n), String(n)));
    $("level").replaceChildren(...LEVELS.map((l) => new Option(l.name, l.key)));
    $("analysis-lines-count").replaceChildren(
        ...Array.from({ length: MAX_LINES }, (_, i) => new Option(String(i + 1), String(i + 1))),
    );
}
