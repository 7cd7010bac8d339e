// Tests of window values and cell scores.
#include <gtest/gtest.h>

#include <vector>

#include "eval/window.h"
#include "protocol/board_journal.h"
#include "support/board_setup.h"

namespace {

void put_all(const std::vector<Stone>& stones) {
    for (const Stone& s : stones) set_cell(s.x, s.y, s.value);
}

struct WindowCase {
    const char* name;
    std::vector<Stone> stones; // on a 20 x 20 board
    int32_t start_x, start_y, direction, side;
    int32_t expected, expected_defence;
};

TEST(EvalWindow, WindowValueCountsEachSideAlone) {
    const WindowCase cases[] = {
        {"empty", {}, 5, 5, 3, CELL_OWN, 0, 0},
        // Own stones at positions 1 and 2: (4 + 9) x 2 squared.
        {"own two", {{6, 5, CELL_OWN}, {7, 5, CELL_OWN}}, 5, 5, 3, CELL_OWN, 52, 52},
        {"own two, other side",
         {{6, 5, CELL_OWN}, {7, 5, CELL_OWN}},
         5,
         5,
         3,
         CELL_OPPONENT,
         -52,
         -117},
        // Opponent stones at both ends: weights 1 + 1, count 2.
        {"opponent ends",
         {{5, 5, CELL_OPPONENT}, {9, 5, CELL_OPPONENT}},
         5,
         5,
         3,
         CELL_OWN,
         -8,
         -18},
        {"both sides dead", {{5, 5, CELL_OPPONENT}, {7, 5, CELL_OWN}}, 5, 5, 3, CELL_OWN, 0, 0},
        {"winline ignored", {{5, 5, CELL_WINLINE}, {7, 5, CELL_OWN}}, 5, 5, 3, CELL_OWN, 9, 9},
        // Direction 0 runs to smaller x and y: cells (9,9) (8,8) (7,7) (6,6) (5,5).
        {"diagonal",
         {{8, 8, CELL_OWN}, {7, 7, CELL_OWN}, {6, 6, CELL_OWN}},
         9,
         9,
         0,
         CELL_OWN,
         17 * 9,
         17 * 9},
        // Direction 2 runs to larger x, smaller y: cells (5,9) (6,8) (7,7) (8,6) (9,5).
        {"anti-diagonal", {{9, 5, CELL_OPPONENT}}, 5, 9, 2, CELL_OWN, -1, -4},
        {"five",
         {{3, 0, CELL_OWN}, {3, 1, CELL_OWN}, {3, 2, CELL_OWN}, {3, 3, CELL_OWN}, {3, 4, CELL_OWN}},
         3,
         4,
         1,
         CELL_OWN,
         19000000,
         19000000},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup_board(20, 20);
        put_all(c.stones);
        EXPECT_EQ(
            window_value(game.board, c.start_x, c.start_y, c.direction, c.side, COUNT_WEIGHTS),
            c.expected);
        EXPECT_EQ(window_value(game.board, c.start_x, c.start_y, c.direction, c.side,
                               DEFENCE_COUNT_WEIGHTS),
                  c.expected_defence);
    }
}

struct ScoreCase {
    const char* name;
    int32_t width, height;
    std::vector<Stone> stones; // the scored cell's stone included
    int32_t x, y, side;
    int32_t expected, expected_defence;
};

TEST(EvalWindow, ScoreCellTable) {
    const ScoreCase cases[] = {
        {"three opponents below",
         20,
         20,
         {{5, 6, CELL_OPPONENT}, {5, 7, CELL_OPPONENT}, {5, 8, CELL_OPPONENT}, {5, 5, CELL_OWN}},
         5,
         5,
         CELL_OWN,
         358,
         603},
        {"same for the opponent side",
         20,
         20,
         {{5, 6, CELL_OWN}, {5, 7, CELL_OWN}, {5, 8, CELL_OWN}, {5, 5, CELL_OPPONENT}},
         5,
         5,
         CELL_OPPONENT,
         358,
         603},
        {"lone inner stone", 20, 20, {{10, 10, CELL_OWN}}, 10, 10, CELL_OWN, 76, 76},
        {"lone corner stone", 20, 20, {{0, 0, CELL_OWN}}, 0, 0, CELL_OWN, 3, 3},
        {"lone far corner", 20, 20, {{19, 19, CELL_OPPONENT}}, 19, 19, CELL_OPPONENT, 3, 3},
        {"centre of 5 x 5", 5, 5, {{2, 2, CELL_OWN}}, 2, 2, CELL_OWN, 36, 36},
        // Next to the edge: x windows keep positions 0, 1 (5), both diagonals likewise (5),
        // the column keeps all five (19).
        {"one off the edge", 20, 20, {{1, 10, CELL_OWN}}, 1, 10, CELL_OWN, 34, 34},
        // (3, 3): 18 + 18 + 18 along x, y and direction 0, 17 along direction 2.
        {"near a corner", 20, 20, {{3, 3, CELL_OWN}}, 3, 3, CELL_OWN, 71, 71},
        {"completes five",
         20,
         20,
         {{3, 5, CELL_OWN}, {4, 5, CELL_OWN}, {6, 5, CELL_OWN}, {7, 5, CELL_OWN}, {5, 5, CELL_OWN}},
         5,
         5,
         CELL_OWN,
         19000369,
         19000369},
        // The one x window on 5 x 5 holds both sides: it adds nothing; 3 x 9 remain.
        {"row held by both sides",
         5,
         5,
         {{0, 2, CELL_OPPONENT}, {4, 2, CELL_OWN}, {2, 2, CELL_OWN}},
         2,
         2,
         CELL_OWN,
         27,
         27},
        // Blocking the lone opponent stone adds its window's value: 1 x 1, or 1 x 4.
        {"blocks one stone",
         5,
         5,
         {{0, 2, CELL_OPPONENT}, {2, 2, CELL_OWN}},
         2,
         2,
         CELL_OWN,
         28,
         31},
        {"winline is empty to both",
         20,
         20,
         {{5, 6, CELL_WINLINE}, {5, 7, CELL_WINLINE}, {5, 8, CELL_WINLINE}, {5, 5, CELL_OWN}},
         5,
         5,
         CELL_OWN,
         76,
         76},
        {"cell without the side's stone", 20, 20, {{5, 5, CELL_OPPONENT}}, 5, 5, CELL_OWN, 0, 0},
        {"empty cell", 20, 20, {{5, 6, CELL_OWN}}, 5, 5, CELL_OWN, 0, 0},
        {"off the board, right", 10, 10, {{10, 5, CELL_OWN}}, 10, 5, CELL_OWN, 0, 0},
        {"off the board, left", 10, 10, {}, -1, 0, CELL_OWN, 0, 0},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup_board(c.width, c.height);
        put_all(c.stones);
        EXPECT_EQ(score_cell(c.x, c.y, c.side), c.expected);
        EXPECT_EQ(score_cell_defence(c.x, c.y, c.side), c.expected_defence);
    }
}

} // namespace
