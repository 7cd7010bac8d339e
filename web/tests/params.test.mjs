// The page's URL parameters: what each gives, and the sentence for one that had to change.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readParameters } from "../site/params.js";

const DEFAULTS = { width: 15, height: 15, timeMs: null, engineFirst: null, level: null, plainEngine: false };

// Each case: the query, the settings that differ from the defaults, the notes' patterns.
const CASES = [
    ["", {}, []],
    ["?size=9", { width: 9, height: 9, newGame: true }, []],
    ["?size=9&h=12", { width: 9, height: 12, newGame: true }, []],
    ["?size=25", { width: 20, height: 20, newGame: true }, [/sizes run from 5 to 20, so size=25 gives 20/]],
    ["?size=3&w=7", { width: 7, height: 5, newGame: true }, [/so size=3 gives 5/]],
    ["?size=big", { newGame: true }, [/size=big is not a size; .* so it is 15/]],
    ["?w=-4", { newGame: true }, [/w=-4 is not a size/]],
    ["?time=250", { timeMs: 250 }, []],
    ["?time=0", {}, [/time=0 is not a time per move/]],
    ["?time=90000", {}, [/time=90000 is not a time per move in milliseconds \(1 to 60000\)/]],
    ["?first=Engine", { engineFirst: true, newGame: true }, []],
    ["?first=you", { engineFirst: false, newGame: true }, []],
    ["?first=nobody", { newGame: true }, [/first=nobody is neither engine nor you/]],
    ["?level=Beginner", { level: "beginner" }, []],
    ["?level=godlike", {}, [/level=godlike is none of beginner, casual, club, full/]],
    ["?engine=plain&time=100", { plainEngine: true, timeMs: 100 }, []],
    ["?size=30&time=x", { width: 20, height: 20, newGame: true }, [/size=30 gives 20/, /time=x/]],
];

test("URL parameters: each case's settings and notes", () => {
    for (const [query, settings, notes] of CASES) {
        const read = readParameters(query);
        const { notes: said, ...rest } = read;
        assert.deepEqual(rest, { ...DEFAULTS, newGame: false, ...settings }, query);
        assert.equal(said.length, notes.length, `${query}: ${said}`);
        notes.forEach((pattern, i) => assert.match(said[i], pattern, query));
    }
});
