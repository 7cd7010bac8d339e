// Game records: SGF out and in, a plain move string in the page's notation, the share link's
// text, and the saved game. A record is
//   {width, height, setup: [{x, y, colour}], moves: [{x, y, colour}], black, white, result}
// with result null (undecided) or {winner, resigned}, winner EMPTY for a draw. Reading checks
// every stone against the board, so a record that reads is one the page can show.
import {
    BLACK,
    WHITE,
    EMPTY,
    makeBoard,
    onBoard,
    cellAt,
    setCell,
    winningLine,
    pointName,
    parsePointName,
} from "./board.js";

export const MIN_SIZE = 5;
export const MAX_SIZE = 20;
// A gomoku record is a few kilobytes; anything much larger is not one.
export const MAX_RECORD_BYTES = 1 << 20;

export class RecordError extends Error {}

const COLOUR_LETTER = { [BLACK]: "B", [WHITE]: "W" };

export function otherColour(colour) {
    return colour === BLACK ? WHITE : BLACK;
}

// The colour to move after the set-up stones and the moves.
export function colourToMove(record, ply = record.moves.length) {
    if (ply > 0) return otherColour(record.moves[ply - 1].colour);
    const black = record.setup.filter((s) => s.colour === BLACK).length;
    const white = record.setup.length - black;
    return black > white ? WHITE : BLACK;
}

// The position after `ply` moves: {board, over}, over being {line, winner} when the last of
// those moves made five or filled the board, else null.
export function positionAt(record, ply = record.moves.length) {
    const board = makeBoard(record.width, record.height);
    for (const { x, y, colour } of record.setup) setCell(board, x, y, colour);
    let over = null;
    for (const { x, y, colour } of record.moves.slice(0, ply)) setCell(board, x, y, colour);
    const last = record.moves[ply - 1];
    if (last) {
        const line = winningLine(board, last.x, last.y);
        if (line) over = { line, winner: last.colour };
        else if (board.cells.every((c) => c !== EMPTY)) over = { line: [], winner: EMPTY };
    }
    return { board, over };
}

// Checks every stone of a record: on the board, on an empty point, no move after a five.
// `name(i, move)` names move i in the error sentences.
function checkRecord(record, name) {
    const { width, height } = record;
    if (
        !Number.isInteger(width) ||
        !Number.isInteger(height) ||
        Math.min(width, height) < MIN_SIZE ||
        Math.max(width, height) > MAX_SIZE
    )
        throw new RecordError(
            `The board is ${width} x ${height}: sizes run from ${MIN_SIZE} to ${MAX_SIZE}.`,
        );
    const board = makeBoard(width, height);
    for (const stone of record.setup) {
        if (!onBoard(board, stone.x, stone.y))
            throw new RecordError(`A set-up stone lies off the ${width} x ${height} board.`);
        if (cellAt(board, stone.x, stone.y) !== EMPTY)
            throw new RecordError("Two set-up stones share a point.");
        setCell(board, stone.x, stone.y, stone.colour);
    }
    record.moves.forEach((move, i) => {
        if (!onBoard(board, move.x, move.y))
            throw new RecordError(`${name(i, move)} is off the ${width} x ${height} board.`);
        if (cellAt(board, move.x, move.y) !== EMPTY)
            throw new RecordError(`${name(i, move)} is on a point already taken.`);
        if (i > 0 && winningLine(board, record.moves[i - 1].x, record.moves[i - 1].y))
            throw new RecordError(`${name(i, move)} comes after five in a row (move ${i}).`);
        setCell(board, move.x, move.y, move.colour);
    });
    return record;
}

// ---------------------------------------------------------------------------------------------
// SGF.

const sgfPoint = ({ x, y }) => String.fromCharCode(97 + x, 97 + y);
const sgfText = (text) => text.replace(/[\]\\]/g, (c) => "\\" + c);

export function toSgf(record) {
    const size = record.width === record.height ? `${record.width}` : `${record.width}:${record.height}`;
    let root = `;FF[4]GM[4]CA[UTF-8]AP[Ombrix]SZ[${size}]`;
    if (record.black) root += `PB[${sgfText(record.black)}]`;
    if (record.white) root += `PW[${sgfText(record.white)}]`;
    if (record.result) {
        const { winner, resigned } = record.result;
        root += `RE[${winner === EMPTY ? "0" : COLOUR_LETTER[winner] + "+" + (resigned ? "R" : "")}]`;
    }
    for (const colour of [BLACK, WHITE]) {
        const stones = record.setup.filter((s) => s.colour === colour);
        if (stones.length)
            root += "A" + COLOUR_LETTER[colour] + stones.map((s) => `[${sgfPoint(s)}]`).join("");
    }
    const moves = record.moves.map((m) => `;${COLOUR_LETTER[m.colour]}[${sgfPoint(m)}]`);
    const lines = [];
    for (let i = 0; i < moves.length; i += 10) lines.push(moves.slice(i, i + 10).join(""));
    return `(${root}\n${lines.join("\n")})\n`;
}

// The SGF text's game trees as lists of nodes ({PROP: [values]}), each game's main line
// (the first variation at every branch).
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
    const tree = () => {
        const open = i++;
        skipSpace();
        if (text[i] !== ";")
            fail(`The game opened at ${where(open)} has no node: ";" expected at ${where(i)}.`);
        const nodes = [];
        while (text[i] === ";") {
            nodes.push(node());
            skipSpace();
        }
        let main = null;
        while (text[i] === "(") {
            const variation = tree();
            main ??= variation;
            skipSpace();
        }
        if (i >= text.length) fail(`The game opened at ${where(open)} is never closed: ")" is missing.`);
        if (text[i] !== ")") fail(`Unexpected "${text[i]}" at ${where(i)}.`);
        i++;
        return main ? nodes.concat(main) : nodes;
    };
    const games = [];
    for (skipSpace(); i < text.length; skipSpace()) {
        if (text[i] !== "(") fail(`Unexpected "${text[i]}" at ${where(i)}: an SGF game starts with "(".`);
        games.push(tree());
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

// The first game of an SGF collection: {record, games} (games: how many the text holds).
export function parseSgf(text) {
    const games = sgfGames(text);
    if (!games.length) throw new RecordError("The SGF text holds no game.");
    const nodes = games[0];
    const root = nodes[0];
    if (root.GM && root.GM[0].trim() !== "4")
        throw new RecordError(
            `This is a record of another game (GM[${root.GM[0]}]); gomoku records have GM[4].`,
        );
    const [width, height] = sgfSize(root.SZ);
    const record = {
        width,
        height,
        setup: [],
        moves: [],
        black: root.PB?.[0] ?? "",
        white: root.PW?.[0] ?? "",
    };
    for (const properties of nodes) {
        for (const [letter, colour] of [
            ["B", BLACK],
            ["W", WHITE],
        ]) {
            for (const value of properties["A" + letter] ?? []) {
                if (record.moves.length)
                    throw new RecordError(
                        `Set-up stones (A${letter}) after move ${record.moves.length} are not supported.`,
                    );
                for (const point of sgfPoints(value, `The set-up stone A${letter}`))
                    record.setup.push({ ...point, colour });
            }
            for (const value of properties[letter] ?? []) {
                const what = `Move ${record.moves.length + 1} (${letter}[${value}])`;
                if (value === "" || (value === "tt" && width <= 19 && height <= 19))
                    throw new RecordError(`${what} is a pass; gomoku records have none.`);
                const points = sgfPoints(value, what);
                if (points.length !== 1) throw new RecordError(`${what} is not a point.`);
                record.moves.push({ ...points[0], colour });
            }
        }
    }
    checkRecord(record, (i, m) => `Move ${i + 1} (${COLOUR_LETTER[m.colour]}[${sgfPoint(m)}])`);
    const { over } = positionAt(record);
    // A result without five on the board ended the game some other way: by resignation or time.
    const result = sgfResult(root.RE);
    if (over) record.result = { winner: over.winner, resigned: false };
    else record.result = result && result.winner !== EMPTY ? { winner: result.winner, resigned: true } : null;
    return { record, games: games.length };
}

// ---------------------------------------------------------------------------------------------
// Moves in the page's notation: "h8 i9 j10" or "h8i9j10", black first.

export function moveString(record, ply = record.moves.length) {
    return record.moves
        .slice(0, ply)
        .map((m) => pointName(m.x, m.y, record.height))
        .join(" ");
}

export function parseMoveString(text, width, height) {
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
    if (!names.length) throw new RecordError("There are no moves to load.");
    const record = { width, height, setup: [], moves: [], black: "", white: "", result: null };
    names.forEach((name, i) => {
        const point = parsePointName(name, width, height);
        if (!point) throw new RecordError(`Move ${i + 1} (${name}) is off the ${width} x ${height} board.`);
        record.moves.push({ ...point, colour: i % 2 ? WHITE : BLACK });
    });
    checkRecord(record, (i) => `Move ${i + 1} (${names[i]})`);
    const { over } = positionAt(record);
    if (over) record.result = { winner: over.winner, resigned: false };
    return record;
}

// Whatever the record box or a file holds: SGF, or a move string for a board of the given size.
// Returns {record, games}.
export function parseRecordText(text, width, height) {
    if (text.length > MAX_RECORD_BYTES)
        throw new RecordError(
            `The text is ${(text.length / 1048576).toFixed(1)} MB: a game record is at most 1 MB.`,
        );
    if (/[\x00-\x08\x0e-\x1a\x1c-\x1f\ufffd]/.test(text))
        throw new RecordError("This is not a game record: it holds binary data.");
    const trimmed = text.trim();
    if (!trimmed) throw new RecordError("There is no record to load: the text is empty.");
    try {
        if (trimmed.startsWith("(")) return parseSgf(trimmed);
        if (/^[a-z0-9\s,;]+$/i.test(trimmed))
            return { record: parseMoveString(trimmed, width, height), games: 1 };
    } catch (error) {
        // A pathological nesting of variations overflows the parser's stack.
        if (error instanceof RangeError)
            throw new RecordError("The SGF text nests its variations too deeply to read.");
        throw error;
    }
    throw new RecordError(
        'This is not a game record: an SGF game starts with "(", a move list reads like h8 i9 j10.',
    );
}

// ---------------------------------------------------------------------------------------------
// The share link's text (a URL fragment) and the saved game: the record plus the point of view.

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
    if (first && first !== colourToMove({ ...record, moves: [] })) params.set("first", COLOUR_LETTER[first]);
    if (record.result?.resigned) params.set("resigned", COLOUR_LETTER[otherColour(record.result.winner)]);
    params.set("at", String(ply));
    params.set("you", person === WHITE ? "white" : "black");
    return params.toString();
}

export function parseShareText(text) {
    const params = new URLSearchParams(text);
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
    const record = { width, height, setup, moves: [], black: "", white: "", result: null };
    const moves = params.get("moves") ?? "";
    if (moves) {
        const read = parseMoveString(moves, width, height);
        const first = params.get("first");
        let colour = first === "B" ? BLACK : first === "W" ? WHITE : colourToMove(record);
        record.moves = read.moves.map((m) => {
            const move = { x: m.x, y: m.y, colour };
            colour = otherColour(colour);
            return move;
        });
    }
    checkRecord(record, (i) => `The link's move ${i + 1}`);
    const { over } = positionAt(record);
    const resigned = params.get("resigned");
    if (over) record.result = { winner: over.winner, resigned: false };
    else if (resigned === "B" || resigned === "W")
        record.result = { winner: resigned === "B" ? WHITE : BLACK, resigned: true };
    const at = params.has("at") ? Number(params.get("at")) : record.moves.length;
    if (!Number.isInteger(at) || at < 0 || at > record.moves.length)
        throw new RecordError(
            `The link's move number ${params.get("at")} is not one of the game's 0 to ${record.moves.length}.`,
        );
    return { record, ply: at, person: params.get("you") === "white" ? WHITE : BLACK };
}

// A saved game read back: the same checks as any record (local storage may hold anything).
export function readSavedRecord(saved) {
    if (!saved || !Array.isArray(saved.moves) || !Array.isArray(saved.setup))
        throw new RecordError("The saved game is unreadable.");
    const stone = (s) => ({ x: Number(s.x), y: Number(s.y), colour: s.colour === WHITE ? WHITE : BLACK });
    const record = {
        width: Number(saved.width),
        height: Number(saved.height),
        setup: saved.setup.map(stone),
        moves: saved.moves.map(stone),
        black: String(saved.black ?? ""),
        white: String(saved.white ?? ""),
        result: null,
    };
    checkRecord(record, (i) => `Saved move ${i + 1}`);
    const { over } = positionAt(record);
    if (over) record.result = { winner: over.winner, resigned: false };
    else if (saved.result?.resigned)
        record.result = { winner: saved.result.winner === WHITE ? WHITE : BLACK, resigned: true };
    return record;
}
