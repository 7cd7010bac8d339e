// Tests of the candidate rankings: order, ties, search area, exclusions, board left as found.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "eval/ranking.h"
#include "eval/window.h"
#include "protocol/board_journal.h"
#include "support/board_setup.h"

namespace {

using Cells = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t UNTOUCHED = -77; // fills the output arrays to see what a ranking writes
constexpr int32_t ROOM = 32;

struct Output {
    int32_t x[ROOM];
    int32_t y[ROOM];
    Output() {
        std::fill(x, x + ROOM, UNTOUCHED);
        std::fill(y, y + ROOM, UNTOUCHED);
    }
    Cells cells(int32_t from, int32_t count) const {
        Cells result;
        for (int32_t i = from; i < from + count; ++i) result.emplace_back(x[i], y[i]);
        return result;
    }
    // True when no slot from `from` on was written.
    bool untouched_from(int32_t from) const {
        for (int32_t i = from; i < ROOM; ++i) {
            if (x[i] != UNTOUCHED || y[i] != UNTOUCHED) return false;
        }
        return true;
    }
};

// Every ranking puts stones down for a moment; each call must leave the board as it was.
class EvalRanking : public ::testing::Test {
  protected:
    // Each test from a fresh process's view of the board, whatever earlier tests left.
    void SetUp() override { reset_rankings(); }
    int32_t board_cells(Output& out, int32_t side, int32_t margin) {
        const Board before = game.board;
        const int32_t count = rank_board_cells(out.x, out.y, side, margin);
        EXPECT_EQ(game.board, before);
        return count;
    }
    int32_t complementary_cells(Output& out, int32_t offset, int32_t side, const int32_t* ex,
                                const int32_t* ey, int32_t excluded_count, int32_t margin) {
        const Board before = game.board;
        const int32_t count = rank_complementary_cells(out.x + offset, out.y + offset, side, ex, ey,
                                                       excluded_count, margin);
        EXPECT_EQ(game.board, before);
        return count;
    }
    int32_t listed_cells(Output& out, int32_t side, const Cells& list) {
        std::vector<int32_t> in_x, in_y;
        for (const auto& [x, y] : list) {
            in_x.push_back(x);
            in_y.push_back(y);
        }
        const Board before = game.board;
        const int32_t count = rank_listed_cells(out.x, out.y, side, in_x.data(), in_y.data(),
                                                static_cast<int32_t>(list.size()));
        EXPECT_EQ(game.board, before);
        return count;
    }
};

// One own stone on (10, 10), margin 2: area x 8..11, y 8..11. The eight neighbours score 184,
// (8,8) (8,10) (10,8) score 160 with either table, the rest 76.
TEST_F(EvalRanking, BoardThenComplementaryFormOneList) {
    for (int32_t side : {CELL_OWN, CELL_OPPONENT}) {
        SCOPED_TRACE(side);
        setup_board(20, 20);
        put_stones({{10, 10, side}});
        Output out;
        const int32_t count = board_cells(out, side, 2);
        ASSERT_EQ(count, 8);
        EXPECT_EQ(
            out.cells(0, 8),
            (Cells{{9, 9}, {9, 10}, {9, 11}, {10, 9}, {10, 11}, {11, 9}, {11, 10}, {11, 11}}));
        // Its entries follow the board ranking's; (10, 8) ties at 160 and comes later.
        const int32_t more = complementary_cells(out, count, side, out.x, out.y, count, 2);
        ASSERT_EQ(more, 2);
        const Cells both = {{9, 9},  {9, 10},  {9, 11},  {10, 9}, {10, 11},
                            {11, 9}, {11, 10}, {11, 11}, {8, 8},  {8, 10}};
        EXPECT_EQ(out.cells(0, 10), both);
        EXPECT_TRUE(out.untouched_from(10));
    }
}

// The complement weighs blocking higher. A = (10, 11) touches the opponent stone: 76 by
// score_cell, 130 by score_cell_defence. B = (14, 7), three cells from an own stone in its
// column, scores 106 by either. Everything else in the area is excluded.
TEST_F(EvalRanking, ComplementaryScoresWithDefenceWeights) {
    setup_board(20, 20);
    put_stones({{10, 10, CELL_OPPONENT}, {14, 4, CELL_OWN}});
    std::vector<int32_t> ex, ey;
    for (int32_t x = 8; x < 16; ++x) {
        for (int32_t y = 2; y < 12; ++y) {
            if ((x == 10 && y == 11) || (x == 14 && y == 7)) continue;
            ex.push_back(x);
            ey.push_back(y);
        }
    }
    Output out;
    ASSERT_EQ(complementary_cells(out, 0, CELL_OWN, ex.data(), ey.data(),
                                  static_cast<int32_t>(ex.size()), 2),
              2);
    EXPECT_EQ(out.cells(0, 2), (Cells{{10, 11}, {14, 7}}));
}

// An exclusion holds for its own call only: marks from an earlier call are gone.
TEST_F(EvalRanking, ExclusionsDoNotOutliveTheirCall) {
    setup_board(20, 20);
    put_stones({{10, 10, CELL_OWN}});
    const int32_t ex[] = {9, 9};
    const int32_t ey[] = {9, 10};
    Output first;
    ASSERT_EQ(complementary_cells(first, 0, CELL_OWN, ex, ey, 2, 2), 2);
    EXPECT_EQ(first.cells(0, 2), (Cells{{9, 11}, {10, 9}}));
    Output second;
    ASSERT_EQ(complementary_cells(second, 0, CELL_OWN, ex, ey, 0, 2), 2);
    EXPECT_EQ(second.cells(0, 2), (Cells{{9, 9}, {9, 10}}));
}

TEST_F(EvalRanking, ListRankingKeepsRepeatsAndSkipsOccupied) {
    setup_board(20, 20);
    put_stones({{10, 10, CELL_OWN}});
    Output out;
    // Scores 184, (occupied), 160, 184, 71.
    ASSERT_EQ(listed_cells(out, CELL_OWN, {{9, 9}, {10, 10}, {12, 12}, {9, 9}, {3, 3}}), 4);
    EXPECT_EQ(out.cells(0, 4), (Cells{{9, 9}, {9, 9}, {12, 12}, {3, 3}}));
    EXPECT_TRUE(out.untouched_from(4));

    Output none;
    EXPECT_EQ(listed_cells(none, CELL_OWN, {}), 0);
    EXPECT_EQ(listed_cells(none, CELL_OWN, {{10, 10}}), 0);
    EXPECT_TRUE(none.untouched_from(0));
}

// A full list keeps the cells that came first: a later cell of equal score to the last slot
// stays out, and one of equal score to a higher slot stays behind it.
TEST_F(EvalRanking, ListTiesGoToTheEarlierEntry) {
    setup_board(20, 20);
    put_stones({{10, 10, CELL_OWN}});
    // 76-cells first, then the 184 neighbours in reverse scan order, then the 160 cells.
    const Cells list = {{8, 9},  {11, 8}, {11, 11}, {11, 10}, {11, 9}, {10, 11}, {10, 9}, {9, 11},
                        {9, 10}, {9, 9},  {10, 8},  {8, 10},  {8, 8},  {8, 11},  {9, 8}};
    Output out;
    ASSERT_EQ(listed_cells(out, CELL_OWN, list), 10);
    const Cells kept = {{11, 11}, {11, 10}, {11, 9}, {10, 11}, {10, 9},
                        {9, 11},  {9, 10},  {9, 9},  {10, 8},  {8, 10}};
    EXPECT_EQ(out.cells(0, 10), kept);
    EXPECT_TRUE(out.untouched_from(10));
}

// The search area: the stones' bounding box, `margin` cells before it and `margin` - 1 after,
// clipped by the edges. Each case has at most ten empty cells, so the board ranking and its
// complement together list every empty cell of the area.
struct AreaCase {
    const char* name;
    int32_t width, height;
    std::vector<Stone> stones;
    int32_t margin;
    Cells expected; // sorted
};

TEST_F(EvalRanking, SearchAreaCases) {
    // clang-format off
    const AreaCase cases[] = {
        // name, width, height, stones, margin, the area's empty cells
        {"empty 20 x 20, margin 2", 20, 20, {}, 2, {}},
        {"empty 20 x 20, margin 4", 20, 20, {}, 4, {}},
        {"empty 5 x 5, margin 4", 5, 5, {}, 4,
         {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
        {"empty 5 x 5, margin 2", 5, 5, {}, 2, {}},
        {"one cell after the box is cut", 5, 5, {{2, 2, CELL_OWN}}, 1, {{1, 1}, {1, 2}, {2, 1}}},
        {"first column and row", 20, 20, {{0, 0, CELL_OWN}}, 2, {{0, 1}, {1, 0}, {1, 1}}},
        {"last column and row", 20, 20, {{19, 19, CELL_OPPONENT}}, 2,
         {{17, 17}, {17, 18}, {17, 19}, {18, 17}, {18, 18}, {18, 19}, {19, 17}, {19, 18}}},
        {"winline stones bound the area too", 20, 20, {{19, 0, CELL_WINLINE}}, 2,
         {{17, 0}, {17, 1}, {18, 0}, {18, 1}, {19, 1}}},
        {"width and height apart", 7, 5, {{6, 4, CELL_OWN}}, 1, {{5, 3}, {5, 4}, {6, 3}}},
        {"box of two stones", 20, 20, {{4, 6, CELL_OWN}, {5, 5, CELL_OPPONENT}}, 1,
         {{3, 4}, {3, 5}, {3, 6}, {4, 4}, {4, 5}, {5, 4}, {5, 6}}},
    };
    // clang-format on
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup_board(c.width, c.height);
        put_stones(c.stones);
        Output out;
        const int32_t count = board_cells(out, CELL_OWN, c.margin);
        const int32_t more =
            complementary_cells(out, count, CELL_OWN, out.x, out.y, count, c.margin);
        const int32_t expected_count = static_cast<int32_t>(c.expected.size());
        EXPECT_EQ(count, std::min(expected_count, BOARD_RANK_SIZE));
        EXPECT_EQ(more, std::min(expected_count - count, COMPLEMENT_RANK_SIZE));
        Cells found = out.cells(0, count + more);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.expected);
        EXPECT_TRUE(out.untouched_from(count + more));
    }
}

// In a clipped area the order still follows the scores: (1,1) 30, then (0,1) and (1,0) at 22
// in scan order.
TEST_F(EvalRanking, ClippedAreaOrder) {
    setup_board(20, 20);
    put_stones({{0, 0, CELL_OWN}});
    Output out;
    ASSERT_EQ(board_cells(out, CELL_OWN, 2), 3);
    EXPECT_EQ(out.cells(0, 3), (Cells{{1, 1}, {0, 1}, {1, 0}}));
    EXPECT_TRUE(out.untouched_from(3));
}

// The empty 5 x 5 area holds 9 cells: the centre scores 36, the middles of its sides 13,
// its corners 12. The board ranking takes the best 8; the last corner in scan order is left
// for the complement.
TEST_F(EvalRanking, EmptySmallBoardSplitsItsAreaBetweenTheRankings) {
    setup_board(5, 5);
    Output out;
    ASSERT_EQ(board_cells(out, CELL_OPPONENT, 4), 8);
    ASSERT_EQ(complementary_cells(out, 8, CELL_OPPONENT, out.x, out.y, 8, 4), 1);
    EXPECT_EQ(out.cells(0, 9),
              (Cells{{2, 2}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {1, 1}, {1, 3}, {3, 1}, {3, 3}}));
}

} // namespace
