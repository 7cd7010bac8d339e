// The engine's strength levels: each a ceiling on its time per move. At 100 ms the engine has
// no time to search (its budget is the time less 100 ms), so it plays its threat rules and then
// the first move of its own ranking: a player a beginner can beat. "full" uses the time per
// move the person chose.
export const LEVELS = [
    { key: "beginner", name: "Beginner", timeMs: 100 },
    { key: "casual", name: "Casual", timeMs: 300 },
    { key: "club", name: "Club", timeMs: 1000 },
    { key: "full", name: "Full strength", timeMs: null },
];

export const DEFAULT_LEVEL = "full";

// The time per move at `level` when the person chose `chosenMs`.
export function levelTime(level, chosenMs) {
    const found = LEVELS.find((l) => l.key === level);
    return found?.timeMs ? Math.min(found.timeMs, chosenMs) : chosenMs;
}
