// Tests of alpha_beta on small hand-made positions: the threat rules at a node, the forced reply,
// the stop scores, the window, the depth left after a win and the time test.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "eval/evaluation.h"
#include "eval/score.h"
#include "search/alpha_beta.h"
#include "search/search_setup.h"
#include "support/positions.h"

namespace {

using namespace search_setup;

constexpr int32_t OWN = CELL_OWN;
constexpr int32_t OPP = CELL_OPPONENT;
constexpr int32_t FULL_ALPHA = SCORE_NO_MOVE;
constexpr int32_t FULL_BETA = -SCORE_NO_MOVE;

// The stop scores as the rules state them, written out here rather than read from the engine.
constexpr int32_t STOP_SCORES[10] = {2000000, 2000000, 2000000, 900000,  900000,
                                     600,     0,       -200,    -900000, -900000};

struct Outcome {
    int32_t value;
    uint32_t nodes;
};

class AlphaBeta : public SearchTest {
  protected:
    // One search from a known cache state and a zero node count, started at the clock's start;
    // the board must come back as it went in.
    Outcome search(int32_t player, int32_t depth, int32_t alpha = FULL_ALPHA,
                   int32_t beta = FULL_BETA) {
        reset_engine_caches();
        Board before = game.board;
        scripted.started = false;
        start_search_clock();
        int32_t value = alpha_beta(player, depth, alpha, beta);
        EXPECT_TRUE(game.board == before) << "alpha_beta changed the board";
        return {value, search_node_count};
    }

    // The node's candidates, as the threat rules build them with the search's margin.
    CandidateList candidates(int32_t player) {
        CandidateList list;
        EXPECT_EQ(apply_threat_rules(player, 2, list).rule, ThreatRule::CANDIDATES);
        return list;
    }

    // The child's value after `player` plays (x, y), searched with the given window.
    Outcome child(int32_t player, int32_t x, int32_t y, int32_t depth, int32_t alpha,
                  int32_t beta) {
        put_stones({{x, y, player}});
        Outcome result = search(other_side(player), depth, alpha, beta);
        put_stones({{x, y, CELL_EMPTY}});
        return result;
    }
};

TEST_F(AlphaBeta, DepthZeroIsTheEvaluationEvenWithAFour) {
    put_stones(FOURS_OF_BOTH);
    for (int32_t player : {OWN, OPP}) {
        for (int32_t depth : {0, -3}) {
            Outcome got = search(player, depth);
            EXPECT_EQ(got.value, evaluate_position(player)) << "player " << player;
            EXPECT_LT(got.value, SCORE_DECISIVE);
            EXPECT_EQ(got.nodes, 1u);
        }
    }
    // A leaf makes no time test: a pending stop does not turn it into 0.
    store_relaxed(game.stop_requested, 1);
    EXPECT_EQ(search(OWN, 0).value, evaluate_position(OWN));
}

struct ImmediateCase {
    const char* name;
    std::vector<Stone> stones;
    int32_t player;
    int32_t expected;
};

// Nodes settled by the threat rules alone: no child is searched.
TEST_F(AlphaBeta, ThreatRulesSettleANodeWithoutAChild) {
    // clang-format off
    const ImmediateCase cases[] = {
        {"own four, the opponent has one too", FOURS_OF_BOTH, OWN, SCORE_FOUR_WIN},
        {"the same position seen by the other side", FOURS_OF_BOTH, OPP, SCORE_FOUR_WIN},
        {"opponent's open four: two fours, no common answer",
         OPPONENT_OPEN_FOUR, OWN, SCORE_DOUBLE_FOUR_LOSS},
        {"opponent's fours on two lines, no common answer",
         {{0, 5, OPP}, {1, 5, OPP}, {2, 5, OPP}, {3, 5, OPP},
          {10, 0, OPP}, {10, 1, OPP}, {10, 2, OPP}, {10, 3, OPP}},
         OWN, SCORE_DOUBLE_FOUR_LOSS},
        {"own open three, the opponent has no four", OPEN_THREES_OF_BOTH, OWN, SCORE_THREE_WIN},
        {"opponent's two open threes, no common answer, no own four to make",
         OPPONENT_OPEN_THREES_APART, OWN, SCORE_DOUBLE_THREE_LOSS},
    };
    // clang-format on
    for (const ImmediateCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup_board(20, 20);
        put_stones(c.stones);
        for (int32_t depth : {1, 6}) {
            Outcome got = search(c.player, depth);
            EXPECT_EQ(got.value, c.expected) << "depth " << depth;
            EXPECT_EQ(got.nodes, 1u) << "depth " << depth;
        }
    }
}

struct ForcedCase {
    const char* name;
    std::vector<Stone> stones;
    int32_t cell_x, cell_y; // the one cell that answers the opponent's four(s)
};

// The forced answer is searched at the node's own depth, and its value comes back mate-stepped.
TEST_F(AlphaBeta, ForcedReplyKeepsTheDepthAndMateStepsTheValue) {
    // clang-format off
    const ForcedCase cases[] = {
        {"one four at the edge, quiet otherwise",
         {{0, 12, OPP}, {1, 12, OPP}, {2, 12, OPP}, {3, 12, OPP},
          {9, 9, OWN}, {10, 10, OWN}, {10, 9, OPP}},
         4, 12},
        {"two fours through one common cell",
         with_stones(OPPONENT_FOURS_SHARING_A_CELL, {{9, 9, OWN}}), 5, 5},
    };
    // clang-format on
    for (const ForcedCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup_board(20, 20);
        put_stones(c.stones);
        for (int32_t depth : {1, 2}) {
            Outcome got = search(OWN, depth);
            Outcome reply = child(OWN, c.cell_x, c.cell_y, depth, FULL_ALPHA, FULL_BETA);
            EXPECT_EQ(got.value, mate_step(reply.value)) << "depth " << depth;
            EXPECT_EQ(got.nodes, 1 + reply.nodes) << "depth " << depth;
            // At one ply less the reply would be a bare leaf.
            EXPECT_GT(reply.nodes, 1u);
            EXPECT_GT(got.value, -SCORE_DECISIVE);
            EXPECT_LT(got.value, SCORE_DECISIVE);
        }
    }
}

TEST_F(AlphaBeta, ForcedReplyThatMakesAnOpenFourWins) {
    // OPP's four on row 7 ends at (4, 7); blocking there turns OWN's three on column 4 into an
    // open four, so the reply node finds two fours against it (-999998) and this node 999997.
    put_stones({{0, 7, OPP}, {1, 7, OPP}, {2, 7, OPP}, {3, 7, OPP}});
    put_stones({{4, 4, OWN}, {4, 5, OWN}, {4, 6, OWN}});
    for (int32_t depth : {1, 5}) {
        Outcome got = search(OWN, depth);
        EXPECT_EQ(got.value, SCORE_THREE_WIN);
        EXPECT_EQ(got.nodes, 2u);
    }
}

struct StopCase {
    const char* name;
    std::vector<Stone> stones;
    int32_t searched; // candidates searched before the stop score ends the node
};

// At depth 1 every child is a leaf, so each candidate's score is the evaluation after it and
// the node count is one plus the number of candidates searched.
TEST_F(AlphaBeta, StopScoresEndTheCandidateLoop) {
    // Positions whose best score lands on or next to a threshold (found by a search over
    // random positions); the oracle below confirms each one.
    // clang-format off
    const StopCase cases[] = {
        {"best 600 after five: stop",
         {{7, 10, OWN}, {7, 12, OPP}, {8, 4, OPP}, {11, 5, OWN}, {12, 7, OWN}, {14, 10, OWN},
          {10, 9, OWN}, {8, 12, OPP}, {9, 15, OWN}},
         5},
        {"best 599 after five: one more, then best >= 0",
         {{10, 10, OPP}, {5, 13, OWN}, {10, 8, OWN}, {7, 15, OWN}, {14, 12, OWN}, {11, 7, OPP},
          {8, 13, OWN}, {8, 10, OPP}},
         6},
        {"best 0 after six: stop",
         {{11, 11, OWN}, {11, 12, OPP}, {10, 11, OPP}},
         6},
        {"best -200 after seven: stop",
         {{10, 11, OPP}, {7, 11, OPP}, {10, 8, OPP}, {11, 8, OWN}, {11, 11, OPP}},
         7},
        {"best -201 after seven: one more, then best >= -900000",
         {{11, 9, OPP}, {12, 10, OPP}, {11, 7, OPP}, {9, 9, OWN}, {7, 12, OPP}},
         8},
    };
    // clang-format on
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup_board(20, 20);
        put_stones(c.stones);
        CandidateList list = candidates(OWN);
        ASSERT_EQ(list.count, 10);
        std::vector<int32_t> scores;
        for (int32_t i = 0; i < list.count; ++i) {
            put_stones({{list.x[i], list.y[i], OWN}});
            scores.push_back(mate_step(evaluate_position(OPP)));
            put_stones({{list.x[i], list.y[i], CELL_EMPTY}});
        }
        int32_t searched = 0, best = SCORE_NO_MOVE;
        while (searched < list.count && best < STOP_SCORES[searched])
            best = std::max(best, scores[searched++]);
        ASSERT_EQ(searched, c.searched) << "the position does not reach the intended stop";

        Outcome got = search(OWN, 1);
        EXPECT_EQ(got.value, best);
        EXPECT_EQ(got.nodes, 1u + static_cast<uint32_t>(c.searched));
    }
}

// OWN's blocked threes on row 7 and column 6 meet on (6, 7): that move makes two fours, so its
// reply node returns -999998 at once and the move scores 999997.
void put_double_four_maker() {
    put_stones({{2, 7, OPP}, {3, 7, OWN}, {4, 7, OWN}, {5, 7, OWN}});
    put_stones({{6, 11, OPP}, {6, 8, OWN}, {6, 9, OWN}, {6, 10, OWN}, {4, 9, OPP}});
}

TEST_F(AlphaBeta, WinAtThreeLeavesDepthOneAndAFourthCandidateUnsearched) {
    put_double_four_maker();
    CandidateList list = candidates(OWN);
    ASSERT_GE(list.count, 4);
    ASSERT_EQ(list.x[0], 6);
    ASSERT_EQ(list.y[0], 7);
    // After 999997 the window is (999997, 2000000) and the other children get depth 1 at most.
    uint32_t second = child(OWN, list.x[1], list.y[1], 1, FULL_ALPHA, -999997).nodes;
    uint32_t third = child(OWN, list.x[2], list.y[2], 1, FULL_ALPHA, -999997).nodes;
    for (int32_t depth : {2, 4, 6}) {
        Outcome got = search(OWN, depth);
        EXPECT_EQ(got.value, 999997) << "depth " << depth;
        // The node, the winning child, two more children; the stop score at index 3 ends it.
        EXPECT_EQ(got.nodes, 2 + second + third) << "depth " << depth;
    }
}

TEST_F(AlphaBeta, WinAtOnePlyEndsTheNodeAtOnce) {
    // A five already on the board, closed at both ends so that no four pattern matches: every
    // child leaf evaluates to -1000000, the first move scores 999999 and leaves depth -1.
    put_stones({{4, 10, OPP},
                {5, 10, OWN},
                {6, 10, OWN},
                {7, 10, OWN},
                {8, 10, OWN},
                {9, 10, OWN},
                {10, 10, OPP}});
    Outcome got = search(OWN, 1);
    EXPECT_EQ(got.value, 999999);
    EXPECT_EQ(got.nodes, 2u);
}

TEST_F(AlphaBeta, WindowCutsOffOnEqualityAndFailsSoft) {
    put_stones(THREE_QUIET_STONES);
    CandidateList list = candidates(OWN);
    ASSERT_GE(list.count, 2);
    put_stones({{list.x[0], list.y[0], OWN}});
    int32_t first = mate_step(evaluate_position(OPP));
    put_stones({{list.x[0], list.y[0], CELL_EMPTY}});
    Outcome full = search(OWN, 1);
    ASSERT_EQ(full.value, first) << "the position should have its best move ranked first";

    // Cut-off on equality: the first child alone, even when beta is below its score.
    for (int32_t beta : {first, first - 50}) {
        Outcome got = search(OWN, 1, FULL_ALPHA, beta);
        EXPECT_EQ(got.value, first) << "beta " << beta;
        EXPECT_EQ(got.nodes, 2u) << "beta " << beta;
    }
    // One above it, no child reaches beta and the node searches what the full window does.
    Outcome above = search(OWN, 1, FULL_ALPHA, first + 1);
    EXPECT_EQ(above.value, first);
    EXPECT_EQ(above.nodes, full.nodes);
    EXPECT_GT(above.nodes, 2u);
    // Alpha above every score: nothing is cut, and the best found comes back below alpha.
    Outcome low = search(OWN, 1, 800000, 800001);
    EXPECT_EQ(low.value, first);
    EXPECT_EQ(low.nodes, full.nodes);
}

struct TimeCase {
    const char* name;
    int32_t timeout_turn, time_left;
    uint32_t elapsed; // the clock after the start
    bool stop_before;
    bool times_out;
};

// The time test after each child compares the tick read by the last node whose count was a
// multiple of TICK_NODES; a stop request is seen by the first test.
TEST_F(AlphaBeta, TimeUpAfterAChildReturnsZeroAndSetsTheStop) {
    const TimeCase cases[] = {
        {"budget 9900 reached", DEFAULT_TIMEOUT_TURN, DEFAULT_TIME_LEFT, 9900, false, true},
        {"one ms before the budget", DEFAULT_TIMEOUT_TURN, DEFAULT_TIME_LEFT, 9899, false, false},
        {"time_left / 10 is the smaller budget", DEFAULT_TIMEOUT_TURN, 5000, 500, false, true},
        {"just under time_left / 10", DEFAULT_TIMEOUT_TURN, 5005, 500, false, false},
        {"stop requested by the other thread", DEFAULT_TIMEOUT_TURN, DEFAULT_TIME_LEFT, 0, true,
         true},
    };
    put_stones(THREE_QUIET_STONES);
    const Outcome untimed = search(OWN, 4);
    ASSERT_GT(untimed.nodes, 2 * TICK_NODES);
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        store_relaxed(game.timeout_turn, c.timeout_turn);
        store_relaxed(game.time_left, c.time_left);
        store_relaxed(game.stop_requested, c.stop_before ? 1 : 0);
        scripted.later = c.elapsed;
        Outcome got = search(OWN, 4);
        if (c.stop_before) {
            // The node, its first child and so on down to the first leaf: the leaf's parent
            // stops after it, and every level after the one below it.
            EXPECT_EQ(got.value, 0);
            EXPECT_EQ(got.nodes, 5u);
        } else if (c.times_out) {
            // The clock is first read at node TICK_NODES; the next test after it stops.
            EXPECT_EQ(got.value, 0);
            EXPECT_GE(got.nodes, TICK_NODES);
            EXPECT_LT(got.nodes, untimed.nodes);
        } else {
            EXPECT_EQ(got.value, untimed.value);
            EXPECT_EQ(got.nodes, untimed.nodes);
        }
        EXPECT_EQ(load_relaxed(game.stop_requested), c.times_out ? 1 : 0);
    }
}

TEST_F(AlphaBeta, TimeUpDeepInTheTreeUnwindsEveryLevel) {
    put_stones(THREE_QUIET_STONES);
    Outcome untimed = search(OWN, 4);
    // The clock passes the budget after half of the nodes; from there every level returns.
    scripted.jumped = 9900;
    scripted.jump_after_nodes = untimed.nodes / 2;
    Outcome got = search(OWN, 4);
    EXPECT_EQ(got.value, 0);
    EXPECT_EQ(load_relaxed(game.stop_requested), 1);
    EXPECT_GT(got.nodes, untimed.nodes / 2);
    EXPECT_LT(got.nodes, untimed.nodes);
}

} // namespace
