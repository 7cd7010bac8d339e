// The board view and the pictures beside it: the board's points (built once per size, drawn
// from one view of the state), the cursor and keys, the move list, the evaluation bar and graph.
import { BLACK, EMPTY, cellAt, pointName, columnName } from "./board.js";

export const COLOUR_NAMES = { [BLACK]: "black", 2: "white" };
// How a reviewed move's mark reads, and its symbol on the stone and in the move list.
export const MARK_SYMBOLS = { inaccuracy: "?!", mistake: "?", losing: "??", "missed-win": "?#" };
export const MARK_WORDS = {
    inaccuracy: "an inaccuracy",
    mistake: "a mistake",
    losing: "the losing move",
    "missed-win": "a missed win",
};
// The cell size's limits in pixels: the largest that still reads as a board on a laptop, and
// the smallest a finger can still hit with "tap twice to play".
const MAX_CELL = 44;
const MIN_CELL = 14;
// The room kept under the board and its bars, in pixels (the gaps between them and a margin).
const BELOW_BOARD = 36;
const SVG = "http://www.w3.org/2000/svg";

const $ = (id) => document.getElementById(id);
const cursor = { x: 7, y: 7 };

function isStarPoint(board, x, y) {
    if (board.width < 13 || board.height < 13) return false;
    const xs = [3, board.width >> 1, board.width - 4];
    const ys = [3, board.height >> 1, board.height - 4];
    const cx = xs.indexOf(x);
    const cy = ys.indexOf(y);
    return cx >= 0 && cy >= 0 && (cx !== 1) === (cy !== 1);
}

function label(kind, text) {
    const span = document.createElement("span");
    span.className = "label " + kind;
    span.setAttribute("aria-hidden", "true");
    span.textContent = text;
    return span;
}

// One button per intersection, data-x/data-y in the engine's coordinates (y from the top); the
// labels read as players write points (rows numbered from the bottom).
export function buildBoard(board) {
    const element = $("board");
    element.replaceChildren();
    element.style.setProperty("--columns", board.width);
    element.style.setProperty("--rows", board.height);
    element.dataset.width = board.width;
    element.dataset.height = board.height;
    cursor.x = Math.min(cursor.x, board.width - 1);
    cursor.y = Math.min(cursor.y, board.height - 1);
    element.append(label("corner", ""));
    for (let x = 0; x < board.width; x++) element.append(label("column", columnName(x)));
    for (let y = 0; y < board.height; y++) {
        element.append(label("row", String(board.height - y)));
        for (let x = 0; x < board.width; x++) {
            const point = document.createElement("button");
            point.type = "button";
            point.className = "point";
            point.dataset.x = x;
            point.dataset.y = y;
            if (x === 0) point.classList.add("edge-left");
            if (x === board.width - 1) point.classList.add("edge-right");
            if (y === 0) point.classList.add("edge-top");
            if (y === board.height - 1) point.classList.add("edge-bottom");
            if (isStarPoint(board, x, y)) point.classList.add("star");
            point.tabIndex = x === cursor.x && y === cursor.y ? 0 : -1;
            element.append(point);
        }
    }
    sizeBoard();
}

// The cell size that fits the board across its column (the panel beside it on a laptop, the
// screen's width on a phone) and, with the bars of review and analysis buttons under it, in the
// window's height below where it starts, so that board and bars are seen together without
// scrolling.
export function sizeBoard() {
    const element = $("board");
    const columns = Number(element.dataset.width);
    const rows = Number(element.dataset.height);
    if (!columns || !rows) return;
    // On a phone the board's area only groups its parts (display: contents): the page's width counts.
    let area = document.querySelector(".board-area");
    if (getComputedStyle(area).display === "contents") area = area.parentElement;
    const width = area.clientWidth - 8;
    const top = element.getBoundingClientRect().top + window.scrollY;
    const bars = $("board-bar").offsetHeight + document.querySelector(".board-tools").offsetHeight;
    const height = window.innerHeight - top - bars - BELOW_BOARD;
    // The labels and the padding take about 1.3 cells across and down (less on a phone: --extra).
    const extra = Number(getComputedStyle(element).getPropertyValue("--extra")) || 1.3;
    const cell = Math.floor(Math.min(width / (columns + extra), height / (rows + 1.3), MAX_CELL));
    element.style.setProperty("--cell", Math.max(cell, MIN_CELL) + "px");
}

function setFlag(point, key, value) {
    if (value === null || value === undefined || value === false) delete point.dataset[key];
    else point.dataset[key] = value === true ? "" : value;
}

// Draws the board from one view of the state:
//   board, numbers (Map index -> move number), last {x, y}, winning (Set of indices),
//   suggestion {x, y, colour}, candidates [{x, y, label?}] best first (label: the score to
//   show in place of the rank), preview {x, y, colour}, line [{x, y, colour}] (a line shown
//   as numbered see-through stones),
//   marks (Map index -> a reviewed move's mark), better {x, y, colour} (the engine's better move
//   for the marked move on the board, a ghost stone), showNumbers, editing, over.
export function renderBoard(view) {
    const { board } = view;
    const rank = new Map((view.candidates ?? []).map((c, i) => [c.y * board.width + c.x, i + 1]));
    const labels = new Map((view.candidates ?? []).map((c) => [c.y * board.width + c.x, c.label]));
    const line = new Map((view.line ?? []).map((m, i) => [m.y * board.width + m.x, { ...m, n: i + 1 }]));
    for (const point of $("board").querySelectorAll(".point")) {
        const x = Number(point.dataset.x);
        const y = Number(point.dataset.y);
        const index = y * board.width + x;
        const colour = cellAt(board, x, y);
        const parts = [pointName(x, y, board.height)];
        setFlag(point, "stone", colour === EMPTY ? null : COLOUR_NAMES[colour]);
        if (colour !== EMPTY) parts.push(COLOUR_NAMES[colour]);
        const number = view.numbers.get(index);
        setFlag(point, "move", number);
        const last = view.last && view.last.x === x && view.last.y === y;
        setFlag(point, "last", last);
        if (last) parts.push("last move");
        setFlag(point, "win", view.winning.has(index));
        if (view.winning.has(index)) parts.push("five in a row");
        const suggested = view.suggestion && view.suggestion.x === x && view.suggestion.y === y;
        setFlag(point, "suggest", suggested ? COLOUR_NAMES[view.suggestion.colour] : null);
        if (suggested) parts.push("engine's move");
        setFlag(point, "candidate", rank.get(index));
        setFlag(point, "score", labels.get(index));
        if (rank.has(index))
            parts.push(`candidate ${rank.get(index)}${labels.get(index) ? `, ${labels.get(index)}` : ""}`);
        const mark = view.marks?.get(index);
        setFlag(point, "mark", mark ?? null);
        setFlag(point, "markSymbol", mark ? MARK_SYMBOLS[mark] : null);
        if (mark) parts.push(MARK_WORDS[mark]);
        const better = view.better && view.better.x === x && view.better.y === y && colour === EMPTY;
        setFlag(point, "better", better ? COLOUR_NAMES[view.better.colour] : null);
        if (better) parts.push("the engine's better move");
        const shown = line.get(index);
        setFlag(point, "lineMove", shown?.n);
        setFlag(point, "lineStone", shown ? COLOUR_NAMES[shown.colour] : null);
        if (shown) parts.push(`line move ${shown.n}`);
        point.textContent =
            shown && colour === EMPTY ? shown.n : view.showNumbers && number !== undefined ? number : "";
        const preview = view.preview && view.preview.x === x && view.preview.y === y;
        setFlag(point, "preview", preview ? COLOUR_NAMES[view.preview.colour] : null);
        if (preview) parts.push("tap again to play");
        point.setAttribute("aria-label", parts.join(", "));
    }
    const element = $("board");
    element.classList.toggle("numbers", view.showNumbers);
    element.classList.toggle("editing", view.editing);
    element.classList.toggle("over", view.over);
}

// Clicks and keys on the board: onPoint(x, y) for a click, Enter or Space; Shift and an arrow key
// move the cursor (the arrows alone step through the game, wherever the focus is).
export function listenToBoard(onPoint) {
    const element = $("board");
    element.addEventListener("click", (event) => {
        const point = event.target.closest(".point");
        if (!point) return;
        const x = Number(point.dataset.x);
        const y = Number(point.dataset.y);
        moveCursor(x, y, false);
        onPoint(x, y);
    });
    element.addEventListener("keydown", (event) => {
        const step = ARROWS[event.key];
        if (!step || !event.shiftKey) return; // Enter and Space reach the focused button as a click
        event.preventDefault();
        moveCursor(cursor.x + step[0], cursor.y + step[1], true);
    });
    element.addEventListener("focusin", (event) => {
        const point = event.target.closest(".point");
        if (point) moveCursor(Number(point.dataset.x), Number(point.dataset.y), false);
    });
}

const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

function moveCursor(x, y, focus) {
    const element = $("board");
    cursor.x = Math.max(0, Math.min(Number(element.dataset.width) - 1, x));
    cursor.y = Math.max(0, Math.min(Number(element.dataset.height) - 1, y));
    for (const point of element.querySelectorAll(".point[tabindex='0']")) point.tabIndex = -1;
    const target = element.querySelector(`.point[data-x='${cursor.x}'][data-y='${cursor.y}']`);
    target.tabIndex = 0;
    if (focus) target.focus();
}

// The move list: the main line as one entry per move (li[data-ply]), each branch's other lines
// after the move they replace, inline and bracketed as a player writes them, nested as deep
// as they go. The node on the board is marked; a click on any move selects its node.
export function renderMoveTree(tree, current, onSelect) {
    const list = $("move-list");
    const items = [];
    const entry = (node, ply, tag) => {
        const element = document.createElement(tag);
        element.dataset.ply = ply;
        element.dataset.stone = COLOUR_NAMES[node.colour];
        element.textContent = pointName(node.x, node.y, tree.height);
        element.title = `Move ${ply}: ${COLOUR_NAMES[node.colour]} ${element.textContent}`;
        const mark = node.review?.mark;
        if (mark) {
            const best = node.parent.review?.best ?? "";
            element.dataset.mark = mark;
            const symbol = document.createElement("b");
            symbol.className = "symbol";
            symbol.textContent = MARK_SYMBOLS[mark];
            element.append(symbol);
            element.title += ` (${MARK_WORDS[mark]}${best ? `; the engine's best: ${best}` : ""})`;
            if (best) {
                const hint = document.createElement("small");
                hint.className = "best";
                hint.textContent = `best ${best}`;
                element.append(hint);
            }
        }
        if (node.review?.assigned) {
            element.dataset.assigned = "";
            element.title += " (assigned opening move, not judged)";
        }
        if (node.comment) {
            const comment = document.createElement("small");
            comment.className = "comment";
            comment.textContent = node.comment;
            element.append(comment);
        }
        if (node === current) element.setAttribute("aria-current", "step");
        element.addEventListener("click", () => onSelect(node));
        return element;
    };
    // A variation: its first move and its main continuation, each branch on the way bracketed
    // after the move it replaces.
    const variation = (first, ply) => {
        const span = document.createElement("span");
        span.className = "variation";
        const move = (node, at) => {
            const element = entry(node, at, "span");
            element.classList.add("move");
            span.append(element);
        };
        move(first, ply);
        let node = first;
        let at = ply;
        while (node.children.length) {
            const [main, ...others] = node.children;
            at++;
            move(main, at);
            for (const other of others) span.append(variation(other, at));
            node = main;
        }
        return span;
    };
    let node = tree.root;
    let ply = 0;
    while (node.children.length) {
        const [main, ...others] = node.children;
        ply++;
        items.push(entry(main, ply, "li"));
        if (others.length) {
            const holder = document.createElement("li");
            holder.className = "variations";
            for (const other of others) holder.append(variation(other, ply));
            items.push(holder);
        }
        node = main;
    }
    list.replaceChildren(...items);
    // Scrolls the list alone (scrollIntoView would move the whole page on a phone); the first row
    // stays whole at the start.
    const shown = list.querySelector("[aria-current]");
    list.scrollTop = shown ? Math.max(0, shown.offsetTop - list.clientHeight / 2) : 0;
}

// The evaluation bar: `fraction` of it for black (0 to 1) and the score's number on it. Without a
// score it stays in its place, empty, so that the board does not move.
export function renderEvalBar(fraction, words, number) {
    const bar = $("eval-bar");
    bar.classList.toggle("empty", fraction === null);
    bar.style.setProperty("--black", `${((fraction ?? 0.5) * 100).toFixed(1)}%`);
    $("eval-number").textContent = number;
    $("eval-words").textContent = words;
}

// The evaluation graph over a line of `total` moves: points [{ply, fraction, words, mark}]
// (black's share, 0 to 1; ply 0 the starting position), a zero line, the sides named, the
// shown position marked; a click on a point selects its position.
export function renderEvalGraph(points, total, shownPly, onSelect) {
    const svg = $("eval-graph");
    const width = 300;
    const height = 90;
    const left = 4;
    const right = width - 4;
    const xOf = (ply) => (total === 0 ? width / 2 : left + (ply / total) * (right - left));
    const yOf = (fraction) => 6 + (1 - fraction) * (height - 12);
    const children = [];
    const make = (name, attributes, text) => {
        const element = document.createElementNS(SVG, name);
        for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
        if (text !== undefined) element.textContent = text;
        children.push(element);
        return element;
    };
    make("line", { x1: 0, x2: width, y1: yOf(0.5), y2: yOf(0.5), class: "axis" });
    make("text", { x: 2, y: 11, class: "label" }, "black ahead");
    make("text", { x: 2, y: height - 3, class: "label" }, "white ahead");
    make("text", { x: width - 2, y: yOf(0.5) - 3, class: "label end" }, `move ${total}`);
    if (total > 0) make("line", { x1: xOf(shownPly), x2: xOf(shownPly), y1: 0, y2: height, class: "shown" });
    if (points.length > 1)
        make("polyline", {
            points: points.map((p) => `${xOf(p.ply)},${yOf(p.fraction)}`).join(" "),
            class: "trace",
        });
    for (const point of points) {
        // A see-through disc around each point takes a finger's tap.
        make("circle", {
            cx: xOf(point.ply),
            cy: yOf(point.fraction),
            r: 12,
            class: "target",
        }).addEventListener("click", () => onSelect(point.ply));
        const circle = make("circle", {
            cx: xOf(point.ply),
            cy: yOf(point.fraction),
            r: point.mark ? 4.5 : 3.5,
            "data-ply": point.ply,
            tabindex: -1,
        });
        if (point.mark) circle.dataset.mark = point.mark;
        circle.classList.toggle("forced", point.fraction === 0 || point.fraction === 1);
        if (point.ply === shownPly) circle.classList.add("current");
        const title = document.createElementNS(SVG, "title");
        const mark = point.mark ? ` (${MARK_WORDS[point.mark]})` : "";
        title.textContent = `${point.ply ? `After move ${point.ply}` : "Start"}: ${point.words}${mark}`;
        circle.append(title);
        circle.addEventListener("click", () => onSelect(point.ply));
    }
    svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
    svg.replaceChildren(...children);
}

// The analysis card: the depth, the words, the lines ([{move, score, line: ["h8", ...]}], best
// first) with the previewed one marked; a click on a line calls onLine(index).
export function renderAnalysis({ depth, going, words, lines, previewed }, onLine) {
    $("analysis-depth").textContent = depth ? `depth ${depth}` : "";
    $("analysis-depth").classList.toggle("going", Boolean(going));
    $("analysis-words").textContent = words;
    $("analysis-words").hidden = !words;
    const items = lines.map((line, i) => {
        const item = document.createElement("li");
        item.dataset.line = i + 1;
        const score = document.createElement("span");
        score.className = "score";
        score.textContent = line.label;
        item.append(score, ` ${line.line.join(" ")}`);
        item.title = line.ending ? `${line.move}: ${line.ending}` : `${line.move}: ${line.label}`;
        if (previewed === i) item.setAttribute("aria-current", "true");
        item.addEventListener("click", () => onLine(i));
        return item;
    });
    $("analysis-lines").replaceChildren(...items);
}
