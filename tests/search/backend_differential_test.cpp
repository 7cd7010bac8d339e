// The fast threat finder, rankings and evaluation against the straightforward forms, step by
// step over long random sequences of stones put and taken off.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "eval/board_view.h"
#include "eval/evaluation.h"
#include "eval/evaluation_reference.h"
#include "eval/ranking.h"
#include "eval/ranking_reference.h"
#include "protocol/board_journal.h"
#include "support/board_setup.h"
#include "threats/threat_finder.h"
#include "threats/threat_finder_reference.h"

namespace {

void expect_same_records(const ThreatList& fast, const ThreatList& reference) {
    ASSERT_EQ(fast.size(), reference.size());
    for (size_t k = 0; k < fast.size(); ++k) {
        const ThreatRecord& a = fast[k];
        const ThreatRecord& b = reference[k];
        ASSERT_EQ(a.threat_id, b.threat_id) << "record " << k;
        ASSERT_EQ(a.make_x, b.make_x);
        ASSERT_EQ(a.make_y, b.make_y);
        ASSERT_EQ(a.gain_x, b.gain_x);
        ASSERT_EQ(a.gain_y, b.gain_y);
        ASSERT_EQ(a.kind, b.kind);
        ASSERT_EQ(a.defence_count, b.defence_count);
        for (int32_t j = 0; j < a.defence_count; ++j) {
            ASSERT_EQ(a.defence_x[j], b.defence_x[j]);
            ASSERT_EQ(a.defence_y[j], b.defence_y[j]);
        }
    }
}

void expect_same_cells(int32_t count, const int32_t* x, const int32_t* y, int32_t reference_count,
                       const int32_t* rx, const int32_t* ry) {
    ASSERT_EQ(count, reference_count);
    for (int32_t i = 0; i < count; ++i) {
        ASSERT_EQ(x[i], rx[i]) << "entry " << i;
        ASSERT_EQ(y[i], ry[i]) << "entry " << i;
    }
}

class BackendDifferential : public testing::TestWithParam<uint32_t> {};

TEST_P(BackendDifferential, FastFormsFollowTheStraightforwardOnes) {
    std::mt19937 random(GetParam());
    auto pick = [&](int32_t n) {
        return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
    };
    const int32_t sizes[][2] = {{20, 20}, {15, 15}, {9, 13}, {5, 5}, {20, 7}};
    ThreatList fast, reference;
    reset_threat_finder(); // both finders from a fresh process's state
    reset_threat_finder_reference();
    for (const auto& size : sizes) {
        setup_board(size[0], size[1]);
        const int32_t width = size[0], height = size[1];
        int32_t cx = width / 2, cy = height / 2;
        for (int32_t step = 0; step < 400; ++step) {
            // Stones put and taken off around a wandering centre, so changes share windows
            // and lines fill up enough to hold fours and threes; now and then a winline cell.
            const int32_t changes = 1 + pick(3);
            for (int32_t i = 0; i < changes; ++i) {
                cx = std::clamp(cx + pick(3) - 1, 0, width - 1);
                cy = std::clamp(cy + pick(3) - 1, 0, height - 1);
                const int32_t x = std::clamp(cx + pick(5) - 2, 0, width - 1);
                const int32_t y = std::clamp(cy + pick(5) - 2, 0, height - 1);
                const int32_t roll = pick(20);
                const int32_t value = roll < 8    ? CELL_OWN
                                      : roll < 16 ? CELL_OPPONENT
                                      : roll < 17 ? CELL_WINLINE
                                                  : CELL_EMPTY;
                set_cell(x, y, game.board[x][y] == CELL_EMPTY ? value : CELL_EMPTY);
            }
            SCOPED_TRACE(testing::Message() << width << "x" << height << " step " << step);

            // A random subset of the eight finder slots, so changes pile up between calls.
            for (int32_t slot = 0; slot < THREAT_SLOTS; ++slot) {
                if (pick(3) == 0) continue;
                const auto [side, kind, lookahead] = threat_slot_args(slot);
                find_threats(fast, side, kind, lookahead);
                find_threats_reference(reference, side, kind, lookahead);
                expect_same_records(fast, reference);
            }

            const int32_t side = pick(2) + 1;
            const int32_t margin = pick(2) ? 2 : 4;
            int32_t x[20], y[20], rx[20], ry[20];
            const int32_t board_count = rank_board_cells(x, y, side, margin);
            // A leaf's value after a random move, read off the view that the ranking has just
            // brought into step with the board, against putting the stone and counting.
            const int32_t move_x = pick(width), move_y = pick(height);
            if (game.board[move_x][move_y] == CELL_EMPTY) {
                const int32_t leaf = evaluate_after_move(side, move_x, move_y);
                ASSERT_EQ(leaf, evaluate_after_move_reference(side, move_x, move_y));
            }
            const int32_t reference_count = rank_board_cells_reference(rx, ry, side, margin);
            expect_same_cells(board_count, x, y, reference_count, rx, ry);
            expect_same_cells(rank_complementary_cells(x + board_count, y + board_count, side, x, y,
                                                       board_count, margin),
                              x + board_count, y + board_count,
                              rank_complementary_cells_reference(rx + board_count, ry + board_count,
                                                                 side, x, y, board_count, margin),
                              rx + board_count, ry + board_count);

            // A list with repeated and occupied cells, longer than the ranking holds.
            std::vector<int32_t> list_x, list_y;
            for (int32_t i = pick(16); i > 0; --i) {
                list_x.push_back(pick(width));
                list_y.push_back(pick(height));
            }
            const int32_t n = static_cast<int32_t>(list_x.size());
            expect_same_cells(
                rank_listed_cells(x, y, side, list_x.data(), list_y.data(), n), x, y,
                rank_listed_cells_reference(rx, ry, side, list_x.data(), list_y.data(), n), rx, ry);

            if (pick(2) == 0) {
                ASSERT_EQ(evaluate_position(side), evaluate_position_reference(side));
                ASSERT_EQ(board_view.window_total, reference_total);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BackendDifferential, testing::Values(1u, 2u, 3u, 4u));

} // namespace
