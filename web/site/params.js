// The page's URL parameters read into settings, with a sentence for each one that had to be
// changed. Pure: the page applies the settings. Recognised: size, w, h (board), time (ms per
// move), first (engine or you), level, engine (plain: the module without SIMD).
import { MIN_SIZE, MAX_SIZE } from "./tree.js";
import { LEVELS } from "./levels.js";

const MAX_TIME_MS = 60000;

// {width, height, timeMs, engineFirst, level, plainEngine, newGame, notes}: null for a setting
// the URL does not give; newGame when it sets up a game (so the saved one is not resumed).
export function readParameters(search) {
    const params = new URLSearchParams(search);
    const notes = [];
    const size = (key, fallback) => {
        if (!params.has(key)) return fallback;
        const text = params.get(key);
        if (!/^\d+$/.test(text.trim())) {
            notes.push(
                `${key}=${text} is not a size; sizes run from ${MIN_SIZE} to ${MAX_SIZE}, so it is ${fallback}`,
            );
            return fallback;
        }
        const n = Number(text);
        const used = Math.max(MIN_SIZE, Math.min(MAX_SIZE, n));
        if (used !== n)
            notes.push(`sizes run from ${MIN_SIZE} to ${MAX_SIZE}, so ${key}=${text} gives ${used}`);
        return used;
    };
    const both = size("size", 15);
    const settings = {
        width: size("w", both),
        height: size("h", both),
        timeMs: null,
        engineFirst: null,
        level: null,
        plainEngine: params.get("engine") === "plain",
        newGame: ["size", "w", "h", "first"].some((key) => params.has(key)),
        notes,
    };
    if (params.has("time")) {
        const text = params.get("time");
        const ms = Number(text);
        if (/^\d+$/.test(text.trim()) && ms >= 1 && ms <= MAX_TIME_MS) settings.timeMs = ms;
        else
            notes.push(
                `time=${text} is not a time per move in milliseconds (1 to ${MAX_TIME_MS}), so it is 1 s`,
            );
    }
    if (params.has("first")) {
        const first = params.get("first").trim().toLowerCase();
        if (first === "engine") settings.engineFirst = true;
        else if (first === "you" || first === "person") settings.engineFirst = false;
        else notes.push(`first=${params.get("first")} is neither engine nor you, so you open`);
    }
    if (params.has("level")) {
        const level = params.get("level").trim().toLowerCase();
        if (LEVELS.some((l) => l.key === level)) settings.level = level;
        else notes.push(`level=${params.get("level")} is none of ${LEVELS.map((l) => l.key).join(", ")}`);
    }
    return settings;
}
