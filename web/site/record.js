// Game records in and out: SGF with its variations (one game or a collection), a plain move
// string in the page's notation, the share link's text and the saved game. Everything read is
// checked stone by stone (tree.js), so a record that reads is one the page can show.
//
// The SGF reader is our own rather than an npm one: it is small, it names the line and column
// of what is wrong in a sentence a person can act on, and it needs no bundler in the site.
import { BLACK, WHITE, EMPTY, pointName, parsePointName } from "./board.js";
import { SCORE_WIN, SCORE_DECISIVE } from "./reports.js";
import {
    MIN_SIZE,
    MAX_SIZE,
    RecordError,
    makeTree,
    addMove,
    checkTree,
    otherColour,
    pathTo,
    mainLineEnd,
    treeFromRecord,
    positionAt,
} from "./tree.js";

export { MIN_SIZE, MAX_SIZE, RecordError };

// A gomoku record is a few kilobytes; anything much larger is not one.
export const MAX_RECORD_BYTES = 1 << 20;

const COLOUR_LETTER = { [BLACK]: "B", [WHITE]: "W" };

// The result of the main line: a five on the board decides it; otherwise a recorded win was
// a resignation (or a loss on time), which the page shows as resigned.
function settleResult(tree, recorded) {
    const { over } = positionAt(tree, mainLineEnd(tree.root));
    tree.result =
        over || !recorded || recorded.winner === EMPTY ? null : { winner: recorded.winner, resigned: true };
    return tree;
}

// ---------------------------------------------------------------------------------------------
// SGF.

const sgfPoint = ({ x, y }) => String.fromCharCode(97 + x, 97 + y);
const sgfText = (text) => text.replace(/[\]\\]/g, (c) => "\\" + c);
// A move with its review and its comment (the review's sentence first, the comment after a
// blank line).
function sgfMove(node, height) {
    const [marks, said, codes] = node.review?.mark !== undefined ? sgfReview(node, height) : ["", "", ""];
    const comment = [said, node.comment].filter(Boolean).join("\n\n");
    return `;${COLOUR_LETTER[node.colour]}[${sgfPoint(node)}]${marks}${comment ? `C[${sgfText(comment)}]` : ""}${codes}`;
}

// ---------------------------------------------------------------------------------------------
// A reviewed move in SGF, as the command-line review writes it: BM[2] for a losing move or a
// missed win, BM[1] for a mistake, DO[] for an inaccuracy, and a comment that starts with the
// mark and gives the mover's score before and after the move and the engine's best move there:
//   C[Mistake. Black h8: +120 before, -300 after. Best i9.]

const REVIEW_MARKS = ["inaccuracy", "mistake", "losing", "missed-win"];
const MARK_PROPERTY = { "missed-win": "BM[2]", losing: "BM[2]", mistake: "BM[1]", inaccuracy: "DO[]" };

// A score as the review's comments write it: "+120", a proven forced result in words ("win in
// 3"), or the engine's unproven one ("win (estimate)").
function reviewScoreText(score, proven) {
    const moves = Math.ceil((SCORE_WIN - Math.abs(score)) / 2);
    if (Math.abs(score) > SCORE_DECISIVE && Math.abs(score) <= SCORE_WIN)
        return `${score > 0 ? "win" : "loss"} ${proven === false ? "(estimate)" : `in ${Math.max(1, moves)}`}`;
    return score > 0 ? `+${score}` : `${score}`;
}

// The review's scores for programs, as OXB[] and OXA[] hold them (the mover's view): "+120",
// "-45", "W0" / "L0" for a five on the board, "W3" / "L2" for a proven forced result in the
// winner's moves, "W?" / "L?" for the engine's unproven one. {score, proven}, or null.
function readScoreCode(code) {
    if (code === undefined) return null;
    const forced = /^([WL])(\d+|\?)$/.exec(code);
    if (forced) {
        const sign = forced[1] === "W" ? 1 : -1;
        if (forced[2] === "?") return { score: sign * (SCORE_DECISIVE + 1), proven: false };
        // W0: the five is on the board.
        if (forced[2] === "0") return { score: sign * SCORE_WIN, proven: true };
        return { score: sign * (SCORE_WIN - 2 * Number(forced[2]) + 1), proven: true };
    }
    return /^[+-]?\d+$/.test(code) ? { score: Number(code), proven: false } : null;
}

function scoreCode(score, proven) {
    if (Math.abs(score) === SCORE_WIN) return score > 0 ? "W0" : "L0";
    if (Math.abs(score) > SCORE_DECISIVE && Math.abs(score) <= SCORE_WIN) {
        const moves = Math.max(1, Math.ceil((SCORE_WIN - Math.abs(score)) / 2));
        return `${score > 0 ? "W" : "L"}${proven === false ? "?" : moves}`;
    }
    return score > 0 ? `+${score}` : `${score}`;
}

function readReviewScore(text) {
    const forced = /^(win|loss) in (\d+)$/.exec(text);
    if (forced) return (forced[1] === "win" ? 1 : -1) * (SCORE_WIN - 2 * Number(forced[2]) + 1);
    return /^[+-]?\d+$/.test(text) ? Number(text) : null;
}

function sgfReview(node, height) {
    const { mark } = node.review;
    const before = node.parent.review?.score;
    const after = node.review.score;
    const best = node.parent.review?.best;
    let comment = mark ? `${mark[0].toUpperCase()}${mark.slice(1)}. ` : "";
    comment += `${node.colour === BLACK ? "Black" : "White"} ${pointName(node.x, node.y, height)}`;
    if (before !== undefined && after !== undefined)
        comment += `: ${reviewScoreText(before, node.parent.review?.proven)} before, ${reviewScoreText(-after, node.review.proven)} after`;
    comment += ".";
    if (best && best !== pointName(node.x, node.y, height)) comment += ` Best ${best}.`;
    let codes = "";
    if (before !== undefined && after !== undefined)
        codes = `OXB[${scoreCode(before, node.parent.review?.proven)}]OXA[${scoreCode(-after, node.review.proven)}]`;
    if (best && best !== pointName(node.x, node.y, height)) codes += `OXM[${best}]`;
    return [MARK_PROPERTY[mark] ?? "", comment, codes];
}

// The review a move's SGF properties hold, on the move's node and its parent's (the position
// before it): the mark, the scores, the best move. Any other comment is kept on the node.
function readSgfReview(properties, node) {
    const text = properties.C?.[0] ?? "";
    const [comment, ...rest] = text.split("\n\n");
    const head = /^(Inaccuracy|Mistake|Losing|Missed-win)\. /.exec(comment);
    const scores = /: (\S+(?: in \d+)?) before, (\S+(?: in \d+)?) after/.exec(comment);
    let mark = head ? head[1].toLowerCase() : null;
    if (head || scores) {
        if (rest.length) node.comment = rest.join("\n\n");
    } else if (text.trim()) node.comment = text.trim();
    if (!mark && properties.DO) mark = "inaccuracy";
    if (!mark && properties.BM) mark = properties.BM[0] === "2" ? "losing" : "mistake";
    // The scores for programs when the file has them; the comment's words for older files.
    const before = readScoreCode(properties.OXB?.[0]);
    const after = readScoreCode(properties.OXA?.[0]);
    if (!mark && !scores && !before && !after) return;
    node.review = { mark: REVIEW_MARKS.includes(mark) ? mark : "" };
    const parent = (node.parent.review ??= {});
    const best = properties.OXM?.[0] ?? /Best ([a-t]\d{1,2})/.exec(comment)?.[1];
    if (best) parent.best = best;
    const depth = Number(properties.OXD?.[0]);
    if (Number.isInteger(depth) && depth > 0) parent.depth = depth;
    if (before || after) {
        if (before) Object.assign(parent, { score: before.score, proven: before.proven });
        if (after) Object.assign(node.review, { score: -after.score, proven: after.proven });
        return;
    }
    if (!scores) return;
    const said = [readReviewScore(scores[1]), readReviewScore(scores[2])];
    if (said[0] !== null) parent.score = said[0];
    if (said[1] !== null) node.review.score = -said[1];
}

// The reviewed scores as black's, for the graph: each node's score from its side to move.
function reviewScoresForGraph(tree) {
    const stack = [tree.root];
    while (stack.length) {
        const node = stack.pop();
        const score = node.review?.score;
        if (score !== undefined) {
            const blackToMove = node.parent ? node.colour === WHITE : colourToMoveFirst(tree) === BLACK;
            node.score = blackToMove ? score : -score;
        }
        stack.push(...node.children);
    }
}

// The moves after `node`: a run of single continuations, then one bracketed variation per
// child where the line branches (the main continuation first).
function sgfSequence(node, height) {
    let text = "";
    let at = node;
    let run = 0;
    while (at.children.length === 1) {
        at = at.children[0];
        text += (run && run % 10 === 0 ? "\n" : "") + sgfMove(at, height);
        run++;
    }
    for (const child of at.children.length > 1 ? at.children : [])
        text += `\n(${sgfMove(child, height)}${sgfSequence(child, height)})`;
    return text;
}

// The tree as one SGF game; `result` is the main line's (a five decides it, else the tree's).
export function toSgf(tree) {
    const size = tree.width === tree.height ? `${tree.width}` : `${tree.width}:${tree.height}`;
    let root = `;FF[4]GM[4]CA[UTF-8]AP[Ombrix]SZ[${size}]`;
    if (tree.black) root += `PB[${sgfText(tree.black)}]`;
    if (tree.white) root += `PW[${sgfText(tree.white)}]`;
    const { over } = positionAt(tree, mainLineEnd(tree.root));
    if (over) {
        const { winner, resigned } = over;
        root += `RE[${winner === EMPTY ? "0" : COLOUR_LETTER[winner] + "+" + (resigned ? "R" : "")}]`;
    }
    for (const colour of [BLACK, WHITE]) {
        const stones = tree.setup.filter((s) => s.colour === colour);
        if (stones.length)
            root += "A" + COLOUR_LETTER[colour] + stones.map((s) => `[${sgfPoint(s)}]`).join("");
    }
    if (tree.root.comment) root += `C[${sgfText(tree.root.comment)}]`;
    const moves = sgfSequence(tree.root, tree.height);
    return `(${root}${moves.startsWith("\n") ? "" : "\n"}${moves})\n`;
}

// The SGF text's games as read: each {nodes: [{PROP: [values]}], variations: [same]}.
function sgfGames(text) {
    let i = 0;
    const where = (at) => {
        const before = text.slice(0, at).split("\n");
        return `line ${before.length}, column ${before[before.length - 1].length + 1}`;
    };
    const fail = (message) => {
        throw new RecordError(message);
    };
    const skipSpace = () => {
        while (i < text.length && /\s/.test(text[i])) i++;
    };
    const node = () => {
        const properties = {};
        i++; // ;
        for (;;) {
            skipSpace();
            const start = i;
            while (i < text.length && /[A-Za-z]/.test(text[i])) i++;
            if (i === start) return properties;
            // Old records write idents with lower-case letters between the capitals.
            const name = text.slice(start, i).replace(/[a-z]/g, "");
            skipSpace();
            if (text[i] !== "[") fail(`The property ${name} at ${where(start)} has no value.`);
            const values = (properties[name] ??= []);
            while (text[i] === "[") {
                const open = i++;
                let value = "";
                while (i < text.length && text[i] !== "]") {
                    if (text[i] === "\\") i++;
                    value += text[i++] ?? "";
                }
                if (i >= text.length)
                    fail(`The value opened at ${where(open)} is never closed: "]" is missing.`);
                i++;
                values.push(value);
                skipSpace();
            }
        }
    };
    const game = () => {
        const open = i++;
        skipSpace();
        if (text[i] !== ";")
            fail(`The game opened at ${where(open)} has no node: ";" expected at ${where(i)}.`);
        const nodes = [];
        while (text[i] === ";") {
            nodes.push(node());
            skipSpace();
        }
        const variations = [];
        while (text[i] === "(") {
            variations.push(game());
            skipSpace();
        }
        if (i >= text.length) fail(`The game opened at ${where(open)} is never closed: ")" is missing.`);
        if (text[i] !== ")") fail(`Unexpected "${text[i]}" at ${where(i)}.`);
        i++;
        return { nodes, variations };
    };
    // A game that breaks the text's syntax after others have been read (a file cut short, most
    // often) ends the reading: the games before it are kept, it is named with its reason.
    const games = [];
    for (skipSpace(); i < text.length; skipSpace()) {
        try {
            if (text[i] !== "(") fail(`Unexpected "${text[i]}" at ${where(i)}: an SGF game starts with "(".`);
            games.push(game());
        } catch (error) {
            if (!(error instanceof RecordError) || !games.length) throw error;
            games.push({ error });
            break;
        }
    }
    return games;
}

function sgfSize(values) {
    if (!values) return [15, 15];
    const match = /^\s*(\d+)\s*(?::\s*(\d+)\s*)?$/.exec(values[0]);
    if (!match) throw new RecordError(`The board size SZ[${values[0]}] is not a number.`);
    const width = Number(match[1]);
    const height = match[2] === undefined ? width : Number(match[2]);
    if (Math.min(width, height) < MIN_SIZE || Math.max(width, height) > MAX_SIZE)
        throw new RecordError(
            `The board is ${width} x ${height}: sizes run from ${MIN_SIZE} to ${MAX_SIZE}.`,
        );
    return [width, height];
}

// Points of an SGF value: "hh", or a rectangle "aa:cc" (set-up stones).
function sgfPoints(value, what) {
    const single = /^([a-z])([a-z])$/.exec(value);
    if (single) return [{ x: single[1].charCodeAt(0) - 97, y: single[2].charCodeAt(0) - 97 }];
    const box = /^([a-z])([a-z]):([a-z])([a-z])$/.exec(value);
    if (!box) throw new RecordError(`${what} [${value}] is not a point.`);
    const [x1, y1, x2, y2] = box.slice(1).map((c) => c.charCodeAt(0) - 97);
    const points = [];
    for (let x = Math.min(x1, x2); x <= Math.max(x1, x2); x++)
        for (let y = Math.min(y1, y2); y <= Math.max(y1, y2); y++) points.push({ x, y });
    return points;
}

function sgfResult(values) {
    const text = (values?.[0] ?? "").trim();
    if (/^(0|Draw|Jigo)$/i.test(text)) return { winner: EMPTY, resigned: false };
    const win = /^([BW])\+(R|Resign)?/i.exec(text);
    if (!win) return null;
    return { winner: win[1].toUpperCase() === "B" ? BLACK : WHITE, resigned: Boolean(win[2]) };
}

// One SGF game read into a checked tree.
function sgfTree(game) {
    const root = game.nodes[0];
    if (root.GM && root.GM[0].trim() !== "4")
        throw new RecordError(
            `This is a record of another game (GM[${root.GM[0]}]); gomoku records have GM[4].`,
        );
    const [width, height] = sgfSize(root.SZ);
    const tree = makeTree(width, height, { black: root.PB?.[0] ?? "", white: root.PW?.[0] ?? "" });
    if (root.C?.[0]?.trim() && !root.B && !root.W) tree.root.comment = root.C[0].trim();
    // Each node's moves after `at`, `ply` moves in; returns the node of the last one.
    const readNode = (properties, at, ply) => {
        for (const [letter, colour] of [
            ["B", BLACK],
            ["W", WHITE],
        ]) {
            for (const value of properties["A" + letter] ?? []) {
                if (ply)
                    throw new RecordError(`Set-up stones (A${letter}) after move ${ply} are not supported.`);
                for (const point of sgfPoints(value, `The set-up stone A${letter}`))
                    tree.setup.push({ ...point, colour });
            }
            for (const value of properties[letter] ?? []) {
                const what = `Move ${ply + 1} (${letter}[${value}])`;
                if (value === "" || (value === "tt" && width <= 19 && height <= 19))
                    throw new RecordError(`${what} is a pass; gomoku records have none.`);
                const points = sgfPoints(value, what);
                if (points.length !== 1) throw new RecordError(`${what} is not a point.`);
                // A second variation that repeats a move stays a line of its own.
                const child = { ...points[0], colour, parent: at, children: [] };
                at.children.push(child);
                readSgfReview(properties, child);
                at = child;
                ply++;
            }
        }
        return [at, ply];
    };
    const readGame = (part, at, ply) => {
        for (const properties of part.nodes) [at, ply] = readNode(properties, at, ply);
        for (const variation of part.variations) readGame(variation, at, ply);
    };
    readGame(game, tree.root, 0);
    checkTree(tree, (ply, node) => `Move ${ply} (${COLOUR_LETTER[node.colour]}[${sgfPoint(node)}])`);
    reviewScoresForGraph(tree);
    return settleResult(tree, sgfResult(root.RE));
}

// Every game of an SGF text: [{tree, error}], one of the two null. The text's own syntax
// errors throw, as nothing after them can be trusted.
export function parseSgf(text) {
    const games = sgfGames(text);
    if (!games.length) throw new RecordError("The SGF text holds no game.");
    return games.map((game) => {
        if (game.error) return { tree: null, error: game.error };
        try {
            return { tree: sgfTree(game), error: null };
        } catch (error) {
            if (!(error instanceof RecordError)) throw error;
            return { tree: null, error };
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Moves in the page's notation: "h8 i9 j10" or "h8i9j10", black first.

export function moveString(record, ply = record.moves.length) {
    return record.moves
        .slice(0, ply)
        .map((m) => pointName(m.x, m.y, record.height))
        .join(" ");
}

// The points of a move string; `first` is the colour of its first move.
function readMoveString(text, width, height, first = BLACK) {
    const names = [];
    for (const token of text
        .trim()
        .split(/[\s,;]+/)
        .filter(Boolean)) {
        const parts = token.match(/[a-z]\d{1,2}/gi) ?? [];
        if (parts.join("") !== token)
            throw new RecordError(`"${token}" is not a list of points such as h8 i9 j10.`);
        names.push(...parts);
    }
    let colour = first;
    return names.map((name, i) => {
        const point = parsePointName(name, width, height);
        if (!point) throw new RecordError(`Move ${i + 1} (${name}) is off the ${width} x ${height} board.`);
        const move = { ...point, colour, name };
        colour = otherColour(colour);
        return move;
    });
}

export function parseMoveString(text, width, height) {
    const moves = readMoveString(text, width, height);
    if (!moves.length) throw new RecordError("There are no moves to load.");
    const tree = treeFromRecord({ width, height, setup: [], moves, black: "", white: "", result: null });
    checkTree(tree, (ply) => `Move ${ply} (${moves[ply - 1].name})`);
    return tree;
}

// Whatever the record box or a file holds: SGF (one game or a collection), or a move string for
// a board of the given size. Returns [{tree, error}], at least one game reading; when none
// does, throws the first game's error.
export function parseRecordText(text, width, height) {
    if (text.length > MAX_RECORD_BYTES)
        throw new RecordError(
            `The text is ${(text.length / 1048576).toFixed(1)} MB: a game record is at most 1 MB.`,
        );
    if (/[\x00-\x08\x0e-\x1a\x1c-\x1f\ufffd]/.test(text))
        throw new RecordError("This is not a game record: it holds binary data.");
    const trimmed = text.trim();
    if (!trimmed) throw new RecordError("There is no record to load: the text is empty.");
    let games = null;
    try {
        if (trimmed.startsWith("(")) games = parseSgf(trimmed);
        else if (/^[a-z0-9\s,;]+$/i.test(trimmed))
            games = [{ tree: parseMoveString(trimmed, width, height), error: null }];
    } catch (error) {
        // A pathological nesting of variations overflows the reader's stack.
        if (error instanceof RangeError)
            throw new RecordError("The SGF text nests its variations too deeply to read.");
        throw error;
    }
    if (!games)
        throw new RecordError(
            'This is not a game record: an SGF game starts with "(", a move list reads like h8 i9 j10.',
        );
    if (!games.some((g) => g.tree)) {
        const { error } = games[0];
        if (games.length === 1) throw error;
        throw new RecordError(`None of the ${games.length} games reads; the first: ${error.message}`);
    }
    return games;
}

// ---------------------------------------------------------------------------------------------
// The share link's text (a URL fragment): one line of the game, the move shown and, for a
// game played here, the person's colour.

export function toShareText(record, { ply, person }) {
    const params = new URLSearchParams();
    params.set(
        "size",
        record.width === record.height ? `${record.width}` : `${record.width}x${record.height}`,
    );
    for (const [key, colour] of [
        ["ab", BLACK],
        ["aw", WHITE],
    ]) {
        const stones = record.setup.filter((s) => s.colour === colour);
        if (stones.length) params.set(key, stones.map((s) => pointName(s.x, s.y, record.height)).join(""));
    }
    params.set("moves", moveString(record).replace(/ /g, ""));
    // Who moved first, when a record's set-up stones would not say it.
    const first = record.moves[0]?.colour;
    const tree = makeTree(record.width, record.height, record);
    if (first && first !== colourToMoveFirst(tree)) params.set("first", COLOUR_LETTER[first]);
    if (record.result?.resigned) params.set("resigned", COLOUR_LETTER[otherColour(record.result.winner)]);
    params.set("at", String(ply));
    // A game played here names the person's colour; a studied one its players.
    if (person) params.set("you", person === WHITE ? "white" : "black");
    else {
        if (record.black) params.set("pb", record.black);
        if (record.white) params.set("pw", record.white);
    }
    return params.toString();
}

function colourToMoveFirst(tree) {
    const black = tree.setup.filter((s) => s.colour === BLACK).length;
    return black > tree.setup.length - black ? WHITE : BLACK;
}

// The whole move tree in a link's text, when it fits a URL comfortably: its SGF, the path to the
// node shown (the child's index at each step) and the person's colour. Null when it is too long.
export const MAX_TREE_LINK = 2000;

export function toTreeShareText(tree, node, person) {
    const path = [];
    for (let at = node; at.parent; at = at.parent) path.unshift(at.parent.children.indexOf(at));
    const params = new URLSearchParams();
    params.set("sgf", toSgf(tree).trim());
    params.set("path", path.join("."));
    if (person) params.set("you", person === WHITE ? "white" : "black");
    const text = params.toString();
    return text.length <= MAX_TREE_LINK ? text : null;
}

function parseTreeShareText(params) {
    const games = parseSgf(params.get("sgf"));
    const { tree, error } = games[0];
    if (!tree) throw new RecordError(`The link's game does not read: ${error.message}`);
    let node = tree.root;
    let ply = 0;
    for (const step of (params.get("path") ?? "").split(".").filter(Boolean)) {
        const next = node.children[Number(step)];
        if (!next) throw new RecordError("The link's move is not in its game.");
        node = next;
        ply++;
    }
    const you = params.get("you");
    return { tree, node, ply, person: you === "white" ? WHITE : you === "black" ? BLACK : null };
}

// A link's text: {tree, ply, person, node?} (person null when the link names none; node the
// position shown when the link carries the whole tree).
export function parseShareText(text) {
    const params = new URLSearchParams(text);
    if (params.has("sgf")) return parseTreeShareText(params);
    const size = /^(\d{1,2})(?:x(\d{1,2}))?$/.exec(params.get("size") ?? "");
    if (!size) throw new RecordError("The link names no board size.");
    const width = Number(size[1]);
    const height = size[2] === undefined ? width : Number(size[2]);
    if (Math.min(width, height) < MIN_SIZE || Math.max(width, height) > MAX_SIZE)
        throw new RecordError(
            `The link's board is ${width} x ${height}: sizes run from ${MIN_SIZE} to ${MAX_SIZE}.`,
        );
    const setup = [];
    for (const [key, colour] of [
        ["ab", BLACK],
        ["aw", WHITE],
    ]) {
        for (const name of (params.get(key) ?? "").match(/[a-z]\d{1,2}/gi) ?? []) {
            const point = parsePointName(name, width, height);
            if (!point) throw new RecordError(`The link's set-up stone ${name} is off the board.`);
            setup.push({ ...point, colour });
        }
    }
    const tree = makeTree(width, height, {
        setup,
        black: params.get("pb") ?? "",
        white: params.get("pw") ?? "",
    });
    const first = params.get("first");
    const colour = first === "B" ? BLACK : first === "W" ? WHITE : colourToMoveFirst(tree);
    const moves = readMoveString(params.get("moves") ?? "", width, height, colour);
    let at = tree.root;
    for (const { x, y, colour: c } of moves) at = addMove(at, x, y, c);
    checkTree(tree, (ply) => `Move ${ply} (${moves[ply - 1].name})`);
    const resigned = params.get("resigned");
    settleResult(
        tree,
        resigned === "B" || resigned === "W" ? { winner: resigned === "B" ? WHITE : BLACK } : null,
    );
    const shown = params.has("at") ? Number(params.get("at")) : moves.length;
    if (!Number.isInteger(shown) || shown < 0 || shown > moves.length)
        throw new RecordError(
            `The link's move number ${params.get("at")} is not one of the game's 0 to ${moves.length}.`,
        );
    const you = params.get("you");
    return { tree, ply: shown, person: you === "white" ? WHITE : you === "black" ? BLACK : null };
}

// ---------------------------------------------------------------------------------------------
// The saved game: the whole tree, the path to the node on the board, and what each move knows
// (the engine's score, a review). Local storage may hold anything: it is read as any record.

function savedNode(node) {
    const saved = { x: node.x, y: node.y, colour: node.colour, children: node.children.map(savedNode) };
    if (node.score !== undefined) saved.score = node.score;
    if (node.review) saved.review = node.review;
    if (node.comment) saved.comment = node.comment;
    return saved;
}

export function toSavedGame(tree, node) {
    const path = pathTo(node).map((n) => n.parent.children.indexOf(n));
    const { width, height, setup, black, white, result } = tree;
    const start = { score: tree.root.score, review: tree.root.review, comment: tree.root.comment };
    return {
        width,
        height,
        setup,
        black,
        white,
        result,
        start,
        reviewed: Boolean(tree.reviewed),
        reviewDepth: tree.reviewDepth ?? null,
        moves: tree.root.children.map(savedNode),
        path,
    };
}

// {tree, node} from a saved game; a RecordError when it does not read.
export function readSavedGame(saved) {
    if (!saved || !Array.isArray(saved.moves) || !Array.isArray(saved.setup))
        throw new RecordError("The saved game is unreadable.");
    const stone = (s) => ({ x: Number(s?.x), y: Number(s?.y), colour: s?.colour === WHITE ? WHITE : BLACK });
    const tree = makeTree(Number(saved.width), Number(saved.height), {
        setup: saved.setup.map(stone),
        black: String(saved.black ?? ""),
        white: String(saved.white ?? ""),
    });
    const readScores = (node, s) => {
        const score = Number(s?.score);
        if (s?.score !== undefined && Number.isFinite(score)) node.score = score;
        if (s?.review && typeof s.review === "object") node.review = readSavedReview(s.review);
        if (typeof s?.comment === "string" && s.comment) node.comment = s.comment;
    };
    if (saved.reviewed === true) tree.reviewed = true;
    if (Number.isInteger(saved.reviewDepth)) tree.reviewDepth = saved.reviewDepth;
    readScores(tree.root, saved.start);
    const read = (list, parent) => {
        if (!Array.isArray(list)) throw new RecordError("The saved game is unreadable.");
        for (const s of list) {
            const node = { ...stone(s), parent, children: [] };
            readScores(node, s);
            parent.children.push(node);
            read(s.children ?? [], node);
        }
    };
    read(saved.moves, tree.root);
    checkTree(tree, (ply) => `Saved move ${ply}`);
    settleResult(
        tree,
        saved.result?.resigned ? { winner: saved.result.winner === WHITE ? WHITE : BLACK } : null,
    );
    let node = tree.root;
    for (const index of Array.isArray(saved.path) ? saved.path : []) {
        if (!node.children[index]) break;
        node = node.children[index];
    }
    return { tree, node };
}

// A saved review keeps only numbers and short words.
function readSavedReview(review) {
    const number = (v) => (Number.isFinite(Number(v)) ? Number(v) : null);
    const read = { best: typeof review.best === "string" ? review.best.slice(0, 4) : "" };
    if (number(review.score) !== null) read.score = number(review.score);
    if (typeof review.mark === "string") read.mark = review.mark.slice(0, 20);
    if (number(review.depth) !== null) read.depth = number(review.depth);
    if (typeof review.proven === "boolean") read.proven = review.proven;
    if (review.assigned === true) read.assigned = true;
    return read;
}
