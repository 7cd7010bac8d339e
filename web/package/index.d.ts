// Types of the package `ombrix`.

/**
 * A position: the board's size (5 to 20 each way) and the moves played, Black first, the sides
 * alternating (`[x, y]`: column x, row y from the top, both from 0); or the benchmark's text,
 * `"15 15 7,7,1 8,8,2"`, each stone `x,y,c` with c 1 for the side to move and 2 for the other.
 */
export type Position =
    | string
    | {
          width: number;
          height: number;
          moves: ReadonlyArray<readonly [number, number] | { x: number; y: number }>;
      };

/** A position as the engine reads it: each stone `[x, y, c]`, c 1 for the side to move, 2 the other. */
export interface ParsedPosition {
    width: number;
    height: number;
    stones: Array<[number, number, number]>;
}

/** The brain's move. */
export interface BestMove {
    x: number;
    y: number;
    /** The point's name: column letter from "a", row number from the bottom ("h8"). */
    move: string;
    /** For the side to move; beyond ±900000 a forced result, the nearer the larger. */
    score: number;
    /** "win in N" or "loss in N" (the winner's moves) for a forced result, else "". */
    ending: string;
    /** The depth of the last iteration reported; 0 when a threat rule chose the move. */
    depth: number;
    /** Nodes searched. */
    nodes: number;
    /** The brain's report without its speed: "AB: D:8 E:343 F:T2" or "THR: O4=1". */
    report: string;
}

/** A candidate of an analysis, from the side to move's view. */
export interface Candidate {
    x: number;
    y: number;
    move: string;
    /** The proven result's score when `proven`, else the search's. */
    score: number;
    /** "win in N" or "loss in N" for a proven result, else "". */
    ending: string;
    /** The candidate and the engine's own choices after it, as point names. */
    line: string[];
    /** True when the score is a forced result proven by the analysis's threat search. */
    proven: boolean;
    /** "win" or "loss" for a forced result the search claims but the prover did not prove, else "". */
    estimate: "win" | "loss" | "";
    /** Where the prover found a defence against a win the search claims (a point name). */
    defence?: string;
}

/** One completed depth of an analysis: the candidates, best first. */
export interface AnalysisReport {
    depth: number;
    candidates: Candidate[];
}

export interface BestMoveOptions {
    /** Search to this depth (1 to 60), as ombrix-bench does. */
    depth?: number;
    /** Or decide within this many milliseconds, as the brain decides a move request. */
    timeMs?: number;
    /** false: search without the memo of searched positions (the straightforward tree). */
    memo?: boolean;
    /**
     * true: start from the caches the last bestMove left, as ombrix-bench goes from one position
     * to the next, instead of a fresh engine's.
     */
    carryOver?: boolean;
}

export interface AnalyseOptions {
    /** Candidates, 1 to 10 (default 5). */
    lines?: number;
    /** Deepen to this depth (default 8); or */
    depth?: number;
    /** deepen for this many milliseconds in all (the first depth is searched whole, whatever the time). */
    timeMs?: number;
    /** The time one depth may take: a depth not completed in it ends the analysis, unreported. */
    depthTimeMs?: number;
    /** Stops the analysis between two depths; the promise rejects with the signal's reason. */
    signal?: AbortSignal;
    /** Each depth as it completes. */
    onDepth?: (report: AnalysisReport) => void;
}

export interface ReviewProgress {
    /** Positions searched so far, and in all. */
    done: number;
    total: number;
}

export interface ReviewOptions {
    /** Each position searched to this depth (default 8); or */
    depth?: number;
    /** for this many milliseconds. */
    timeMs?: number;
    signal?: AbortSignal;
    onProgress?: (progress: ReviewProgress) => void;
}

/** An opening move of a reviewed game that was assigned (kept and not judged). */
export interface AssignedMove {
    colour: "B" | "W";
    x: number;
    y: number;
    move: string;
    assigned: true;
}

/** A judged move of a reviewed game, as `ombrix-analyse review --json` writes it. */
export interface JudgedMove {
    colour: "B" | "W";
    x: number;
    y: number;
    move: string;
    /** The mover's score before the move and after it, each proven or the search's. */
    before: number;
    before_proven: boolean;
    after: number;
    after_proven: boolean;
    depth: number;
    mark: "" | "inaccuracy" | "mistake" | "losing" | "missed-win";
    /** The engine's best move there (its line for a marked move); null where there was no move. */
    best: { x: number; y: number; move: string; line: string[] } | null;
}

export type ReviewedMove = AssignedMove | JudgedMove;

/** A reviewed game, as `ombrix-analyse review --json` writes it (its `file` ""). */
export interface ReviewedGame {
    file: string;
    /** The game's number in the SGF text, from 1. */
    game: number;
    depth: number;
    /** The opening moves kept and not judged. */
    assigned: number;
    moves: ReviewedMove[];
    summary: Record<
        "B" | "W",
        Record<"inaccuracy" | "mistake" | "losing" | "missed-win", number> & {
            "lost-in-opening": boolean;
            /** The position (moves played) from which the side is first proven lost; -1 for none. */
            "lost-from": number;
        }
    >;
}

export interface Review {
    /** The collection written back with the review's comments and marks. */
    sgf: string;
    games: ReviewedGame[];
    /** "game N: reason" for each game that could not be read or played. */
    errors: string[];
}

/** A position scored for its side to move, as a review scores it. */
export interface Evaluation {
    /** For the side to move: the proven result's score when `proven`, else the search's. */
    score: number;
    /** The side to move's winning chance, 0 to 1. */
    chance: number;
    /** "win in N" or "loss in N" for a proven result, else "". */
    ending: string;
    /** The depth searched. */
    depth: number;
    proven: boolean;
    /** "win" or "loss" for a forced result the search claims but the prover did not prove, else "". */
    estimate: "win" | "loss" | "";
    /** The engine's best move there, with its line. */
    best: { x: number; y: number; move: string; line: string[] } | null;
}

export interface EvaluateOptions {
    /** Search to this depth; or */
    depth?: number;
    /** within this many milliseconds; neither: the review's default budget. */
    timeMs?: number;
}

/** One game for reviewGame. */
export interface Game {
    width: number;
    height: number;
    /**
     * The moves in order: `[x, y]`, Black first and the sides alternating, or `[x, y, "B" | "W"]`
     * naming the colour (set-up stones, a side that moves twice).
     */
    moves: ReadonlyArray<readonly [number, number] | readonly [number, number, "B" | "W"]>;
    /** The first moves, assigned by a match runner: kept and not judged (default 0). */
    assigned?: number;
}

/** Why the brain's first moves are what they are. */
export type RootRule = "search" | "own-four" | "block-four" | "double-four-loss" | "own-three" | "three-loss";

/** The threat rules' results, as the engine scores them. */
export interface ThreatRules {
    /** Each root rule's forced result for the side to move; null where a search decides it. */
    scores: Record<RootRule, number | null>;
    /** Each code of the brain's "MESSAGE THR:" report ("M4", "O4=1", ...) and its rule. */
    codes: Record<string, RootRule>;
}

/** A brain speaking the engine's text protocol. */
export interface ProtocolSession {
    /**
     * Sends one or more lines (a last line without its line end counts as whole); resolves to the
     * lines the brain wrote in answer. A BOARD block is answered once the line that ends it comes.
     */
    send(lines: string): Promise<string[]>;
    /** True once the brain has ended (END). */
    readonly ended: boolean;
    /**
     * The moves the brain would search first for its own side on its board as it stands (between
     * move requests), best first, and the rule that chose them: "search" for the search's own
     * ranking; else the one move a threat rule dictates (completing five, blocking a four, making
     * an open four) or, where every move loses to fours or threes, the one it would try.
     */
    candidates(): Promise<{ rule: RootRule; moves: Array<{ x: number; y: number }> }>;
    /** Ends the brain's input; resolves to the lines it wrote at the end. */
    close(): Promise<string[]>;
}

export interface EngineOptions {
    /** Run in a worker (default: in a browser yes, in node no). */
    worker?: boolean;
    /** false: the plain build even where WebAssembly SIMD runs. */
    simd?: boolean;
    /** The engine's worker failed (a crash): every call then rejects with this error. */
    onError?: (error: Error) => void;
}

export declare class Engine {
    /** Which build runs. */
    readonly module: "simd" | "plain";
    bestMove(position: Position, options: BestMoveOptions): Promise<BestMove>;
    analyse(position: Position, options?: AnalyseOptions): Promise<AnalysisReport>;
    evaluate(position: Position, options?: EvaluateOptions): Promise<Evaluation>;
    review(sgfText: string, options?: ReviewOptions): Promise<Review>;
    reviewGame(game: Game, options?: ReviewOptions): Promise<ReviewedGame>;
    protocol(options?: { onLine?: (line: string) => void }): Promise<ProtocolSession>;
    /** The threat rules' scores and report codes (read when the engine started). */
    threatRules(): ThreatRules;
    close(): Promise<void>;
}

export declare function createEngine(options?: EngineOptions): Promise<Engine>;

/** Reads a position; throws an Error naming the fault. */
export declare function parsePosition(position: Position): ParsedPosition;

export declare function pointName(x: number, y: number, height: number): string;

export declare const version: string;
