// Position analysis: every root candidate of the engine, each searched to the same depth with a
// full window, so that every one has an exact score, with its line; deepened a depth at a time.
// A forced result is shown as such only when the threat-space prover proves it; a forced result
// the search claims and the prover cannot confirm stays the engine's estimate.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "analysis/position.h"
#include "analysis/verdict.h"
#include "search/threat_rules.h"

constexpr int32_t DEFAULT_LINES = 5;
constexpr int32_t MAX_LINE_MOVES = 10;
// The deepest an analysis goes: far beyond what any budget reaches, and within the memo's depths.
constexpr int32_t MAX_ANALYSIS_DEPTH = 60;

// A move of the side to move with its score (from that side's view) and its line, the move
// itself first, the sides alternating. `score` is the proven result's score when `proven`, else
// the search's; beyond +-SCORE_DECISIVE without `proven` it is the engine's estimate.
struct Candidate {
    int32_t x, y, score;
    int32_t search_score; // the search's own score at this depth
    bool proven;
    // A defence the prover found against a win the search claims.
    bool has_defence;
    int32_t defence_x, defence_y;
    int32_t line_length;
    int32_t line_x[MAX_LINE_MOVES], line_y[MAX_LINE_MOVES];
};

// One completed depth: the best candidates, best first (as many as the lines asked for).
struct AnalysisReport {
    int32_t depth = 0;
    int32_t count = 0;
    Candidate candidates[MAX_CANDIDATES];
};

// An analysis under way: the position, every candidate in the engine's order (with the prover's
// winning move when the engine's list lacks it), the lines to report, the next depth, and what
// the prover settled about the position and each move.
struct Analysis {
    Position position;
    CandidateList moves;
    int32_t lines = DEFAULT_LINES;
    Verdict root;
    bool proved[MAX_CANDIDATES] = {};
    Verdict verdicts[MAX_CANDIDATES];
    bool decided = false;      // a threat rule gave the one move and its forced result
    bool forced_reply = false; // the one move answers a four: it costs no depth
    int32_t decided_score = 0;
    int32_t next_depth = 0;
    bool finished = true;
};

// Sets up the analysis of `position`, reporting up to `lines` candidates (1 to MAX_CANDIDATES;
// others give DEFAULT_LINES); every candidate is searched whatever `lines` is, so that the best
// move does not depend on it. Returns the number of candidates each report will hold, 0 when
// there is nothing to analyse (a bad or full position, or one already won). The brain's state is
// left as it was.
int32_t analysis_begin(Analysis& analysis, const Position& position, int32_t lines);

// Searches the next depth, within `time_ms` when it is above 0, and fills `report`. Returns
// false when no depth completed: the analysis is then finished, as it is after the depth limit
// `max_depth` or a proven result for the best move. The brain's state is left as it was.
bool analysis_step(Analysis& analysis, int32_t max_depth, int32_t time_ms, AnalysisReport& report);

// A score in the words the page and the tool share: "win in N" or "loss in N", N counted in the
// winner's moves, for a forced result (a five on the board counts as one move, as the page
// counts it); "" for an ordinary score.
std::string ending_words(int32_t score);

// True for a score beyond +-SCORE_DECISIVE.
bool is_decisive(int32_t score);

// "win" or "loss" for a decisive score that is not proven (the engine's estimate), else "".
std::string estimate_word(int32_t score, bool proven);

// The score's place in the ranking of candidates: a proven result by its distance, an estimated
// one just inside every proven one, an ordinary score as it is.
int32_t ranking_score(int32_t score, bool proven);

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

// A move judged within one search of its position: the played move searched with a full
// window, then every other root candidate in the window that only a better score passes, so
// that the best score and the played move's score are both exact and of the same depth.
struct Judgement {
    int32_t depth = 0;
    int32_t best_score = 0, best_x = -1, best_y = -1;
    int32_t played_score = 0;
};

// Judges CELL_OWN's move (px, py) on the live board, deepening two plies at a time to
// `last_depth` within the clock started by start_analysis_clock; with px < 0, the engine's first
// candidate stands for the move (a position scored without a move played). False when no depth
// completed (or there is no move to compare).
bool judge_move(int32_t px, int32_t py, int32_t last_depth, Judgement& out);

// The best of CELL_OWN's root candidates on the live board that `keep` accepts: every candidate
// searched to `depth` with a full window, then offered to `keep` best first (equal scores in
// the engine's order) until it accepts one. The review uses it to name a move that holds where
// the engine's own choice is proven to lose. False when `keep` accepts none, or the time ran out.
bool best_kept_move(int32_t depth, const std::function<bool(int32_t x, int32_t y)>& keep,
                    MoveChoice& choice);

// Sets the time budget of the searches that follow (0 or less: none) and starts their clock.
void start_analysis_clock(int32_t time_ms);
