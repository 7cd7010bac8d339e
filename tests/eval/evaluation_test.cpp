// Tests of the incremental evaluation against hand totals and a full recount.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "eval/board_view.h"
#include "eval/evaluation.h"
#include "eval/ranking.h"
#include "eval/window.h"
#include "protocol/board_journal.h"
#include "support/board_setup.h"
#include "threats/direction.h"

namespace {

// Sum of every window of the current board for CELL_OWN, counted from scratch.
int64_t full_recount() {
    int64_t sum = 0;
    for (int32_t x = 0; x < game.board_width; ++x) {
        for (int32_t y = 0; y < game.board_height; ++y) {
            for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
                if (!on_board(x + 4 * DIRECTION_DX[d], y + 4 * DIRECTION_DY[d])) continue;
                sum += window_value(game.board, x, y, d, CELL_OWN, COUNT_WEIGHTS);
            }
        }
    }
    return sum;
}

// The evaluation's state is process-wide; each test starts it as at program start.
class EvalPosition : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_rankings();
        setup_board(20, 20);
    }
};

constexpr int32_t OWN = CELL_OWN;
constexpr int32_t OPP = CELL_OPPONENT;
constexpr int32_t WIN = CELL_WINLINE;

// An own five on row 5, x 3..7.
const std::vector<Stone> OWN_FIVE = {
    {3, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}, {6, 5, OWN}, {7, 5, OWN}};
// An opponent's five on the diagonal from the corner (0, 0) to (4, 4).
const std::vector<Stone> OPPONENT_DIAGONAL_FIVE = {
    {0, 0, OPP}, {1, 1, OPP}, {2, 2, OPP}, {3, 3, OPP}, {4, 4, OPP}};

struct TotalCase {
    const char* name;
    int32_t width, height;
    std::vector<Stone> stones;
    int32_t side;
    int32_t expected;
};

TEST_F(EvalPosition, TotalsOfSmallPositions) {
    // clang-format off
    const TotalCase cases[] = {
        {"lone own stone", 20, 20, {{10, 10, OWN}}, OWN, 76},
        {"lone own stone, opponent to move", 20, 20, {{10, 10, OWN}}, OPP, -76},
        {"own two", 20, 20, {{10, 10, OWN}, {10, 11, OWN}}, OWN, 260},
        {"own two, opponent apart", 20, 20,
         {{10, 10, OWN}, {10, 11, OWN}, {12, 12, OPP}}, OWN, 184},
        {"own two, opponent in line", 20, 20,
         {{10, 10, OWN}, {10, 11, OWN}, {10, 12, OPP}}, OWN, 77},
        {"diagonal neighbours cancel", 20, 20, {{10, 10, OWN}, {11, 11, OPP}}, OWN, 0},
        {"winline counts for neither", 20, 20, {{10, 10, OWN}, {10, 11, WIN}}, OWN, 76},
        {"corner keeps only fitting windows", 20, 20, {{0, 0, OWN}}, OWN, 3},
        {"far corner", 20, 20, {{19, 19, OPP}}, OWN, -3},
        {"centre of 5 x 5", 5, 5, {{2, 2, OWN}}, OWN, 36},
        {"own five", 20, 20, OWN_FIVE, OWN, 1000000},
        {"own five, opponent to move", 20, 20, OWN_FIVE, OPP, -1000000},
        {"opponent five", 20, 20, OPPONENT_DIAGONAL_FIVE, OPP, 1000000},
    };
    // clang-format on
    for (const TotalCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        setup_board(c.width, c.height);
        put_stones(c.stones);
        EXPECT_EQ(evaluate_position(c.side), c.expected);
    }
}

// A call without changes maps the same total; taking the stones off restores the result.
TEST_F(EvalPosition, FollowsTheBoardFromCallToCall) {
    put_stones({{10, 10, CELL_OWN}});
    EXPECT_EQ(evaluate_position(CELL_OWN), 76);
    EXPECT_EQ(evaluate_position(CELL_OPPONENT), -76);
    EXPECT_EQ(board_view.saved_board, game.board);

    put_stones({{10, 11, CELL_OWN}, {10, 12, CELL_OPPONENT}});
    EXPECT_EQ(evaluate_position(CELL_OWN), 77);
    put_stones({{10, 12, CELL_EMPTY}, {12, 12, CELL_OPPONENT}});
    EXPECT_EQ(evaluate_position(CELL_OWN), 184);
    put_stones({{10, 11, CELL_EMPTY}, {12, 12, CELL_EMPTY}});
    EXPECT_EQ(evaluate_position(CELL_OPPONENT), -76);
    EXPECT_EQ(board_view.window_total, 76);
}

// Totals of exactly +-900000 are kept; one beyond is a won or lost position.
TEST_F(EvalPosition, ResultBounds) {
    struct BoundCase {
        int64_t total;
        int32_t side, expected;
    };
    // clang-format off
    const BoundCase cases[] = {
        {900000,       OWN, 900000},
        {900000,       OPP, -900000},
        {900001,       OWN, 1000000},
        {900001,       OPP, -1000000},
        {-900000,      OWN, -900000},
        {-900000,      OPP, 900000},
        {-900001,      OWN, -1000000},
        {-900001,      OPP, 1000000},
        {40000000000,  OWN, 1000000},
        {-40000000000, OPP, 1000000},
    };
    // clang-format on
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(eval_result(c.total, c.side), c.expected);
    }
}

void fill_board(int32_t value) {
    for (int32_t x = 0; x < BOARD_CAPACITY; ++x)
        for (int32_t y = 0; y < BOARD_CAPACITY; ++y) set_cell(x, y, value);
}

// A full board of own stones holds 1152 fives, far past 32 bits.
TEST_F(EvalPosition, ManyFivesDoNotOverflow) {
    fill_board(CELL_OWN);
    EXPECT_EQ(evaluate_position(CELL_OWN), 1000000);
    EXPECT_EQ(evaluate_position(CELL_OPPONENT), -1000000);
    EXPECT_EQ(board_view.window_total, int64_t{1152} * 19000000);
    fill_board(CELL_OPPONENT);
    EXPECT_EQ(evaluate_position(CELL_OWN), -1000000);
    EXPECT_EQ(board_view.window_total, -int64_t{1152} * 19000000);
}

// A new size starts the count again: stones left outside the smaller board do not count, and
// windows that fit only the larger one are counted when it comes back.
TEST_F(EvalPosition, BoardSizeChange) {
    put_stones({{15, 15, CELL_OWN}, {16, 16, CELL_OWN}, {3, 3, CELL_OPPONENT}});
    EXPECT_EQ(evaluate_position(CELL_OWN), full_recount());
    game.board_width = 10;
    game.board_height = 8;
    EXPECT_EQ(evaluate_position(CELL_OWN), -71);
    put_stones({{5, 5, CELL_OWN}});
    EXPECT_EQ(evaluate_position(CELL_OWN), full_recount());
    game.board_width = 20;
    game.board_height = 20;
    const int64_t expected = full_recount();
    EXPECT_EQ(evaluate_position(CELL_OWN), expected);
    EXPECT_EQ(board_view.window_total, expected);
}

// Random stones put and taken off, several per call, now and then a new board size: the
// running total always equals a recount of every window.
TEST_F(EvalPosition, IncrementalEqualsFullRecount) {
    const int32_t values[] = {CELL_OWN, CELL_OPPONENT, CELL_OWN, CELL_OPPONENT, CELL_WINLINE};
    for (uint32_t seed : {1u, 2u, 3u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        SetUp();
        std::mt19937 rng(seed);
        auto pick = [&rng](int32_t n) {
            return std::uniform_int_distribution<int32_t>(0, n - 1)(rng);
        };
        for (int32_t call = 0; call < 400; ++call) {
            if (pick(40) == 0) {
                // Only the size changes; the cells stay, some now outside the board.
                game.board_width = 5 + pick(16);
                game.board_height = 5 + pick(16);
            }
            const int32_t changes = pick(5); // 0 .. 4 cells, often sharing windows
            const int32_t cx = pick(game.board_width);
            const int32_t cy = pick(game.board_height);
            for (int32_t i = 0; i < changes; ++i) {
                // Mostly near the previous change, so changed cells share windows.
                const int32_t x = std::clamp(cx + pick(5) - 2, 0, game.board_width - 1);
                const int32_t y = std::clamp(cy + pick(5) - 2, 0, game.board_height - 1);
                const int32_t cell = game.board[x][y];
                set_cell(x, y, cell == CELL_EMPTY || pick(3) == 0 ? values[pick(5)] : CELL_EMPTY);
            }
            const int32_t side = pick(2) == 0 ? CELL_OWN : CELL_OPPONENT;
            const int64_t total = full_recount();
            ASSERT_EQ(evaluate_position(side), eval_result(total, side)) << "call " << call;
            ASSERT_EQ(board_view.window_total, total) << "call " << call;
        }
    }
}

} // namespace
