// The memo of searched positions: the position hash, what an entry must match, what is never
// stored, and that searching with it decides exactly as searching without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "eval/score.h"
#include "search/alpha_beta.h"
#include "search/memo.h"
#include "search/search_setup.h"
#include "support/positions.h"

namespace {

using namespace search_setup;

constexpr int32_t OWN = CELL_OWN;
constexpr int32_t OPP = CELL_OPPONENT;

#ifdef OMBRIX_CROSS_CHECKS
// Every hit is searched again there, and every primitive checked: far slower.
constexpr bool CROSS_CHECKED_ENGINE = true;
#else
constexpr bool CROSS_CHECKED_ENGINE = false;
#endif

class Memo : public SearchTest {
  protected:
    // A search of the node as it is, the memo kept, the clock at its start, no node counted yet.
    static int32_t search(int32_t player, int32_t depth) {
        scripted.started = false;
        start_search_clock();
        return alpha_beta(player, depth, SCORE_NO_MOVE, -SCORE_NO_MOVE);
    }
};

TEST_F(Memo, HashIsTheBoardsWhateverTheOrderOfWrites) {
    setup_board(15, 15);
    EXPECT_EQ(board_hash, 0u);
    put_stones({{3, 4, OWN}, {5, 6, OPP}, {7, 7, CELL_WINLINE}});
    const uint64_t position = board_hash;
    setup_board(15, 15);
    // Other order, with a stone put and taken off and a cell written twice.
    put_stones({{9, 9, OWN},
                {7, 7, OWN},
                {5, 6, OPP},
                {9, 9, CELL_EMPTY},
                {7, 7, CELL_WINLINE},
                {3, 4, OWN}});
    EXPECT_EQ(board_hash, position);
    // Each cell and value counts: the same stones with colours swapped, or one moved, differ.
    setup_board(15, 15);
    put_stones({{3, 4, OPP}, {5, 6, OWN}, {7, 7, CELL_WINLINE}});
    EXPECT_NE(board_hash, position);
    setup_board(15, 15);
    put_stones({{3, 5, OWN}, {5, 6, OPP}, {7, 7, CELL_WINLINE}});
    EXPECT_NE(board_hash, position);
    setup_board(15, 15);
    EXPECT_EQ(board_hash, 0u);
}

TEST_F(Memo, AnEntryAnswersOnlyItsOwnNode) {
    setup_board(15, 15);
    put_stones(THREE_QUIET_STONES);
    memo_store(OWN, 4, -100, 200, 77);
    int32_t value = 0;
    ASSERT_TRUE(memo_probe(OWN, 4, -100, 200, value));
    EXPECT_EQ(value, 77);

    struct {
        const char* name;
        int32_t side, depth, alpha, beta;
    } others[] = {
        {"other side", OPP, 4, -100, 200},     {"other depth", OWN, 3, -100, 200},
        {"other alpha", OWN, 4, -101, 200},    {"other beta", OWN, 4, -100, 199},
        {"window swapped", OWN, 4, 200, -100},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.name);
        EXPECT_FALSE(memo_probe(o.side, o.depth, o.alpha, o.beta, value));
    }
    // The same stones on another board size, and one stone more on the same size.
    setup_board(16, 15);
    put_stones(THREE_QUIET_STONES);
    EXPECT_FALSE(memo_probe(OWN, 4, -100, 200, value));
    setup_board(15, 15);
    put_stones(THREE_QUIET_STONES);
    put_stones({{0, 0, OPP}});
    EXPECT_FALSE(memo_probe(OWN, 4, -100, 200, value));
    put_stones({{0, 0, CELL_EMPTY}});
    EXPECT_TRUE(memo_probe(OWN, 4, -100, 200, value));
    reset_memo();
    EXPECT_FALSE(memo_probe(OWN, 4, -100, 200, value));
}

// A completed node is found again and counts as one node; a node cut by the time is not kept.
TEST_F(Memo, CompletedNodesAreFoundAgainAndCutOnesNever) {
    put_stones(THREE_QUIET_STONES);
    const int32_t first = search(OWN, 4);
    ASSERT_GT(search_node_count, 100u);
    EXPECT_EQ(search(OWN, 4), first);
    EXPECT_EQ(search_node_count, 1u);
    int32_t value = 0;
    EXPECT_TRUE(memo_probe(OWN, 4, SCORE_NO_MOVE, -SCORE_NO_MOVE, value));

    // The same search at depth 5, out of time after 50 nodes: nothing it touched is stored.
    reset_engine_caches();
    scripted.jump_after_nodes = 50;
    scripted.jumped = 1000000;
    EXPECT_EQ(search(OWN, 5), 0);
    EXPECT_EQ(load_relaxed(game.stop_requested), 1);
    EXPECT_FALSE(memo_probe(OWN, 5, SCORE_NO_MOVE, -SCORE_NO_MOVE, value));
}

struct Outcome {
    int32_t x, y, score;
    std::vector<std::string> lines; // the decision's messages, speed field removed
    uint32_t nodes;
};

Outcome decide_with_memo(bool memo) {
    reset_engine_caches();
    search_memo_enabled = memo;
    lines.clear();
    scripted.started = false; // the decision's first clock read is the start
    Outcome o{};
    o.score = decide_move(o.x, o.y);
    for (std::string line : lines) o.lines.push_back(line.substr(0, line.rfind(" S:")));
    o.nodes = search_node_count;
    return o;
}

// The most stones of `value` in a five-cell window through (x, y) that holds no stone of the
// other side.
int32_t most_in_a_window(int32_t x, int32_t y, int32_t value) {
    const int32_t steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int32_t most = 0;
    for (const auto& step : steps) {
        for (int32_t start = -4; start <= 0; ++start) {
            int32_t count = 0;
            bool open = true;
            for (int32_t t = start; t < start + 5 && open; ++t) {
                const int32_t cx = x + t * step[0], cy = y + t * step[1];
                open = on_board(cx, cy) && game.board[cx][cy] != other_side(value);
                count += open && game.board[cx][cy] == value;
            }
            if (open) most = std::max(most, count);
        }
    }
    return most;
}

// A random position with OWN to move: about `density` of the cells taken, the sides' stones
// alternating (as many of each, or one more of the opponent's), a few winline cells. No
// window holds three stones of one side and none of the other, so that the search and not a
// threat rule decides at the root; crowded boards are then full of blocked lines.
void put_random_position(std::mt19937& random, int32_t width, int32_t height, double density) {
    setup_board(width, height);
    const int32_t stones = static_cast<int32_t>(density * width * height);
    std::uniform_int_distribution<int32_t> pick_x(0, width - 1), pick_y(0, height - 1);
    int32_t side = OPP;
    for (int32_t placed = 0, tries = 0; placed < stones && tries < 50 * stones; ++tries) {
        const int32_t x = pick_x(random), y = pick_y(random);
        if (game.board[x][y] != CELL_EMPTY) continue;
        const int32_t value = tries % 29 == 0 ? CELL_WINLINE : side;
        set_cell(x, y, value);
        if (value != CELL_WINLINE && most_in_a_window(x, y, value) >= 3) {
            set_cell(x, y, CELL_EMPTY);
            continue;
        }
        if (value != CELL_WINLINE) side = other_side(side);
        ++placed;
    }
}

// Same moves, scores and messages with and without the memo, on boards of every size and
// density and at depths up to 12 (the deepest only where threats keep the tree small).
TEST_F(Memo, DecidesExactlyAsTheSearchWithoutIt) {
    std::mt19937 random(20261214);
    const int32_t sizes[][2] = {{5, 5}, {6, 9}, {8, 8}, {10, 13}, {15, 15}, {20, 11}, {20, 20}};
    const double densities[] = {0.08, 0.2, 0.35, 0.5};
    int32_t searched = 0;
    for (const auto& size : sizes) {
        for (const double density : densities) {
            int32_t depth = density < 0.1 ? 8 : density < 0.3 ? 10 : 12;
            if (CROSS_CHECKED_ENGINE) depth = 6;
            put_random_position(random, size[0], size[1], density);
            const Board position = game.board;
            search_max_depth = depth;
            SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " density " +
                         std::to_string(density) + " depth " + std::to_string(depth));
            const Outcome plain = decide_with_memo(false);
            ASSERT_TRUE(game.board == position);
            const Outcome memo = decide_with_memo(true);
            ASSERT_TRUE(game.board == position);
            EXPECT_EQ(memo.x, plain.x);
            EXPECT_EQ(memo.y, plain.y);
            EXPECT_EQ(memo.score, plain.score);
            EXPECT_EQ(memo.lines, plain.lines);
            EXPECT_LE(memo.nodes, plain.nodes);
            searched += plain.nodes > 1000;
        }
    }
    // Most positions must have reached the search, or the comparison says little.
    EXPECT_GE(searched, 16);
}

} // namespace
