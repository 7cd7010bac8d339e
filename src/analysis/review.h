// Game review: every position of a game scored at one budget, and each move marked by what it
// did to the mover's result: a missed win, a losing move, a mistake or an inaccuracy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/position.h"

// The review's default budget: a fixed depth, so that a review gives the same marks on any
// machine (see docs/analysis.md for its time per position).
constexpr int32_t DEFAULT_REVIEW_DEPTH = 8;

// A search budget: a depth, or a time in milliseconds (0 or less: not given). Neither given:
// DEFAULT_REVIEW_DEPTH.
struct ReviewBudget {
    int32_t depth = 0, time_ms = 0;
};

// The side to move's winning chance for a score: 1 / (1 + exp(-score / CHANCE_SCALE)), and 1 or
// 0 for a forced result.
double winning_chance(int32_t score);

enum class Mark { NONE, INACCURACY, MISTAKE, LOSING, MISSED_WIN };

// The mark of a move, from the mover's score before it and the mover's score after it.
Mark review_mark(int32_t before, int32_t after);

// "", "inaccuracy", "mistake", "losing" or "missed-win".
const char* mark_name(Mark mark);

// One position's score for the side to move, and the engine's best move there (with its line
// when asked for).
struct PositionScore {
    int32_t score = 0;
    int32_t depth = 0;
    bool has_best = false;
    Candidate best{};
};

// Scores a position for the side to move at the budget, with the best move's line. False for a
// bad position. The brain's state is left as it was.
bool review_position(const Position& position, ReviewBudget budget, PositionScore& out);

// A game as a record holds it: set-up stones and moves, colour 1 black and 2 white.
struct GameStone {
    int32_t x, y, colour;
};

struct Game {
    int32_t width = 0, height = 0;
    std::vector<GameStone> setup;
    std::vector<GameStone> moves;
};

// Why the game cannot be reviewed ("" when it can): a size out of range, a stone off the
// board or on a taken point, a move after five in a row.
std::string check_game(const Game& game);

// The review of one move: the mover's score before and after, the mark, and the engine's best
// move there (its line filled in for a marked move).
struct MoveReview {
    int32_t before = 0, after = 0;
    Mark mark = Mark::NONE;
    bool has_best = false;
    Candidate best{};
};

// Reviews a game that check_game accepts; `on_position` is called after each scored position.
// The brain's state is left as it was.
std::vector<MoveReview> review_game(const Game& game, ReviewBudget budget,
                                    const std::function<void()>& on_position);
