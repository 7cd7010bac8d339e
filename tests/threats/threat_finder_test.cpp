// Tests of the incremental threat finder: exact records, their order, and agreement with a
// full scan over random sequences of stones.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "protocol/board_journal.h"
#include "support/board_setup.h"
#include "threats/direction.h"
#include "threats/threat_finder.h"

namespace {

constexpr int32_t OWN = CELL_OWN;
constexpr int32_t OPP = CELL_OPPONENT;

std::string describe(const ThreatRecord& r) {
    std::ostringstream s;
    s << "{id " << r.threat_id << " kind " << r.kind << " make " << r.make_x << "," << r.make_y
      << " gain " << r.gain_x << "," << r.gain_y << " defence";
    for (int32_t j = 0; j < r.defence_count; ++j)
        s << " " << r.defence_x[j] << "," << r.defence_y[j];
    return s.str() + "}";
}

// Field by field, ignoring defence entries past the count, which carry no meaning.
bool same_record(const ThreatRecord& a, const ThreatRecord& b) {
    if (a.threat_id != b.threat_id || a.kind != b.kind || a.make_x != b.make_x ||
        a.make_y != b.make_y || a.gain_x != b.gain_x || a.gain_y != b.gain_y ||
        a.defence_count != b.defence_count)
        return false;
    for (int32_t j = 0; j < a.defence_count; ++j)
        if (a.defence_x[j] != b.defence_x[j] || a.defence_y[j] != b.defence_y[j]) return false;
    return true;
}

testing::AssertionResult same_lists(const ThreatList& actual, const ThreatList& expected) {
    bool equal = actual.size() == expected.size();
    for (size_t k = 0; equal && k < actual.size(); ++k) equal = same_record(actual[k], expected[k]);
    if (equal) return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure() << "actual:";
    for (const ThreatRecord& r : actual) failure << " " << describe(r);
    failure << "\nexpected:";
    for (const ThreatRecord& r : expected) failure << " " << describe(r);
    return failure;
}

ThreatList sorted_by_id(ThreatList list) {
    std::sort(list.begin(), list.end(), [](const ThreatRecord& a, const ThreatRecord& b) {
        return a.threat_id < b.threat_id;
    });
    return list;
}

ThreatList threats(int32_t side, int32_t kind, int32_t lookahead) {
    ThreatList out;
    find_threats(out, side, kind, lookahead);
    return out;
}

std::vector<int32_t> ids(const ThreatList& list) {
    std::vector<int32_t> result;
    for (const ThreatRecord& r : list) result.push_back(r.threat_id);
    return result;
}

// Two own open threes on 15 x 15, one on row 7 and one on column 10.
//        x 4 5 6 7 8 9 10
//   y 3    . . . . . . X
//     4    . . . . . . X
//     5    . . . . . . X
//     6    . . . . . . .
//     7    . X X X . . .
const std::vector<Stone> ROW_AND_COLUMN_THREES = {{5, 7, OWN},  {6, 7, OWN},  {7, 7, OWN},
                                                  {10, 3, OWN}, {10, 4, OWN}, {10, 5, OWN}};

// The slots outlive every test: each test starts them afresh, as in a new process.
class ThreatFinder : public testing::Test {
  protected:
    void SetUp() override { reset_threat_finder(); }
};

TEST_F(ThreatFinder, FirstCallListsThreatsInScanOrder) {
    setup_board(15, 15);
    put_stones(ROW_AND_COLUMN_THREES);

    const ThreatList list = threats(OWN, THREAT_THREE, 0);
    // Column 5 is scanned before column 10: the row three comes first. The column three is
    // read upwards (direction 1), so its later 'g', the gain cell, is the upper one.
    ThreatRecord row{-1, -1, 8, 7, {4, 8}, {7, 7}, 2, THREAT_THREE, 30307};
    ThreatRecord column{-1, -1, 10, 2, {10, 10}, {6, 2}, 2, THREAT_THREE, 11007};
    EXPECT_TRUE(same_lists(list, {row, column}));
    EXPECT_TRUE(same_lists(threats(OWN, THREAT_THREE, 0), {row, column}));
    EXPECT_TRUE(threats(OPP, THREAT_THREE, 0).empty());
    EXPECT_TRUE(threats(OWN, THREAT_FOUR, 0).empty());
}

// The search puts a stone, asks again, takes it off and asks again: records of every window
// examined around that cell move to the end, changed or not.
TEST_F(ThreatFinder, OrderAfterStonePutAndTakenOff) {
    const int32_t row = threat_id(0, 0, THREAT_THREE, 3, 3, 7);         // "_gxxxg_" in row 7
    const int32_t row_blocked = threat_id(2, 0, THREAT_THREE, 3, 3, 7); // "cgxxxcO" there
    const int32_t column = threat_id(0, 0, THREAT_THREE, 1, 10, 7);     // "_gxxxg_" upwards
    struct Step {
        int32_t x, y, value;
        std::vector<int32_t> expected;
    };
    const std::vector<Step> steps = {
        {0, 0, CELL_EMPTY, {row, column}},
        {9, 7, OPP, {column, row_blocked}}, // closes the row three on the right
        {9, 7, CELL_EMPTY, {column, row}},  // the same records, row three now last
        {10, 9, OPP, {row, column}},        // near the column three, which is unchanged but
        {10, 9, CELL_EMPTY, {row, column}}, // visited, so it moves to the end and stays there
        {10, 9, CELL_EMPTY, {row, column}}, // no change, no move
    };
    setup_board(15, 15);
    put_stones(ROW_AND_COLUMN_THREES);
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        if (k > 0) set_cell(steps[k].x, steps[k].y, steps[k].value);
        EXPECT_EQ(ids(threats(OWN, THREAT_THREE, 0)), steps[k].expected);
    }
}

// Three stones and two empty cells in one window: each empty cell is once the make cell and
// once the gain cell, two patterns on the same cells with two identities.
TEST_F(ThreatFinder, LookaheadFourMakeCells) {
    setup_board(15, 15);
    put_stones({{3, 5, OPP}, {4, 5, OWN}, {5, 5, OWN}, {7, 5, OWN}, {9, 5, OPP}});
    ThreatRecord gap_last{6, 5, 8, 5, {8}, {5}, 1, THREAT_FOUR, 1130405};    // "xxxxg"
    ThreatRecord gap_middle{8, 5, 6, 5, {6}, {5}, 1, THREAT_FOUR, 21130405}; // "xxgxx"
    EXPECT_TRUE(same_lists(threats(OWN, THREAT_FOUR, 1), {gap_last, gap_middle}));
    EXPECT_TRUE(threats(OWN, THREAT_FOUR, 0).empty());

    put_stones({{6, 5, OWN}});
    ThreatRecord four{-1, -1, 8, 5, {8}, {5}, 1, THREAT_FOUR, 1130405};
    EXPECT_TRUE(same_lists(threats(OWN, THREAT_FOUR, 1), {four}));
    four.threat_id = 130405;
    EXPECT_TRUE(same_lists(threats(OWN, THREAT_FOUR, 0), {four}));
}

// A slot used on another board size must not keep what it saw outside the new size.
TEST_F(ThreatFinder, BoardSizeChangeStartsTheSlotAfresh) {
    setup_board(15, 15);
    put_stones({{11, 3, OWN}, {12, 3, OWN}, {13, 3, OWN}, {14, 3, OWN}});
    const std::vector<int32_t> four = {threat_id(4, 0, THREAT_FOUR, 3, 10, 3)}; // "gxxxx"
    EXPECT_EQ(ids(threats(OWN, THREAT_FOUR, 0)), four);

    game.board_width = game.board_height = 10; // the stones stay in their cells
    EXPECT_TRUE(threats(OWN, THREAT_FOUR, 0).empty());
    game.board_width = game.board_height = 15;
    EXPECT_EQ(ids(threats(OWN, THREAT_FOUR, 0)), four);
}

// A slot not called while the board had another size still sees what changed meanwhile: here
// the stones of its four were cleared away with the other size in use.
TEST_F(ThreatFinder, SlotSkippedDuringAnotherSizeSeesItsChanges) {
    setup_board(15, 15);
    put_stones({{11, 3, OWN}, {12, 3, OWN}, {13, 3, OWN}, {14, 3, OWN}});
    EXPECT_EQ(ids(threats(OWN, THREAT_FOUR, 0)),
              std::vector<int32_t>{threat_id(4, 0, THREAT_FOUR, 3, 10, 3)});

    setup_board(10, 10);
    EXPECT_TRUE(threats(OPP, THREAT_FOUR, 0).empty()); // another slot, on the 10 x 10 board
    game.board_width = game.board_height = 15;
    EXPECT_TRUE(threats(OWN, THREAT_FOUR, 0).empty());
}

// ---- Reference model -------------------------------------------------------------------

using Window = std::tuple<int32_t, int32_t, int32_t>; // direction, start x, start y

ThreatRecord record_of(const PatternMatch& m, int32_t kind, int32_t id) {
    ThreatRecord r{};
    r.make_x = m.make_x;
    r.make_y = m.make_y;
    r.gain_x = m.gain_x;
    r.gain_y = m.gain_y;
    r.defence_count = m.defence_count;
    for (int32_t j = 0; j < m.defence_count; ++j) {
        r.defence_x[j] = m.defence_x[j];
        r.defence_y[j] = m.defence_y[j];
    }
    r.kind = kind;
    r.threat_id = id;
    return r;
}

void match_window(const Window& w, int32_t side, int32_t kind, int32_t lookahead,
                  std::vector<std::pair<ThreatRecord, Window>>& out) {
    const auto [d, sx, sy] = w;
    for (int32_t i = 0; i < PATTERNS_PER_KIND; ++i) {
        PatternMatch m{};
        if (match_pattern(game.board, game_grid_size(), kind, i, sx, sy, d, side, lookahead, m))
            out.emplace_back(record_of(m, kind, threat_id(i, lookahead, kind, d, sx, sy)), w);
    }
}

// Every window of the board, sorted by identity.
ThreatList full_scan(int32_t side, int32_t kind, int32_t lookahead) {
    const int32_t len = PATTERN_LENGTH[kind];
    std::vector<std::pair<ThreatRecord, Window>> found;
    for (int32_t sx = 1 - len; sx < game.board_width + len; ++sx)
        for (int32_t sy = 1 - len; sy < game.board_height + len; ++sy)
            for (int32_t d = 0; d < LINE_DIRECTIONS; ++d)
                match_window({d, sx, sy}, side, kind, lookahead, found);
    ThreatList list;
    for (const auto& f : found) list.push_back(f.first);
    return sorted_by_id(list);
}

// The order rule stated on windows: records whose window is not visited stay in front in
// their order; the visited windows follow in visiting order, each with its current matches.
struct ModelSlot {
    Board saved{};
    int32_t width = 5, height = 5;
    std::vector<std::pair<ThreatRecord, Window>> entries;

    ThreatList call(int32_t side, int32_t kind, int32_t lookahead) {
        if (width != game.board_width || height != game.board_height) {
            saved = Board{};
            entries.clear();
            width = game.board_width;
            height = game.board_height;
        }
        const int32_t len = PATTERN_LENGTH[kind];
        std::set<Window> seen;
        std::vector<Window> visited;
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) {
                if (game.board[x][y] == saved[x][y]) continue;
                for (int32_t d = 0; d < LINE_DIRECTIONS; ++d)
                    for (int32_t n = 1 - len; n < len; ++n) {
                        const Window w{d, step_x(x, d, n), step_y(y, d, n)};
                        if (seen.insert(w).second) visited.push_back(w);
                    }
            }
        std::vector<std::pair<ThreatRecord, Window>> next;
        for (const auto& e : entries)
            if (!seen.count(e.second)) next.push_back(e);
        for (const Window& w : visited) match_window(w, side, kind, lookahead, next);
        entries = next;
        saved = game.board;
        ThreatList list;
        for (const auto& e : entries) list.push_back(e.first);
        return list;
    }
};

// Random boards of random sizes (3s included), stones put and taken off one by one, each
// slot asked at most steps so that several changes pile up between two of its calls.
TEST_F(ThreatFinder, IncrementalMatchesFullScanAndOrderRule) {
    ModelSlot model[8];
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        std::mt19937 rng(seed);
        auto below = [&rng](int32_t n) { return static_cast<int32_t>(rng() % n); };
        auto random_value = [&below] { return below(10) == 0 ? CELL_WINLINE : 1 + below(2); };
        setup_board(5 + below(16), 5 + below(16));
        const int32_t density = below(45);
        for (int32_t x = 0; x < game.board_width; ++x)
            for (int32_t y = 0; y < game.board_height; ++y)
                if (below(100) < density) set_cell(x, y, random_value());

        std::vector<std::pair<int32_t, int32_t>> placed;
        for (int32_t step = 0; step < 30; ++step) {
            if (step > 0) {
                const int32_t x = below(game.board_width), y = below(game.board_height);
                if (!placed.empty() && below(3) == 0) {
                    set_cell(placed.back().first, placed.back().second, CELL_EMPTY);
                    placed.pop_back();
                } else if (game.board[x][y] == CELL_EMPTY) {
                    set_cell(x, y, random_value());
                    placed.emplace_back(x, y);
                } else {
                    set_cell(x, y, CELL_EMPTY);
                }
            }
            for (int32_t slot = 0; slot < THREAT_SLOTS; ++slot) {
                if (step > 0 && below(4) == 0) continue;
                const auto [side, kind, lookahead] = threat_slot_args(slot);
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << " step " << step << " side " << side << " kind "
                             << kind << " lookahead " << lookahead);
                const ThreatList actual = threats(side, kind, lookahead);
                ASSERT_TRUE(same_lists(actual, model[slot].call(side, kind, lookahead)));
                ASSERT_TRUE(same_lists(sorted_by_id(actual), full_scan(side, kind, lookahead)));
                if (lookahead == 0) {
                    for (const ThreatRecord& r : actual) ASSERT_EQ(r.make_x, -1);
                }
            }
        }
    }
}

// Nothing stops at the usual list size: a crowded board lists every four-making cell.
TEST_F(ThreatFinder, CrowdedBoardKeepsEveryRecord) {
    setup_board(20, 20);
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t y = 0; y < 20; ++y)
            if ((x + 2 * y) % 5 >= 2) set_cell(x, y, OWN); // three stones in every five

    for (int32_t step = 0; step < 2; ++step) {
        if (step == 1) set_cell(10, 10, OPP);
        const ThreatList list = threats(OWN, THREAT_FOUR, 1);
        EXPECT_GT(list.size(), static_cast<size_t>(THREAT_LIST_CAPACITY));
        EXPECT_TRUE(same_lists(sorted_by_id(list), full_scan(OWN, THREAT_FOUR, 1)));
    }
}

} // namespace
