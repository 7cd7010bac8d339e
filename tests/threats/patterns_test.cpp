// Tests of the pattern matcher: one pattern on one window, edge and blocker cases.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "protocol/board_journal.h"
#include "support/board_setup.h"
#include "threats/patterns.h"

namespace {

using Cell = std::pair<int32_t, int32_t>;

// One window for one pattern: the first fields are the input of match_pattern, the last four what
// it must report. For a case with matches false the cells are placeholders, as the test returns
// before comparing them.
struct MatchCase {
    const char* name;
    // The size takes part in the match, since cells past it count as off the board. In
    // HeightBoundsTheColumn four stones stand on y 2 to 5 and the fifth cell would be y 6, off a
    // board 6 high, so the four fails.
    int32_t width, height;
    std::vector<Stone> stones;
    // The index picks one pattern within the kind, and start is the cell under its first
    // character. Start may lie off the board: LeftEdgeBlocksLikeAStone starts at x -1, so the edge
    // itself falls under the blocker character. A direction may also run backwards: the window
    // from (5, 9) in direction 1 covers y 9 down to 5.
    int32_t kind, index, start_x, start_y, direction, side, lookahead;
    bool matches;
    // With lookahead 1 one 'x' may lie on an empty cell, which becomes the make cell. For stones
    // on x 3 to 5, index 0 fills x 6 and gains at 7, while index 1 fills x 7 and gains at 6. Where
    // a pattern has two gain characters, the later one counts: OpenThreeTwoGainCells expects (7,
    // 5), not (3, 5).
    Cell make, gain;
    // Compared in order as well as content: the cells come in window order, gain cells included,
    // as in (1, 5), (5, 5), (6, 5).
    std::vector<Cell> defence;
};

constexpr int32_t OWN = CELL_OWN;
constexpr int32_t OPP = CELL_OPPONENT;
constexpr int32_t WIN = CELL_WINLINE;
// Expected make cell of a match that needs no added stone. No board cell has a negative
// coordinate, so it can't be confused with a real one.
constexpr Cell NONE = {-1, -1};

// Row 5 of a 15 x 15 board unless stated; direction 3 runs along +x.
// clang-format off
const std::vector<MatchCase> MATCH_CASES = {
    // name, width, height, stones,
    //     kind, index, start x, start y, direction, side, lookahead,
    //     matches, make, gain, defence
    {"FourCompleteGainAtGap", 15, 15, {{3, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}, {6, 5, OWN}},
     THREAT_FOUR, 0, 3, 5, 3, OWN, 0, true, NONE, {7, 5}, {{7, 5}}},
    {"FourLookaheadMakeOnFirstEmptyX", 15, 15, {{3, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}},
     THREAT_FOUR, 0, 3, 5, 3, OWN, 1, true, {6, 5}, {7, 5}, {{7, 5}}},
    {"FourLookaheadGapFourthMakeOnFifth", 15, 15, {{3, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}},
     THREAT_FOUR, 1, 3, 5, 3, OWN, 1, true, {7, 5}, {6, 5}, {{6, 5}}},
    {"FourMissingStoneWithoutLookahead", 15, 15, {{3, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}},
     THREAT_FOUR, 0, 3, 5, 3, OWN, 0, false, NONE, NONE, {}},
    {"LookaheadFillsOnlyOneX", 15, 15, {{3, 5, OWN}, {4, 5, OWN}},
     THREAT_FOUR, 0, 3, 5, 3, OWN, 1, false, NONE, NONE, {}},
    {"OtherSideUnderXFailsWithLookahead", 15, 15,
     {{3, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}, {6, 5, OPP}},
     THREAT_FOUR, 0, 3, 5, 3, OWN, 1, false, NONE, NONE, {}},
    {"OffBoardXFailsWithLookahead", 15, 15, {{0, 5, OWN}, {1, 5, OWN}, {2, 5, OWN}},
     THREAT_FOUR, 0, -1, 5, 3, OWN, 1, false, NONE, NONE, {}},
    {"FourUpwardsForSecondSide", 15, 15, {{5, 8, OPP}, {5, 7, OPP}, {5, 6, OPP}, {5, 5, OPP}},
     THREAT_FOUR, 4, 5, 9, 1, OPP, 0, true, NONE, {5, 9}, {{5, 9}}},
    {"DiagonalFourUpLeft", 15, 15, {{9, 9, OWN}, {8, 8, OWN}, {6, 6, OWN}, {5, 5, OWN}},
     THREAT_FOUR, 2, 9, 9, 0, OWN, 0, true, NONE, {7, 7}, {{7, 7}}},
    {"HeightBoundsTheColumn", 15, 6, {{3, 2, OWN}, {3, 3, OWN}, {3, 4, OWN}, {3, 5, OWN}},
     THREAT_FOUR, 0, 3, 2, 5, OWN, 0, false, NONE, NONE, {}},
    {"OpenThreeTwoGainCells", 15, 15, {{4, 5, OWN}, {5, 5, OWN}, {6, 5, OWN}},
     THREAT_THREE, 0, 2, 5, 3, OWN, 0, true, NONE, {7, 5}, {{3, 5}, {7, 5}}},
    {"OpenThreeOuterCellMustBeEmpty", 15, 15,
     {{2, 5, OPP}, {4, 5, OWN}, {5, 5, OWN}, {6, 5, OWN}},
     THREAT_THREE, 0, 2, 5, 3, OWN, 0, false, NONE, NONE, {}},
    {"OpenThreeOffBoardUnderscoreFails", 15, 15, {{1, 5, OWN}, {2, 5, OWN}, {3, 5, OWN}},
     THREAT_THREE, 0, -1, 5, 3, OWN, 0, false, NONE, NONE, {}},
    {"LeftEdgeBlocksLikeAStone", 15, 15, {{1, 5, OWN}, {2, 5, OWN}, {3, 5, OWN}},
     THREAT_THREE, 1, -1, 5, 3, OWN, 0, true, NONE, {4, 5}, {{0, 5}, {4, 5}, {5, 5}}},
    {"OtherSideStoneBlocksLeft", 15, 15,
     {{0, 5, OPP}, {2, 5, OWN}, {3, 5, OWN}, {4, 5, OWN}},
     THREAT_THREE, 1, 0, 5, 3, OWN, 0, true, NONE, {5, 5}, {{1, 5}, {5, 5}, {6, 5}}},
    {"OwnStoneIsNoBlocker", 15, 15, {{0, 5, OWN}, {2, 5, OWN}, {3, 5, OWN}, {4, 5, OWN}},
     THREAT_THREE, 1, 0, 5, 3, OWN, 0, false, NONE, NONE, {}},
    {"EmptyCellIsNoBlocker", 15, 15, {{2, 5, OWN}, {3, 5, OWN}, {4, 5, OWN}},
     THREAT_THREE, 1, 0, 5, 3, OWN, 0, false, NONE, NONE, {}},
    {"RightEdgeBlocksMirror", 15, 15, {{11, 5, OWN}, {12, 5, OWN}, {13, 5, OWN}},
     THREAT_THREE, 2, 9, 5, 3, OWN, 0, true, NONE, {10, 5}, {{9, 5}, {10, 5}, {14, 5}}},
    {"BlockerForSecondSideIsFirstSide", 15, 15,
     {{0, 5, OWN}, {2, 5, OPP}, {3, 5, OPP}, {4, 5, OPP}},
     THREAT_THREE, 1, 0, 5, 3, OPP, 0, true, NONE, {5, 5}, {{1, 5}, {5, 5}, {6, 5}}},
    {"StarOffBoard", 15, 15, {{1, 5, OWN}, {2, 5, OWN}, {4, 5, OWN}},
     THREAT_THREE, 3, -1, 5, 3, OWN, 0, true, NONE, {3, 5}, {{0, 5}, {3, 5}, {5, 5}}},
    {"StarOnWinline", 15, 15, {{0, 5, WIN}, {2, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}},
     THREAT_THREE, 4, 0, 5, 3, OWN, 0, true, NONE, {3, 5}, {{1, 5}, {3, 5}, {6, 5}}},
    {"StarOnOtherSide", 15, 15, {{0, 5, OPP}, {2, 5, OWN}, {3, 5, OWN}, {5, 5, OWN}},
     THREAT_THREE, 3, 0, 5, 3, OWN, 0, true, NONE, {4, 5}, {{1, 5}, {4, 5}, {6, 5}}},
    // A cell holding 3 fails every character but '*'.
    {"WinlineUnderX", 15, 15, {{3, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}, {6, 5, WIN}},
     THREAT_FOUR, 0, 3, 5, 3, OWN, 1, false, NONE, NONE, {}},
    {"WinlineUnderG", 15, 15, {{3, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}, {6, 5, OWN}, {7, 5, WIN}},
     THREAT_FOUR, 0, 3, 5, 3, OWN, 0, false, NONE, NONE, {}},
    {"WinlineUnderO", 15, 15, {{0, 5, WIN}, {2, 5, OWN}, {3, 5, OWN}, {4, 5, OWN}},
     THREAT_THREE, 1, 0, 5, 3, OWN, 0, false, NONE, NONE, {}},
    {"WinlineUnderC", 15, 15, {{0, 5, OPP}, {1, 5, WIN}, {2, 5, OWN}, {3, 5, OWN}, {4, 5, OWN}},
     THREAT_THREE, 1, 0, 5, 3, OWN, 0, false, NONE, NONE, {}},
    {"WinlineUnderUnderscore", 15, 15, {{2, 5, WIN}, {4, 5, OWN}, {5, 5, OWN}, {6, 5, OWN}},
     THREAT_THREE, 0, 2, 5, 3, OWN, 0, false, NONE, NONE, {}},
};
// clang-format on

class ThreatPatterns : public testing::TestWithParam<MatchCase> {};

// Runs one row of the table on the global board. Each case lays out its whole position again, so
// cases don't depend on their order.
TEST_P(ThreatPatterns, MatchesWindow) {
    const MatchCase& c = GetParam();
    // Must come before put_stones, because it empties the board. It also sets the size that
    // game_grid_size() hands to the matcher below.
    setup_board(c.width, c.height);
    put_stones(c.stones);

    PatternMatch m{};
    const bool matched = match_pattern(game.board, game_grid_size(), c.kind, c.index, c.start_x,
                                       c.start_y, c.direction, c.side, c.lookahead, m);
    // Fatal on a mismatch, so the cells of a match that should not exist are never compared.
    ASSERT_EQ(matched, c.matches);
    if (!matched) return;
    EXPECT_EQ(Cell(m.make_x, m.make_y), c.make);
    EXPECT_EQ(Cell(m.gain_x, m.gain_y), c.gain);
    // Only the first defence_count entries are copied, so whatever the arrays hold past the count
    // can't affect the comparison.
    std::vector<Cell> defence;
    for (int32_t j = 0; j < m.defence_count; ++j)
        defence.emplace_back(m.defence_x[j], m.defence_y[j]);
    EXPECT_EQ(defence, c.defence);
}

// The lambda makes the case name part of the test name, so a failure points at its row. GoogleTest
// needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ThreatPatterns, testing::ValuesIn(MATCH_CASES),
                         [](const testing::TestParamInfo<MatchCase>& info) {
                             return std::string(info.param.name);
                         });

// The finder matches on its saved copy too: the grid passed in is what is read, and the size
// passed with it says which cells are on the board, whatever the game's size.
TEST(ThreatPatternsGrid, ReadsTheGivenGridAtTheGivenSize) {
    setup_board(15, 15);
    put_stones({{3, 5, OWN}, {4, 5, OWN}, {5, 5, OWN}, {6, 5, OWN}});
    // Taken while the four is still on the board. The next setup_board empties the global board,
    // so from here on the two grids differ and the result shows which one was read.
    const Board copy = game.board;
    setup_board(15, 15);

    PatternMatch m{};
    EXPECT_TRUE(match_pattern(copy, {15, 15}, THREAT_FOUR, 0, 3, 5, 3, OWN, 0, m));
    // Same window and size as the line before, but on the emptied grid, so the stones kept in the
    // copy must not show through.
    EXPECT_FALSE(match_pattern(game.board, {15, 15}, THREAT_FOUR, 0, 3, 5, 3, OWN, 0, m));
    // (7, 5), the gain cell, is off a board 7 wide
    EXPECT_FALSE(match_pattern(copy, {7, 15}, THREAT_FOUR, 0, 3, 5, 3, OWN, 0, m));
    // The smallest width that holds the window: it covers x 3 to 7, and a board 8 wide ends at x
    // 7. Together with the width of 7 above, this pins the bound to the exact column.
    EXPECT_TRUE(match_pattern(copy, {8, 15}, THREAT_FOUR, 0, 3, 5, 3, OWN, 0, m));
}

} // namespace
