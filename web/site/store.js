// Keeping and handing on the game, apart from its flow: the saved game in local storage, the
// SGF download, a dropped or opened file's text, the share link.
import {
    toSgf,
    toSavedGame,
    readSavedGame,
    toShareText,
    toTreeShareText,
    RecordError,
    MAX_RECORD_BYTES,
} from "./record.js";
import { WHITE, BLACK } from "./board.js";
import { lineRecord, plyOf } from "./tree.js";

const STORAGE_KEY = "ombrix.game";
const COLLECTION_KEY = "ombrix.collection";

// Saves the game: the tree, the node on the board, the settings, and which game of the
// collection it is (null: none).
export function saveGame({ tree, node, person, timeMs, level, settings, inCollection }) {
    const saved = { ...toSavedGame(tree, node), person, timeMs, level, settings, inCollection };
    try {
        localStorage.setItem(STORAGE_KEY, JSON.stringify(saved));
    } catch {
        // Storage may be full or switched off: the game just does not survive a reload.
    }
}

// The saved game as {tree, node, person, timeMs, level}, or null when there is none or it
// does not read.
export function restoreGame() {
    try {
        const saved = JSON.parse(localStorage.getItem(STORAGE_KEY));
        if (!saved) return null;
        const { tree, node } = readSavedGame(saved);
        const person = saved.person === WHITE ? WHITE : saved.person === BLACK ? BLACK : null;
        return {
            tree,
            node,
            person,
            timeMs: Number(saved.timeMs) || null,
            level: String(saved.level ?? ""),
            settings: readSettings(saved.settings),
            inCollection: Number.isInteger(saved.inCollection) ? saved.inCollection : null,
        };
    } catch (error) {
        if (error instanceof RecordError || error instanceof SyntaxError) return null;
        throw error;
    }
}

// Offers the tree as an SGF file on the download link; returns the text.
export function offerSgf(tree, link) {
    const text = toSgf(tree);
    if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([text], { type: "application/x-go-sgf" }));
    const stamp = new Date().toISOString().slice(0, 16).replace(/[-:]/g, "").replace("T", "-");
    link.download = `ombrix-${stamp}.sgf`;
    link.hidden = false;
    return text;
}

// A file's text; a RecordError for a file too large to be a record.
export async function readFileText(file) {
    if (file.size > MAX_RECORD_BYTES)
        throw new RecordError(
            `it is ${(file.size / 1048576).toFixed(1)} MB, and a game record is at most 1 MB.`,
        );
    return file.text();
}

// The link to the game at the move shown: {link, whole}, the whole move tree when it fits a URL
// comfortably (whole true), else the line on the board.
export function shareLink(tree, node, person) {
    const whole = toTreeShareText(tree, node, person);
    const text = whole ?? toShareText(lineRecord(tree, node), { ply: plyOf(node), person });
    return { link: `${location.origin}${location.pathname}#${text}`, whole: whole !== null };
}

// Saved settings: only the known ones, each of its own type.
function readSettings(saved) {
    if (!saved || typeof saved !== "object") return null;
    const settings = {};
    for (const key of ["width", "height", "timeMs", "lines", "depthMs", "assigned"])
        if (Number.isFinite(saved[key])) settings[key] = saved[key];
    for (const key of ["personColour", "level"])
        if (typeof saved[key] === "string") settings[key] = saved[key];
    for (const key of ["showNumbers", "tapTwice"])
        if (typeof saved[key] === "boolean") settings[key] = saved[key];
    return settings;
}

// Saves a collection: every game with what was done to it (reviews, variations), the unreadable
// ones with their reason, and the game chosen; null forgets it.
export function saveCollection(collection) {
    try {
        if (!collection) return localStorage.removeItem(COLLECTION_KEY);
        const games = collection.games.map((g) =>
            g.tree ? { game: toSavedGame(g.tree, g.tree.root) } : { error: g.error.message },
        );
        localStorage.setItem(
            COLLECTION_KEY,
            JSON.stringify({ index: collection.index, source: collection.source, games }),
        );
    } catch {
        // Too large for the storage, or storage switched off: the collection does not survive a reload.
    }
}

// The saved collection as {games: [{tree} or {error}], index, source}, or null.
export function restoreCollection() {
    try {
        const saved = JSON.parse(localStorage.getItem(COLLECTION_KEY));
        if (!saved || !Array.isArray(saved.games) || saved.games.length < 2) return null;
        const games = saved.games.map((g) =>
            g.game ? { tree: readSavedGame(g.game).tree } : { error: new RecordError(String(g.error)) },
        );
        if (!games.some((g) => g.tree)) return null;
        const index =
            Number.isInteger(saved.index) && games[saved.index]?.tree
                ? saved.index
                : games.findIndex((g) => g.tree);
        return { games, index, source: String(saved.source ?? "") };
    } catch (error) {
        if (error instanceof RecordError || error instanceof SyntaxError) return null;
        throw error;
    }
}
