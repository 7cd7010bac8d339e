// Tests of window values and cell scores.
#include <gtest/gtest.h>

#include <vector>

#include "eval/window.h"
#include "protocol/board_journal.h"
#include "support/board_setup.h"

namespace {

constexpr int32_t OWN = CELL_OWN;
constexpr int32_t OPP = CELL_OPPONENT;
constexpr int32_t WIN = CELL_WINLINE;

struct WindowCase {
    const char* name;
    std::vector<Stone> stones; // on a 20 x 20 board
    int32_t start_x, start_y, direction, side;
    int32_t expected, expected_defence;
};

TEST(EvalWindow, WindowValueCountsEachSideAlone) {
    // clang-format off
    const WindowCase cases[] = {
        // name, stones, start x, start y, direction, side, value, defence value
        {"empty", {}, 5, 5, 3, OWN, 0, 0},
        // Own stones at positions 1 and 2: (4 + 9) x 2 squared.
        {"own two", {{6, 5, OWN}, {7, 5, OWN}}, 5, 5, 3, OWN, 52, 52},
        {"own two, other side", {{6, 5, OWN}, {7, 5, OWN}}, 5, 5, 3, OPP, -52, -117},
        // Opponent stones at both ends: weights 1 + 1, count 2.
        {"opponent ends", {{5, 5, OPP}, {9, 5, OPP}}, 5, 5, 3, OWN, -8, -18},
        {"both sides dead", {{5, 5, OPP}, {7, 5, OWN}}, 5, 5, 3, OWN, 0, 0},
        {"winline ignored", {{5, 5, WIN}, {7, 5, OWN}}, 5, 5, 3, OWN, 9, 9},
        // Direction 0 runs to smaller x and y: cells (9,9) (8,8) (7,7) (6,6) (5,5).
        {"diagonal", {{8, 8, OWN}, {7, 7, OWN}, {6, 6, OWN}}, 9, 9, 0, OWN, 17 * 9, 17 * 9},
        // Direction 2 runs to larger x, smaller y: cells (5,9) (6,8) (7,7) (8,6) (9,5).
        {"anti-diagonal", {{9, 5, OPP}}, 5, 9, 2, OWN, -1, -4},
        {"five", {{3, 0, OWN}, {3, 1, OWN}, {3, 2, OWN}, {3, 3, OWN}, {3, 4, OWN}}, 3, 4, 1, OWN,
         19000000, 19000000},
    };
    // clang-format on
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup_board(20, 20);
        put_stones(c.stones);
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
    // clang-format off
    const ScoreCase cases[] = {
        // name, width, height, stones, x, y, side, score, defence score
        {"three opponents below", 20, 20,
         {{5, 6, OPP}, {5, 7, OPP}, {5, 8, OPP}, {5, 5, OWN}}, 5, 5, OWN, 358, 603},
        {"same for the opponent side", 20, 20,
         {{5, 6, OWN}, {5, 7, OWN}, {5, 8, OWN}, {5, 5, OPP}}, 5, 5, OPP, 358, 603},
        {"lone inner stone", 20, 20, {{10, 10, OWN}}, 10, 10, OWN, 76, 76},
        {"lone corner stone", 20, 20, {{0, 0, OWN}}, 0, 0, OWN, 3, 3},
        {"lone far corner", 20, 20, {{19, 19, OPP}}, 19, 19, OPP, 3, 3},
        {"centre of 5 x 5", 5, 5, {{2, 2, OWN}}, 2, 2, OWN, 36, 36},
        // Next to the edge: x windows keep positions 0, 1 (5), both diagonals likewise (5),
        // the column keeps all five (19).
        {"one off the edge", 20, 20, {{1, 10, OWN}}, 1, 10, OWN, 34, 34},
        // (3, 3): 18 + 18 + 18 along x, y and direction 0, 17 along direction 2.
        {"near a corner", 20, 20, {{3, 3, OWN}}, 3, 3, OWN, 71, 71},
        {"completes five", 20, 20,
         {{3, 5, OWN}, {4, 5, OWN}, {6, 5, OWN}, {7, 5, OWN}, {5, 5, OWN}}, 5, 5, OWN,
         19000369, 19000369},
        // The one x window on 5 x 5 holds both sides: it adds nothing; 3 x 9 remain.
        {"row held by both sides", 5, 5,
         {{0, 2, OPP}, {4, 2, OWN}, {2, 2, OWN}}, 2, 2, OWN, 27, 27},
        // Blocking the lone opponent stone adds its window's value: 1 x 1, or 1 x 4.
        {"blocks one stone", 5, 5, {{0, 2, OPP}, {2, 2, OWN}}, 2, 2, OWN, 28, 31},
        {"winline is empty to both", 20, 20,
         {{5, 6, WIN}, {5, 7, WIN}, {5, 8, WIN}, {5, 5, OWN}}, 5, 5, OWN, 76, 76},
        {"cell without the side's stone", 20, 20, {{5, 5, OPP}}, 5, 5, OWN, 0, 0},
        {"empty cell", 20, 20, {{5, 6, OWN}}, 5, 5, OWN, 0, 0},
        {"off the board, right", 10, 10, {{10, 5, OWN}}, 10, 5, OWN, 0, 0},
        {"off the board, left", 10, 10, {}, -1, 0, OWN, 0, 0},
    };
    // clang-format on
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup_board(c.width, c.height);
        put_stones(c.stones);
        EXPECT_EQ(score_cell(c.x, c.y, c.side), c.expected);
        EXPECT_EQ(score_cell_defence(c.x, c.y, c.side), c.expected_defence);
    }
}

} // namespace
