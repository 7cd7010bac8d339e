// Position analysis: the engine's root candidates, each searched to the same depth with a full
// window, so that every one has an exact score, with its ending and its line; deepened a depth
// at a time.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/position.h"
#include "search/threat_rules.h"

constexpr int32_t DEFAULT_LINES = 5;
constexpr int32_t MAX_LINE_MOVES = 10;
// The deepest an analysis goes: far beyond what any budget reaches, and within the memo's depths.
constexpr int32_t MAX_ANALYSIS_DEPTH = 60;

// A move of the side to move with its score (from that side's view) and its line, the move
// itself first, the sides alternating.
struct Candidate {
    int32_t x, y, score;
    int32_t line_length;
    int32_t line_x[MAX_LINE_MOVES], line_y[MAX_LINE_MOVES];
};

// One completed depth: the candidates, best first.
struct AnalysisReport {
    int32_t depth = 0;
    int32_t count = 0;
    Candidate candidates[MAX_CANDIDATES];
};

// An analysis under way: the position, its candidates in the engine's order, the next depth.
struct Analysis {
    Position position;
    CandidateList moves;
    bool decided = false;      // a threat rule gave the one move and its forced result
    bool forced_reply = false; // the one move answers a four: it costs no depth
    int32_t decided_score = 0;
    int32_t next_depth = 0;
    bool finished = true;
};

// Sets up the analysis of `position` for up to `lines` candidates (1 to MAX_CANDIDATES; others
// give DEFAULT_LINES). Returns the number of candidates, 0 when there is nothing to analyse (a
// bad or full position, or one already won). The brain's state is left as it was.
int32_t analysis_begin(Analysis& analysis, const Position& position, int32_t lines);

// Searches the next depth, within `time_ms` when it is above 0, and fills `report`. Returns
// false when no depth completed: the analysis is then finished, as it is after the depth limit
// `max_depth` or a final result. The brain's state is left as it was.
bool analysis_step(Analysis& analysis, int32_t max_depth, int32_t time_ms, AnalysisReport& report);

// A score in the words the page and the tool share: "win in N" or "loss in N", N counted in the
// winner's moves, for a forced result (a five on the board counts as one move, as the page
// counts it); "" for an ordinary score.
std::string ending_words(int32_t score);

// The engine's choice for one side: its move and score, and whether choosing it cost no depth
// (a threat rule's move, or the forced reply to a four, which the search does not count).
struct MoveChoice {
    int32_t x, y, score;
    bool free;
};

// The engine's best move for `side` on the live board at `depth`, searched as the brain's root
// searches (its window narrows as scores come in, so only the best score is exact). False when
// there is no move, or when the time ran out (then stop_requested is set).
bool best_move(int32_t side, int32_t depth, MoveChoice& choice);

// Fills the candidate's line: the candidate (already in x, y, scored `score`) followed by the
// engine's own choice at each later ply. False when the time ran out.
bool walk_line(Candidate& candidate, int32_t side, int32_t depth);

// Sets the time budget of the searches that follow (0 or less: none) and starts their clock.
void start_analysis_clock(int32_t time_ms);
