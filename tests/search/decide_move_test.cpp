// Tests of decide_move: every threat-rule ending and every ending of the iterative deepening,
// with its exact lines and score, under a scripted clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "eval/score.h"
#include "search/alpha_beta.h"
#include "search/search_setup.h"
#include "support/positions.h"

namespace {

using namespace search_setup;

constexpr int32_t OWN = CELL_OWN;
constexpr int32_t OPP = CELL_OPPONENT;

// Middle-game positions from self-play, OWN to move, on 20 x 20.
// Quiet: iterations at D 6 and 8 complete with ordinary scores.
const std::vector<Stone> QUIET = {{6, 7, OPP},  {7, 7, OWN}, {7, 8, OPP}, {8, 5, OWN},
                                  {8, 6, OPP},  {8, 7, OWN}, {9, 5, OPP}, {9, 7, OWN},
                                  {10, 7, OWN}, {11, 7, OPP}};
// Every root move loses by force at D 6.
const std::vector<Stone> ALL_LOSE = {{3, 6, OPP}, {3, 7, OPP}, {3, 8, OPP}, {4, 8, OWN},
                                     {5, 6, OPP}, {5, 7, OWN}, {5, 8, OWN}, {5, 9, OWN},
                                     {6, 6, OPP}, {6, 7, OPP}, {6, 8, OWN}};
// The same with three stones more: without the memo, the first root move loses by force at D 6
// after 54 nodes, so the clock read at node 64 falls in the second move's search.
const std::vector<Stone> ALL_LOSE_LATER = {
    {3, 6, OPP}, {3, 7, OPP}, {3, 8, OPP}, {4, 8, OWN}, {5, 6, OPP},  {5, 7, OWN}, {5, 8, OWN},
    {5, 9, OWN}, {6, 6, OPP}, {6, 7, OPP}, {6, 8, OWN}, {10, 4, OPP}, {9, 5, OWN}, {1, 5, OPP}};
// Exactly one root move survives the iteration at D 6.
const std::vector<Stone> ONE_SURVIVES = {{5, 6, OWN}, {5, 7, OWN}, {5, 8, OPP}, {5, 9, OWN},
                                         {6, 6, OPP}, {6, 7, OWN}, {6, 8, OWN}, {7, 6, OPP},
                                         {7, 8, OPP}, {8, 6, OPP}, {8, 7, OPP}};

struct Decision {
    int32_t x = -1, y = -1, score = 0;
    std::vector<std::string> lines;
    uint32_t nodes = 0;
};

class DecideMove : public SearchTest {
  protected:
    // Deep enough for every ending here; a fault that loses the time-out then ends the test
    // with a wrong line instead of a search to depth 100.
    void SetUp() override {
        SearchTest::SetUp();
        search_max_depth = 8;
    }

    void put(const std::vector<Stone>& stones) {
        setup_board(20, 20);
        put_stones(stones);
    }

    // One decision from a known cache state; the scripted clock starts at its first read.
    Decision decide() {
        reset_engine_caches();
        Board before = game.board;
        lines.clear();
        scripted.started = false;
        Decision d;
        d.score = decide_move(d.x, d.y);
        EXPECT_TRUE(game.board == before) << "decide_move changed the board";
        d.lines = lines;
        d.nodes = search_node_count;
        return d;
    }

    // The first root candidate, as the threat rules rank it with the root's margin.
    CandidateList root_candidates() {
        reset_engine_caches();
        CandidateList list;
        EXPECT_EQ(apply_threat_rules(OWN, ROOT_MARGIN, list).rule, ThreatRule::CANDIDATES);
        return list;
    }

    // Value and cost of the first root candidate, searched as the first iteration searches it.
    Decision first_candidate_search(const CandidateList& list) {
        reset_engine_caches();
        CandidateList again;
        apply_threat_rules(OWN, ROOT_MARGIN, again);
        scripted.started = false;
        start_search_clock();
        put_stones({{list.x[0], list.y[0], OWN}});
        Decision d;
        d.score = mate_step(alpha_beta(OPP, 5, SCORE_NO_MOVE, -SCORE_NO_MOVE));
        put_stones({{list.x[0], list.y[0], CELL_EMPTY}});
        d.nodes = search_node_count;
        return d;
    }
};

// "MESSAGE AB: <body> S:<nodes per second>" for a decision that saw `elapsed` ms.
std::string ab_line(const std::string& body, const Decision& d, uint32_t elapsed) {
    uint64_t speed = uint64_t{d.nodes} * 1000 / std::max(elapsed, 1u);
    return "MESSAGE AB: " + body + " S:" + std::to_string(speed);
}

std::string scores(const std::string& what, int32_t value) {
    return what + std::to_string(value);
}

struct ThreatCase {
    const char* name;
    std::vector<Stone> stones;
    std::vector<std::string> lines;
    int32_t x, y, score;
};

TEST_F(DecideMove, ThreatRulesDecideWithTheirLines) {
    // clang-format off
    const ThreatCase cases[] = {
        {"own four while the opponent has one: complete it",
         with_stones(FOURS_OF_BOTH, {{4, 10, OPP}}),
         {"MESSAGE THR: M4", "MESSAGE Thx"}, 9, 10, SCORE_FOUR_WIN},
        {"one opponent four and an own open three: block the four",
         {{0, 12, OPP}, {1, 12, OPP}, {2, 12, OPP}, {3, 12, OPP},
          {8, 7, OWN}, {9, 7, OWN}, {10, 7, OWN}},
         {"MESSAGE THR: O4=1"}, 4, 12, 0},
        {"two opponent fours through one cell",
         OPPONENT_FOURS_SHARING_A_CELL,
         {"MESSAGE THR: O4>1I"}, 5, 5, 0},
        {"opponent's open four: block the first four's cell",
         OPPONENT_OPEN_FOUR,
         {"MESSAGE THR: O4>1", "MESSAGE Grat"}, 4, 10, SCORE_DOUBLE_FOUR_LOSS},
        {"own open three: play its gain cell",
         OPEN_THREES_OF_BOTH,
         {"MESSAGE THR: M3"}, 9, 7, SCORE_THREE_WIN},
        {"two opponent threes, no common answer, no own four to make",
         OPPONENT_OPEN_THREES_APART,
         {"MESSAGE THR: O3>1"}, 5, 3, SCORE_DOUBLE_THREE_LOSS},
    };
    // clang-format on
    for (const ThreatCase& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.stones);
        Decision d = decide();
        EXPECT_EQ(d.lines, c.lines);
        EXPECT_EQ(d.x, c.x);
        EXPECT_EQ(d.y, c.y);
        EXPECT_EQ(d.score, c.score);
        EXPECT_EQ(d.nodes, 0u);
    }
}

TEST_F(DecideMove, EmptyFirstCandidateListPlaysTheCentre) {
    struct {
        int32_t width, height, x, y;
    } sizes[] = {{20, 20, 10, 10}, {15, 15, 7, 7}, {15, 10, 7, 5}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        setup_board(s.width, s.height);
        Decision d = decide();
        EXPECT_EQ(d.lines, std::vector<std::string>{"MESSAGE AB: D:6 E:-2000000 F:0M S:0"});
        EXPECT_EQ(d.x, s.x);
        EXPECT_EQ(d.y, s.y);
        EXPECT_EQ(d.score, SCORE_NO_MOVE);
    }
}

TEST_F(DecideMove, BudgetFromTheSettings) {
    EXPECT_EQ(time_budget(), 9900.0);
    store_relaxed(game.time_left, 5000);
    EXPECT_EQ(time_budget(), 500.0);
    store_relaxed(game.time_left, 5005);
    EXPECT_EQ(time_budget(), 500.5);
    store_relaxed(game.time_left, DEFAULT_TIME_LEFT);
    store_relaxed(game.timeout_turn, INT_MIN);
    EXPECT_EQ(time_budget(), -2147483748.0);
}

struct TimedCase {
    const char* name;
    int32_t timeout_turn, time_left;
    uint32_t elapsed;   // every read after the start
    const char* ending; // "T1Aa", "T2", or "" for none
};

// The first iteration under a clock that stands still at `elapsed`: the time test after the
// first candidate compares it with the budget, the second test 2.5 times it.
TEST_F(DecideMove, TimeTestsAgainstTheBudget) {
    const TimedCase cases[] = {
        {"defaults: the budget is reached", DEFAULT_TIMEOUT_TURN, DEFAULT_TIME_LEFT, 9900, "T1Aa"},
        {"defaults: one ms short of it", DEFAULT_TIMEOUT_TURN, DEFAULT_TIME_LEFT, 9899, "T2"},
        {"defaults: 2.5 x 3960 reaches 9900", DEFAULT_TIMEOUT_TURN, DEFAULT_TIME_LEFT, 3960, "T2"},
        {"defaults: 2.5 x 3959 does not", DEFAULT_TIMEOUT_TURN, DEFAULT_TIME_LEFT, 3959, ""},
        {"time_left 5000: the budget is reached", DEFAULT_TIMEOUT_TURN, 5000, 500, "T1Aa"},
        {"time_left 5000: one ms short of it", DEFAULT_TIMEOUT_TURN, 5000, 499, "T2"},
        {"time_left 5000: 2.5 x 200 reaches 500", DEFAULT_TIMEOUT_TURN, 5000, 200, "T2"},
        {"time_left 5000: 2.5 x 199 does not", DEFAULT_TIMEOUT_TURN, 5000, 199, ""},
        {"timeout_turn 600 gives 500 too", 600, DEFAULT_TIME_LEFT, 500, "T1Aa"},
    };
    put(QUIET);
    CandidateList list = root_candidates();
    search_max_depth = 6;
    Decision untimed = decide();
    ASSERT_TRUE(untimed.lines.empty());
    ASSERT_GT(untimed.score, -SCORE_DECISIVE);
    ASSERT_LT(untimed.score, SCORE_DECISIVE);

    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        store_relaxed(game.timeout_turn, c.timeout_turn);
        store_relaxed(game.time_left, c.time_left);
        store_relaxed(game.stop_requested, 0);
        scripted.later = c.elapsed;
        Decision d = decide();
        std::string ending = c.ending;
        if (ending == "T1Aa") {
            EXPECT_EQ(d.lines, std::vector<std::string>{ab_line("D:6 E:0 F:T1Aa", d, c.elapsed)});
            EXPECT_EQ(d.x, list.x[0]);
            EXPECT_EQ(d.y, list.y[0]);
            EXPECT_EQ(d.score, 0);
        } else {
            if (ending == "T2") {
                std::string body = scores("D:6 E:", untimed.score) + " F:T2";
                EXPECT_EQ(d.lines, std::vector<std::string>{ab_line(body, d, c.elapsed)});
            } else {
                EXPECT_TRUE(d.lines.empty());
            }
            EXPECT_EQ(d.x, untimed.x);
            EXPECT_EQ(d.y, untimed.y);
            EXPECT_EQ(d.score, untimed.score);
            EXPECT_EQ(d.nodes, untimed.nodes);
        }
        EXPECT_EQ(load_relaxed(game.stop_requested), ending.empty() ? 0 : 1);
    }
}

// A budget of zero or less is spent before the search begins: the first candidate is played.
TEST_F(DecideMove, BudgetOfZeroOrLessPlaysTheFirstCandidate) {
    struct {
        int32_t timeout_turn, time_left;
    } settings[] = {{100, DEFAULT_TIME_LEFT},  {0, DEFAULT_TIME_LEFT},
                    {-5, DEFAULT_TIME_LEFT},   {INT_MIN, DEFAULT_TIME_LEFT},
                    {DEFAULT_TIMEOUT_TURN, 0}, {DEFAULT_TIMEOUT_TURN, -1}};
    put(QUIET);
    CandidateList list = root_candidates();
    for (const auto& s : settings) {
        SCOPED_TRACE("timeout_turn " + std::to_string(s.timeout_turn) + ", time_left " +
                     std::to_string(s.time_left));
        store_relaxed(game.timeout_turn, s.timeout_turn);
        store_relaxed(game.time_left, s.time_left);
        store_relaxed(game.stop_requested, 0);
        Decision d = decide();
        EXPECT_EQ(d.lines, std::vector<std::string>{ab_line("D:6 E:0 F:T1Aa", d, 0)});
        EXPECT_EQ(d.x, list.x[0]);
        EXPECT_EQ(d.y, list.y[0]);
        EXPECT_EQ(d.score, 0);
        EXPECT_EQ(load_relaxed(game.stop_requested), 1);
    }
}

// A stop that arrives before the decision starts must not be lost.
TEST_F(DecideMove, StopSetBeforehandEndsAfterTheFirstCandidate) {
    put(QUIET);
    CandidateList list = root_candidates();
    store_relaxed(game.stop_requested, 1);
    Decision d = decide();
    EXPECT_EQ(d.lines, std::vector<std::string>{ab_line("D:6 E:0 F:T1Aa", d, 0)});
    EXPECT_EQ(d.x, list.x[0]);
    EXPECT_EQ(d.y, list.y[0]);
    EXPECT_EQ(load_relaxed(game.stop_requested), 1);

    // A threat-rule decision leaves the flag as well.
    put({{5, 10, OWN}, {6, 10, OWN}, {7, 10, OWN}, {8, 10, OWN}});
    decide();
    EXPECT_EQ(load_relaxed(game.stop_requested), 1);
}

TEST_F(DecideMove, TimeUpInTheSecondIterationFallsBackOnTheFirst) {
    put(QUIET);
    search_max_depth = 6;
    Decision first = decide();
    ASSERT_TRUE(first.lines.empty());
    // The clock passes the budget as soon as the search goes beyond the first iteration.
    search_max_depth = 8;
    scripted.jumped = 9900;
    scripted.jump_after_nodes = first.nodes;
    Decision d = decide();
    std::string body = scores("D:8 E:", first.score) + " F:T1Ab";
    EXPECT_EQ(d.lines, std::vector<std::string>{ab_line(body, d, 9900)});
    EXPECT_EQ(d.x, first.x);
    EXPECT_EQ(d.y, first.y);
    EXPECT_EQ(d.score, first.score);
    EXPECT_EQ(load_relaxed(game.stop_requested), 1);
}

// The clock passes the budget once the first candidate is searched, and the search reads it in
// the second candidate's search: the iteration's best so far is played (T1B), unless every move
// before it lost by force; then the candidate just searched is played, its search cut, with
// value 0 (T1C).
TEST_F(DecideMove, TimeUpAfterALaterCandidate) {
    const struct {
        const char* name;
        const std::vector<Stone>& stones;
        bool first_loses;
    } cases[] = {{"best so far", QUIET, false}, {"all before it lose", ALL_LOSE_LATER, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp(); // a fresh clock and stop flag for each case
        // Node counts decide where the clock is read: without the memo, the self-checking build's
        // re-searches of memo hits cannot move them.
        search_memo_enabled = false;
        put(c.stones);
        CandidateList list = root_candidates();
        ASSERT_GE(list.count, 2);
        Decision first = first_candidate_search(list);
        ASSERT_EQ(first.score <= -SCORE_DECISIVE, c.first_loses);
        scripted = ScriptedClock{};
        scripted.jumped = 9900;
        scripted.jump_after_nodes = first.nodes;
        Decision d = decide();
        if (c.first_loses) {
            EXPECT_EQ(d.lines, std::vector<std::string>{ab_line("D:6 F:T1C", d, 9900)});
            EXPECT_EQ(d.x, list.x[1]);
            EXPECT_EQ(d.y, list.y[1]);
            EXPECT_EQ(d.score, 0);
        } else {
            std::string body = scores("D:6 E:", first.score) + " F:T1B";
            EXPECT_EQ(d.lines, std::vector<std::string>{ab_line(body, d, 9900)});
            EXPECT_EQ(d.x, list.x[0]);
            EXPECT_EQ(d.y, list.y[0]);
            EXPECT_EQ(d.score, first.score);
        }
    }
}

TEST_F(DecideMove, ForcedWinEndsTheFirstIteration) {
    // (6, 7) makes a four on row 7 (blocked at (2, 7)) and an open three on column 6: the
    // opponent must block the four, then the three becomes an open four. 999997 stepped twice.
    put({{2, 7, OPP}, {3, 7, OWN}, {4, 7, OWN}, {5, 7, OWN}, {6, 8, OWN}, {6, 9, OWN}});
    Decision d = decide();
    EXPECT_EQ(d.lines, std::vector<std::string>{ab_line("D:6 E:999995 F:W", d, 0)});
    EXPECT_EQ(d.x, 6);
    EXPECT_EQ(d.y, 7);
    EXPECT_EQ(d.score, 999995);
}

// The first iteration's result, and what the next iteration's start makes of it.
TEST_F(DecideMove, NoOrOneSurvivingCandidateEndsAtTheNextIteration) {
    struct {
        const char* name;
        const std::vector<Stone>& stones;
        bool all_lose;
    } cases[] = {{"every move loses", ALL_LOSE, true}, {"one move survives", ONE_SURVIVES, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.stones);
        search_max_depth = 6;
        Decision first = decide();
        ASSERT_TRUE(first.lines.empty());
        ASSERT_EQ(first.score <= -SCORE_DECISIVE, c.all_lose);
        search_max_depth = 8;
        Decision d = decide();
        std::string body =
            c.all_lose ? scores("D:8 E:", first.score) + " F:0M" : std::string("D:8 F:0M");
        EXPECT_EQ(d.lines, std::vector<std::string>{ab_line(body, d, 0)});
        EXPECT_EQ(d.x, first.x);
        EXPECT_EQ(d.y, first.y);
        EXPECT_EQ(d.score, first.score);
        EXPECT_EQ(d.nodes, first.nodes);
    }
}

TEST_F(DecideMove, DepthLimitEndsWithoutALine) {
    put(QUIET);
    for (int32_t depth : {6, 8}) {
        search_max_depth = depth;
        Decision d = decide();
        EXPECT_TRUE(d.lines.empty()) << "depth " << depth;
        EXPECT_GT(d.score, -SCORE_DECISIVE);
        EXPECT_LT(d.score, SCORE_DECISIVE);
        EXPECT_TRUE(on_board(d.x, d.y) && game.board[d.x][d.y] == CELL_EMPTY);
        EXPECT_EQ(load_relaxed(game.stop_requested), 0);
    }
}

} // namespace
