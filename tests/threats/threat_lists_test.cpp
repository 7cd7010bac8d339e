// Tests of the threat-list utilities: collecting defence cells and finding the common ones.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "support/board_setup.h"
#include "threats/threat_lists.h"

namespace {

using Cell = std::pair<int32_t, int32_t>;

// Builds a record by hand, without a board or the finder, so a case can combine defence cells
// freely. The caller must pass no more cells than the record's defence arrays hold.
ThreatRecord with_defence(const std::vector<Cell>& cells) {
    ThreatRecord r{};
    r.make_x = r.make_y = -1;
    r.defence_count = static_cast<int32_t>(cells.size());
    for (size_t j = 0; j < cells.size(); ++j) {
        r.defence_x[j] = cells[j].first;
        r.defence_y[j] = cells[j].second;
    }
    // The last defence cell doubles as the gain cell, so a record with one cell looks like a four,
    // whose only defence is its gain. back() needs a non-empty list, hence the test for the record
    // without defence.
    if (!cells.empty()) std::tie(r.gain_x, r.gain_y) = cells.back();
    return r;
}

// A list of records and the cells that all of them share. In ThirdThreeKeepsOneOfTwo the second
// record cuts the first one's cells to (3, 5) and (7, 5), and the third leaves (3, 5).
struct CommonCase {
    const char* name;
    std::vector<std::vector<Cell>> records;
    // Says whether any common cell exists, not how many: OrderOfFirstRecord has two common cells
    // and still expects 1.
    int32_t result;
    // In the order of the first record, whatever order the later ones use.
    std::vector<Cell> common;
};

// clang-format off
const std::vector<CommonCase> COMMON_CASES = {
    // name, each record's defence cells, result, the common cells
    {"TwoFoursDifferentGain", {{{3, 3}}, {{9, 9}}}, 0, {}},
    {"TwoFoursSameGain", {{{3, 3}}, {{3, 3}}}, 1, {{3, 3}}},
    {"TwoThreesShareOneCell", {{{2, 5}, {3, 5}, {7, 5}}, {{7, 5}, {7, 6}, {7, 7}}}, 1, {{7, 5}}},
    {"ThirdThreeKeepsOneOfTwo",
     {{{2, 5}, {3, 5}, {7, 5}}, {{3, 5}, {7, 5}}, {{3, 5}, {3, 6}, {3, 7}}}, 1, {{3, 5}}},
    {"OrderOfFirstRecord",
     {{{1, 1}, {2, 2}, {4, 4}}, {{4, 4}, {9, 9}, {1, 1}}}, 1, {{1, 1}, {4, 4}}},
    {"SameXOrSameYIsNotEnough", {{{2, 5}, {3, 5}}, {{2, 6}, {4, 5}}}, 0, {}},
    {"RecordWithoutDefenceClearsAll", {{{2, 5}, {3, 5}}, {{2, 5}, {3, 5}}, {}}, 0, {}},
    {"ClearedCellDoesNotComeBack", {{{2, 5}, {3, 5}}, {{3, 5}}, {{2, 5}, {3, 5}}}, 1, {{3, 5}}},
};
// clang-format on

class ThreatLists : public testing::TestWithParam<CommonCase> {};

TEST_P(ThreatLists, CommonDefenceCells) {
    const CommonCase& c = GetParam();
    std::vector<ThreatRecord> list;
    for (const auto& cells : c.records) list.push_back(with_defence(cells));
    int32_t xs[8], ys[8];
    // A value no call can return as a count, so the cases without a common cell show that 0 is
    // really written.
    int32_t count = -7;
    EXPECT_EQ(common_defence_cells(list.data(), static_cast<int32_t>(list.size()), xs, ys, count),
              c.result);
    // Fatal, because the loop below reads as many entries of xs and ys as count says.
    ASSERT_EQ(count, static_cast<int32_t>(c.common.size()));
    std::vector<Cell> common;
    for (int32_t k = 0; k < count; ++k) common.emplace_back(xs[k], ys[k]);
    EXPECT_EQ(common, c.common);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreatLists, testing::ValuesIn(COMMON_CASES),
                         [](const testing::TestParamInfo<CommonCase>& info) {
                             return std::string(info.param.name);
                         });

// The caller deals with a single threat itself: nothing is written, not even the count.
TEST(ThreatListsShort, OneRecordOrNoneWritesNothing) {
    const ThreatRecord one = with_defence({{4, 4}, {5, 5}});
    // Marker values that would reveal a write to the output arrays.
    int32_t xs[4] = {-9, -9, -9, -9}, ys[4] = {-9, -9, -9, -9};
    for (int32_t n : {0, 1}) {
        int32_t count = 42;
        EXPECT_EQ(common_defence_cells(&one, n, xs, ys, count), 0);
        EXPECT_EQ(count, 42);
        EXPECT_EQ(xs[0], -9);
        EXPECT_EQ(ys[0], -9);
    }
}

// The search appends defence cells after moves already in its arrays; shared cells repeat.
TEST(ThreatListsCollect, WritesEveryDefenceCellInOrder) {
    setup_board(15, 15);
    put_stones({{0, 5, CELL_OPPONENT}, {2, 5, CELL_OWN}, {3, 5, CELL_OWN}, {4, 5, CELL_OWN}});
    ThreatList threes;
    find_threats(threes, CELL_OWN, THREAT_THREE, 0);
    // Fatal, since the next call reads the first record. The window starts on the opponent's stone
    // at x 0, which puts its defence cells at x 1, 5 and 6.
    ASSERT_EQ(threes.size(), 1u); // "Ocxxxgc": c, g, c

    // The first entry stands for a move already stored, and the -1 entries show where writing
    // stops.
    int32_t xs[8] = {100, -1, -1, -1, -1, -1, -1, -1};
    int32_t ys[8] = {200, -1, -1, -1, -1, -1, -1, -1};
    // Returns the number of cells written by this call, 3, without counting the entry before the
    // offset.
    EXPECT_EQ(collect_defence_cells(xs + 1, ys + 1, threes.data(), 1), 3);
    EXPECT_EQ(std::vector<int32_t>(xs, xs + 5), (std::vector<int32_t>{100, 1, 5, 6, -1}));
    EXPECT_EQ(std::vector<int32_t>(ys, ys + 5), (std::vector<int32_t>{200, 5, 5, 5, -1}));

    const ThreatRecord two[2] = {with_defence({{1, 2}, {3, 4}}), with_defence({{3, 4}})};
    // Two cells from the first record and one from the second make 3, although (3, 4) is in both.
    EXPECT_EQ(collect_defence_cells(xs, ys, two, 2), 3);
    EXPECT_EQ(std::vector<int32_t>(xs, xs + 3), (std::vector<int32_t>{1, 3, 3}));
    EXPECT_EQ(std::vector<int32_t>(ys, ys + 3), (std::vector<int32_t>{2, 4, 4}));

    // With no records nothing is written, so xs[0] keeps the 1 from the call before.
    EXPECT_EQ(collect_defence_cells(xs, ys, two, 0), 0);
    EXPECT_EQ(xs[0], 1);
}

} // namespace
