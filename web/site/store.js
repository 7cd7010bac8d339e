// Keeping and handing on the game, apart from its flow: the saved game in local storage, the
// SGF download, a dropped or opened file's text, the share link.
import { toSgf, toSavedGame, readSavedGame, toShareText, RecordError, MAX_RECORD_BYTES } from "./record.js";
import { WHITE, BLACK } from "./board.js";
import { lineRecord, plyOf } from "./tree.js";

const STORAGE_KEY = "ombrix.game";

// Saves the game: the tree, the node on the board and the settings it was played with.
export function saveGame({ tree, node, person, timeMs, level }) {
    const saved = { ...toSavedGame(tree, node), person, timeMs, level };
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
        return { tree, node, person, timeMs: Number(saved.timeMs) || null, level: String(saved.level ?? "") };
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

// The link to the line on the board, at the move shown.
export function shareLink(tree, node, person) {
    const text = toShareText(lineRecord(tree, node), { ply: plyOf(node), person });
    return `${location.origin}${location.pathname}#${text}`;
}
