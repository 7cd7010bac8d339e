// The engine's reports in words: scores, endings, threat moves, speed, and who stands better.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { readReport, describeEnd } from "../site/reports.js";
import { ROOT } from "./site.mjs";

// The threat rules' scores as the page gets them: from the package's engine (threats.test.mjs
// holds them to the native engine's).
const { createEngine } = await import(path.join(ROOT, "build/wasm/package/index.js"));
const engine = await createEngine();
const RULES = engine.threatRules();
await engine.close();

// Each case: the MESSAGE lines of one move, and the facts read from them.
const REPORTS = [
    [
        ["AB: D:8 E:426 F:T2 S:812345"],
        { depth: 8, score: 426, ending: "stopped: no time for a deeper pass", threat: null, speed: 812345 },
    ],
    [
        ["AB: D:6 E:999993 F:W S:1000"],
        { depth: 6, score: 999993, ending: "found a forced win", threat: null, speed: 1000 },
    ],
    [
        ["AB: D:6 E:0 F:T1Aa S:7000"],
        {
            depth: 6,
            score: null,
            ending: "stopped by the clock in its first pass",
            threat: null,
            speed: 7000,
        },
    ],
    [
        ["AB: D:10 F:T1C S:5"],
        { depth: 10, score: null, ending: "stopped by the clock; every move loses", threat: null, speed: 5 },
    ],
    [
        ["AB: D:6 F:0M S:0"],
        { depth: 6, score: null, ending: "one move left that does not lose", threat: null, speed: 0 },
    ],
    [
        ["AB: D:8 E:-999990 F:0M S:9"],
        { depth: 8, score: -999990, ending: "every move loses; best defence", threat: null, speed: 9 },
    ],
    // No move to compare: the search's score says nothing.
    [
        ["AB: D:6 E:-2000000 F:0M S:9"],
        { depth: 6, score: null, ending: "no move to compare", threat: null, speed: 9 },
    ],
    [
        ["THR: M4", "Thx"],
        { depth: null, score: 999999, ending: "threat move: completes five", threat: "M4", speed: null },
    ],
    [
        ["THR: O4=1"],
        {
            depth: null,
            score: null,
            ending: "threat move: blocks the opponent's four",
            threat: "O4=1",
            speed: null,
        },
    ],
    [
        ["THR: O4>1I"],
        {
            depth: null,
            score: null,
            ending: "threat move: blocks one of the opponent's fours",
            threat: "O4>1I",
            speed: null,
        },
    ],
    [
        ["THR: O4>1", "Grat"],
        {
            depth: null,
            score: -999998,
            ending: "threat move: the opponent has two fours",
            threat: "O4>1",
            speed: null,
        },
    ],
    [
        ["THR: M3"],
        {
            depth: null,
            score: 999997,
            ending: "threat move: makes a four from its open three",
            threat: "M3",
            speed: null,
        },
    ],
    [
        ["THR: O3>1"],
        {
            depth: null,
            score: -999996,
            ending: "threat move: the opponent has threes it cannot all stop",
            threat: "O3>1",
            speed: null,
        },
    ],
    [["THR: ZZ", "something else"], { depth: null, score: null, ending: null, threat: null, speed: null }],
];

test("a move's messages read as depth, score, ending, threat and speed", () => {
    for (const [messages, facts] of REPORTS)
        assert.deepEqual(readReport(messages, RULES), facts, messages.join(" | "));
    // Without the engine's rules a threat move has its words and no score.
    assert.deepEqual(readReport(["THR: M4", "Thx"]), {
        depth: null,
        score: null,
        ending: "threat move: completes five",
        threat: "M4",
        speed: null,
    });
});

// Each case: the end, whose game it is (the person's colour or null, the players' names), the
// sentence. A game the person did not play is never told as "you".
const ENDS = [
    [{ winner: 1, resigned: false }, [1, "You", "Ombrix"], "Five in a row: you win with black!"],
    [{ winner: 2, resigned: false }, [1, "You", "Ombrix"], "Five in a row: the engine wins with white."],
    [{ winner: 2, resigned: true }, [2, "Ombrix", "You"], "The engine resigned: you win with white."],
    [{ winner: 1, resigned: true }, [2, "Ombrix", "You"], "You resigned: the engine wins with black."],
    [{ winner: 2, resigned: false }, [null, "Ann", "Bo"], "White (Bo) wins with five."],
    [{ winner: 1, resigned: true }, [null, "Ann", "Bo"], "Black (Ann) wins: white (Bo) resigned."],
    [{ winner: 1, resigned: false }, [null, "", ""], "Black wins with five."],
    [{ winner: 0, resigned: false }, [null, "Ann", "Bo"], "The board is full: a draw."],
];

test("the end of a game in words, for the person's game and for a studied one", () => {
    for (const [over, [person, black, white], words] of ENDS)
        assert.equal(describeEnd(over, { person, names: { 1: black, 2: white } }), words);
});
