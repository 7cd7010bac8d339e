// The page's events into the controller's actions: clicks on the board and the buttons, the
// record's keys, the settings' controls (read once, into the state), files dropped or opened.
import { listenToBoard, sizeBoard } from "./view.js";
import { BLACK, WHITE } from "./board.js";
import { readFileText, offerSgf } from "./store.js";
import { RecordError, nodeAtPly } from "./tree.js";

const $ = (id) => document.getElementById(id);

// The record's keys: Left, Right, Home, End, Page Up and Page Down step through the moves, Up
// and Down choose among variations at a branch, wherever the focus is but in a form field.
const RECORD_KEYS = new Set([
    "ArrowLeft",
    "ArrowRight",
    "ArrowUp",
    "ArrowDown",
    "Home",
    "End",
    "PageUp",
    "PageDown",
]);

export function listen(controller, { openLink }) {
    const { state } = controller;
    listenToBoard((x, y) => controller.pointClicked(x, y));
    const board = $("board");
    board.addEventListener("dragover", (event) => event.preventDefault());
    board.addEventListener("drop", (event) => {
        event.preventDefault();
        importFile(controller, event.dataTransfer.files[0]);
    });
    document.addEventListener("keydown", (event) => {
        if (!RECORD_KEYS.has(event.key) || event.shiftKey) return;
        if (event.altKey || event.ctrlKey || event.metaKey) return;
        if (event.target.closest?.("input, textarea, select")) return;
        if (controller.key(event.key)) event.preventDefault();
    });
    const on = (id, handler) => $(id).addEventListener("click", handler);
    on("new-game", () => controller.newGame());
    on("undo", () => controller.undo());
    on("hint", () => controller.hint());
    on("resign", () => controller.resign());
    on("rematch", () => controller.rematch());
    on("edit-position", () => controller.enterEditor());
    on("back-to-game", () => controller.leaveEditor());
    on("clear-board", () => controller.clearEditor());
    on("engine-move", () => controller.editorMove());
    on("play-suggestion", () => controller.playSuggestion());
    on("first-move", () => controller.goTo(nodeAtPly(state.node, 0)));
    on("prev-move", () => controller.key("ArrowLeft"));
    on("next-move", () => controller.key("ArrowRight"));
    on("last-move", () => controller.key("End"));
    on("make-main-line", () => controller.makeMainLine());
    on("analyse-position", () => controller.toggleAnalysis());
    on("review-game", () => controller.reviewGame());
    on("delete-from-here", () => controller.deleteHere());
    on("export", () => ($("record-text").value = offerSgf(state.tree, $("download-sgf"))));
    on("copy-record", () => copyFrom(controller, $("record-text")));
    on("load-record", () => controller.importText($("record-text").value, "The record"));
    on("copy-link", () => copyFrom(controller, $("share-link")));
    $("collection-game").addEventListener("change", (event) =>
        controller.chooseGame(Number(event.target.value)),
    );
    $("import-file").addEventListener("change", (event) => importFile(controller, event.target.files[0]));

    // The settings: each control's value goes into the state once, when it changes.
    const setting = (id, key, read = (control) => control.value) =>
        $(id).addEventListener("change", (event) => controller.setSetting(key, read(event.target)));
    setting("width", "width", (c) => Number(c.value));
    setting("height", "height", (c) => Number(c.value));
    setting("person-colour", "personColour");
    setting("level", "level");
    setting("time-per-move", "timeMs", (c) => Number(c.value));
    setting("analysis-lines-count", "lines", (c) => Number(c.value));
    setting("depth-time", "depthMs", (c) => Number(c.value));
    setting("assigned-moves", "assigned", (c) => Number(c.value));
    setting("show-numbers", "showNumbers", (c) => c.checked);
    setting("tap-twice", "tapTwice", (c) => c.checked);
    for (const radio of document.querySelectorAll("input[name=tool]"))
        radio.addEventListener("change", () => controller.setEditor("tool", radio.value));
    $("to-move").addEventListener("change", (event) =>
        controller.setEditor("toMove", event.target.value === "white" ? WHITE : BLACK),
    );
    $("settings").addEventListener("submit", (event) => event.preventDefault());
    window.addEventListener("resize", sizeBoard);
    window.addEventListener("hashchange", openLink);
}

async function importFile(controller, file) {
    if (!file) return;
    try {
        controller.importText(await readFileText(file), `The file ${file.name}`);
    } catch (error) {
        if (!(error instanceof RecordError)) throw error;
        controller.notify(`The file ${file.name} was not loaded: ${error.message}`);
    }
}

async function copyFrom(controller, input) {
    input.select();
    try {
        await navigator.clipboard.writeText(input.value);
        controller.say("Copied.");
    } catch {
        controller.say("Selected: copy it with Ctrl+C.");
    }
}
