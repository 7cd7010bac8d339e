// The board view and the pictures beside it: the board's points (built once per size, drawn
// from one view of the state), the cursor and keys, the move list, the evaluation bar and graph.
import { BLACK, EMPTY, cellAt, pointName, columnName } from "./board.js";

export const COLOUR_NAMES = { [BLACK]: "black", 2: "white" };
// The cell size's limits in pixels: the largest that still reads as a board on a laptop, and
// the smallest a finger can still hit with "tap twice to play".
const MAX_CELL = 44;
const MIN_CELL = 14;
// The window width below which the panel goes under the board (style.css has the same figure),
// and the share of the window's height the board may take beside the panel and above it.
const NARROW_WINDOW = 820;
const BOARD_HEIGHT_SHARE = { wide: 0.8, narrow: 0.7 };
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

// The cell size that fits the board beside the panel on a laptop and across a phone.
export function sizeBoard() {
    const element = $("board");
    const columns = Number(element.dataset.width);
    const rows = Number(element.dataset.height);
    const area = document.querySelector(".board-area");
    const width = area.clientWidth - 8;
    const share = window.innerWidth > NARROW_WINDOW ? BOARD_HEIGHT_SHARE.wide : BOARD_HEIGHT_SHARE.narrow;
    const height = window.innerHeight * share;
    const cell = Math.floor(Math.min(width / (columns + 1), height / (rows + 1), MAX_CELL));
    element.style.setProperty("--cell", Math.max(cell, MIN_CELL) + "px");
}

function setFlag(point, key, value) {
    if (value === null || value === undefined || value === false) delete point.dataset[key];
    else point.dataset[key] = value === true ? "" : value;
}

// Draws the board from one view of the state:
//   board, numbers (Map index -> move number), last {x, y}, winning (Set of indices),
//   suggestion {x, y, colour}, candidates [{x, y}] best first, preview {x, y, colour},
//   showNumbers, editing, over.
export function renderBoard(view) {
    const { board } = view;
    const rank = new Map((view.candidates ?? []).map((c, i) => [c.y * board.width + c.x, i + 1]));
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
        point.textContent = view.showNumbers && number !== undefined ? number : "";
        const last = view.last && view.last.x === x && view.last.y === y;
        setFlag(point, "last", last);
        if (last) parts.push("last move");
        setFlag(point, "win", view.winning.has(index));
        if (view.winning.has(index)) parts.push("five in a row");
        const suggested = view.suggestion && view.suggestion.x === x && view.suggestion.y === y;
        setFlag(point, "suggest", suggested ? COLOUR_NAMES[view.suggestion.colour] : null);
        if (suggested) parts.push("engine's move");
        setFlag(point, "candidate", rank.get(index));
        if (rank.has(index)) parts.push(`candidate ${rank.get(index)}`);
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

// Clicks and keys on the board: onPoint(x, y) for a click, Enter or Space; arrow keys move the
// cursor (the record's own keys are elsewhere and do not clash).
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
        if (!step) return; // Enter and Space reach the focused button as a click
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

// The move list: one entry per move with data-ply, the shown position's move marked.
export function renderMoveList(moves, height, shownPly, onSelect) {
    const list = $("move-list");
    const items = moves.map((move, i) => {
        const item = document.createElement("li");
        item.dataset.ply = i + 1;
        item.dataset.stone = COLOUR_NAMES[move.colour];
        item.textContent = pointName(move.x, move.y, height);
        item.title = `Move ${i + 1}: ${COLOUR_NAMES[move.colour]} ${item.textContent}`;
        if (i + 1 === shownPly) item.setAttribute("aria-current", "step");
        item.addEventListener("click", () => onSelect(i + 1));
        return item;
    });
    list.replaceChildren(...items);
    // Scrolls the list alone (scrollIntoView would move the whole page on a phone).
    const shown = list.querySelector("[aria-current]");
    if (shown) list.scrollTop = shown.offsetTop - list.clientHeight / 2;
}

// The evaluation bar: `fraction` of it for black (0 to 1), or empty when there is no score.
export function renderEvalBar(fraction, words) {
    const bar = $("eval-bar");
    bar.hidden = fraction === null;
    if (fraction !== null) bar.style.setProperty("--black", `${(fraction * 100).toFixed(1)}%`);
    $("eval-words").textContent = words;
}

// The evaluation graph over the game: marks [{ply, fraction}] (black's share, forced results
// at 0 or 1) across `total` moves, the shown move marked; a click on a mark selects its move.
export function renderEvalGraph(marks, total, shownPly, onSelect) {
    const svg = $("eval-graph");
    const width = 300;
    const height = 80;
    const xOf = (ply) => (total <= 1 ? width / 2 : ((ply - 1) / (total - 1)) * (width - 8) + 4);
    const yOf = (fraction) => 4 + (1 - fraction) * (height - 8);
    const children = [];
    const make = (name, attributes) => {
        const element = document.createElementNS(SVG, name);
        for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
        children.push(element);
        return element;
    };
    make("line", { x1: 0, x2: width, y1: height / 2, y2: height / 2, class: "axis" });
    if (shownPly > 0 && total > 0)
        make("line", { x1: xOf(shownPly), x2: xOf(shownPly), y1: 0, y2: height, class: "shown" });
    if (marks.length > 1)
        make("polyline", {
            points: marks.map((m) => `${xOf(m.ply)},${yOf(m.fraction)}`).join(" "),
            class: "trace",
        });
    for (const mark of marks) {
        const circle = make("circle", {
            cx: xOf(mark.ply),
            cy: yOf(mark.fraction),
            r: 4,
            "data-ply": mark.ply,
            tabindex: -1,
        });
        circle.classList.toggle("forced", mark.fraction === 0 || mark.fraction === 1);
        if (mark.ply === shownPly) circle.classList.add("current");
        const title = document.createElementNS(SVG, "title");
        title.textContent = `Move ${mark.ply}: ${mark.words}`;
        circle.append(title);
        circle.addEventListener("click", () => onSelect(mark.ply));
    }
    svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
    svg.replaceChildren(...children);
}
