// Game review: every move judged within one search of its position (the best move's score
// before, the played move's score after, at the same depth), forced results only where the
// threat-space prover proves them, and the moves marked by what they did to the mover's result:
// a missed win, a losing move, a mistake or an inaccuracy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/position.h"

// The review's default budget: a fixed depth, so that a review gives the same marks on any
// machine, as deep as the brain reaches in about a second a move (see docs/analysis.md).
constexpr int32_t DEFAULT_REVIEW_DEPTH = 12;

// A search budget: a depth, or a time in milliseconds (0 or less: not given). Neither given:
// DEFAULT_REVIEW_DEPTH. The prover's nodes a question (0: PROOF_NODES, and DEEP_PROOF_NODES for
// the walk back over a turning point; else five times as many there).
struct ReviewBudget {
    int32_t depth = 0, time_ms = 0;
    int64_t proof_nodes = 0;
};

// The side to move's winning chance for a score: 1 / (1 + exp(-score / CHANCE_SCALE)), 1 or 0
// for a proven forced result, and for the engine's unproven estimate of one the chance of
// +-ESTIMATE_CHANCE_SCORE.
double winning_chance(int32_t score, bool proven = true);
constexpr int32_t ESTIMATE_CHANCE_SCORE = 2000;

enum class Mark { NONE, INACCURACY, MISTAKE, LOSING, MISSED_WIN };

// "", "inaccuracy", "mistake", "losing" or "missed-win".
const char* mark_name(Mark mark);

// The mark an ordinary move earns by the winning chance it loses: inaccuracy or mistake.
Mark chance_mark(int32_t before, bool before_proven, int32_t after, bool after_proven);

// One position's score for the side to move, and the engine's best move there (with its line).
struct PositionScore {
    int32_t score = 0;
    bool proven = false;
    int32_t depth = 0;
    bool has_best = false;
    Candidate best{};
};

// Scores a position for the side to move at the budget, with the best move's line; a forced
// result only where proven. False for a bad position. The brain's state is left as it was.
bool review_position(const Position& position, ReviewBudget budget, PositionScore& out);

// A game as a record holds it: set-up stones and moves, colour 1 black and 2 white.
struct GameStone {
    int32_t x, y, colour;
};

struct Game {
    int32_t width = 0, height = 0;
    std::vector<GameStone> setup;
    std::vector<GameStone> moves;
    int32_t assigned = 0; // the first moves, assigned by a match runner: kept, not judged
};

// Why the game cannot be reviewed ("" when it can): a size out of range, a stone off the
// board or on a taken point, a move after five in a row.
std::string check_game(const Game& game);

// The review of one move, from the mover's view: the scores before and after (a proven forced
// result's score where proven), the depth of the search that judged it, the mark, and the
// engine's best move there (its line filled in for a marked move).
struct MoveReview {
    bool judged = false; // false for an assigned move
    int32_t before = 0, after = 0;
    bool before_proven = false, after_proven = false;
    int32_t depth = 0;
    Mark mark = Mark::NONE;
    bool has_best = false;
    Candidate best{};
};

// A game's review: each move's, the shallowest depth a judged move reached, and for each side
// (1 black, 2 white) whether its proven loss began within the assigned moves.
struct GameReview {
    std::vector<MoveReview> moves;
    int32_t depth = 0;
    bool lost_in_opening[3] = {false, false, false};
    // The position (0 before the first move) from which each side is first proven lost, -1 for
    // none; and whether no move of its own could be marked for it (where the loss begins, every
    // candidate the engine considers is proven lost too, and no earlier position is).
    int32_t lost_from[3] = {-1, -1, -1};
    bool loss_unmarked[3] = {false, false, false};
};

// Reviews a game that check_game accepts; `on_position` is called after each position searched.
// The brain's state is left as it was.
GameReview review_game(const Game& game, ReviewBudget budget,
                       const std::function<void()>& on_position);

// What the review learnt of one position of the game: the search that judged the move played
// there, and the prover's word for its side to move.
struct JudgedPosition {
    bool searched = false;
    Judgement judgement;
    Verdict proof;
    bool deep = false; // the proof was asked again with the larger budget
    bool five = false; // a five is on the board: the side that just moved has won
    bool full = false; // no empty point: a draw
};

// A review under way, one position at a time, for callers that must answer between positions
// (the page's worker).
struct GameReviewRun {
    Game game;
    ReviewBudget budget;
    size_t next = 0;
    std::vector<JudgedPosition> positions; // before each move, and after the last
    int64_t walk_nodes = 0; // the prover's nodes that review_finish's own questions may still use
};

// Sets up the review of a game that check_game accepts; returns the number of positions.
size_t review_begin(GameReviewRun& run, const Game& game, ReviewBudget budget);
// Searches and proves the next position; false when every position is done. The brain's state
// is left as it was.
bool review_step(GameReviewRun& run);
// The moves' scores and marks, once every position is done (walking back over a game's turning
// point with the prover where it must). The brain's state is left as it was.
GameReview review_finish(GameReviewRun& run);
