// The engine's strength levels: a search to a fixed depth (the analysis layer's, as the review
// scores a position), or at full strength the brain's own move request with the time per move
// the person chose. At depth 2 the engine sees its own and the opponent's next move and no
// further: a player a beginner can beat.
export const LEVELS = [
    { key: "beginner", name: "Beginner (depth 2)", depth: 2 },
    { key: "casual", name: "Casual (depth 4)", depth: 4 },
    { key: "club", name: "Club (depth 6)", depth: 6 },
    { key: "full", name: "Full strength", depth: null },
];

export const DEFAULT_LEVEL = "full";

// The fixed depth of a level, or null for full strength.
export function levelDepth(level) {
    return LEVELS.find((l) => l.key === level)?.depth ?? null;
}
