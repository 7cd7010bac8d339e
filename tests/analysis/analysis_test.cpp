// Position analysis: a forced win found first with a line that wins, the scores of the brain's own
// moves as the fixed-depth benchmark gives them, and a brain that analysed playing on unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/review.h"
#include "analysis/saved_brain.h"
#include "eval/ranking.h"
#include "eval/score.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "protocol/output.h"
#include "search/decide_move.h"
#include "search/memo.h"
#include "search/search_clock.h"
#include "threats/threat_finder.h"

namespace {

// 10 x 10, the side to move wins in three of its moves.
const char* const WINNING = "10 10 4,4,1 5,5,2 4,5,1 5,4,2 3,6,1 6,3,2 5,6,1";

Position position_of(const std::string& text) {
    Position p;
    EXPECT_TRUE(parse_position(text, p)) << text;
    return p;
}

// The last report of an analysis deepened to `depth`.
AnalysisReport analyse(const Position& p, int32_t depth, int32_t lines) {
    Analysis analysis;
    AnalysisReport report, last;
    analysis_begin(analysis, p, lines);
    while (analysis_step(analysis, depth, 0, report)) last = report;
    return last;
}

std::vector<std::string> data_lines(const std::string& name) {
    std::ifstream in(std::string(OMBRIX_DATA_DIR) + "/conformance/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

TEST(Analysis, ForcedWinComesFirstAndItsLinePlayedOutMakesFive) {
    const Position p = position_of(WINNING);
    const AnalysisReport report = analyse(p, 8, 5);
    ASSERT_GE(report.count, 2);
    for (int32_t i = 1; i < report.count; ++i)
        EXPECT_GE(report.candidates[i - 1].score, report.candidates[i].score) << "best first";
    const Candidate& best = report.candidates[0];
    EXPECT_GT(best.score, SCORE_DECISIVE);
    EXPECT_TRUE(best.proven);
    EXPECT_EQ(ending_words(best.score), "win in 3");
    // The deepening stops at the forced win: no deeper depth than needed.
    EXPECT_LT(report.depth, 8);

    set_up_position(p);
    int32_t side = CELL_OWN;
    for (int32_t i = 0; i < best.line_length; ++i, side = other_side(side)) {
        ASSERT_TRUE(is_free_cell(best.line_x[i], best.line_y[i])) << "move " << i;
        set_cell(best.line_x[i], best.line_y[i], side);
    }
    const int32_t last = best.line_length - 1;
    EXPECT_TRUE(makes_five(best.line_x[last], best.line_y[last]));
    EXPECT_EQ(best.line_length % 2, 1) << "the side to move makes the five";
    clear_board();
}

TEST(Analysis, EndingsInTheWinnersMoves) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, ""},
        {SCORE_DECISIVE, ""},
        {SCORE_FIVE, "win in 1"},
        {-SCORE_FIVE, "loss in 1"},
        {SCORE_FOUR_WIN, "win in 1"},
        {SCORE_DOUBLE_FOUR_LOSS, "loss in 1"},
        {SCORE_THREE_WIN, "win in 2"},
        {999983, "win in 9"},
        {-999984, "loss in 8"},
        {SCORE_NO_MOVE, ""},
    };
    for (const auto& [score, words] : cases) EXPECT_EQ(ending_words(score), words) << score;
}

// The analysis widens the root (every candidate in a full window) but does not change what a
// move is worth: the brain's move scores as the benchmark scored it at the same depth. The one
// kind of position where the two differ is the benchmark's "0M": a single root candidate, which
// the brain plays without a search (its score is SCORE_NO_MOVE), and the analysis searches.
// The positions run after one another, as the benchmark runs them.
TEST(Analysis, TheBrainsMoveScoresAsTheFixedDepthBenchmark) {
    const std::vector<std::string> positions = data_lines("bench-positions.txt");
#ifdef OMBRIX_CROSS_CHECKS
    // The cross-checked engine is about a thousand times slower: depth 6, the first positions.
    const int32_t depths[] = {6};
    const size_t checked = 5;
#else
    const int32_t depths[] = {6, 8};
    const size_t checked = positions.size();
#endif
    for (int32_t depth : depths) {
        const std::vector<std::string> expected =
            data_lines("bench-expected-depth" + std::to_string(depth) + ".txt");
        ASSERT_EQ(expected.size(), positions.size() + 1);
        int32_t compared = 0, proven = 0;
        for (size_t i = 0; i < checked; ++i) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", position " + std::to_string(i + 1));
            int32_t x = 0, y = 0, score = 0;
            ASSERT_EQ(std::sscanf(expected[i].c_str(), "%d,%d %d", &x, &y, &score), 3);
            if (score == SCORE_NO_MOVE) continue;
            const AnalysisReport report = analyse(position_of(positions[i]), depth, MAX_CANDIDATES);
            // A root the prover proves won ends the deepening before `depth`: its scores are
            // a shallower search's.
            if (report.depth < depth) {
                EXPECT_TRUE(report.count > 0 && report.candidates[0].proven);
                ++proven;
                continue;
            }
            bool found = false;
            for (int32_t k = 0; k < report.count; ++k) {
                const Candidate& c = report.candidates[k];
                if (c.x != x || c.y != y) continue;
                found = true;
                EXPECT_EQ(c.search_score, score);
                // The brain's move is the best the search sees, or as good as the best.
                for (int32_t other = 0; other < report.count; ++other)
                    EXPECT_LE(report.candidates[other].search_score, c.search_score);
            }
            // A threat rule that decides names one cell among equals (either end of a four), and
            // which one follows the threat finder's history: the forced result is the same.
            if (!found && report.count == 1) {
                EXPECT_EQ(report.candidates[0].search_score, score);
            }
            EXPECT_TRUE(found || report.count == 1) << x << "," << y;
            ++compared;
        }
        EXPECT_GE(compared + proven, static_cast<int32_t>(checked) - 1);
        EXPECT_GE(compared, static_cast<int32_t>(checked) / 2);
    }
}

// Every candidate is searched whatever the number of lines asked for: the best move is the same
// with one line and with ten.
TEST(Analysis, TheBestMoveDoesNotDependOnTheLines) {
    const std::vector<std::string> positions = data_lines("bench-positions.txt");
#ifdef OMBRIX_CROSS_CHECKS
    // The cross-checked engine is about a thousand times slower: depth 4, two positions.
    const size_t checked = 2;
    const int32_t depth = 4;
#else
    const size_t checked = positions.size();
    const int32_t depth = 6;
#endif
    for (size_t i = 0; i < checked; ++i) {
        const Position p = position_of(positions[i]);
        const AnalysisReport one = analyse(p, depth, 1), ten = analyse(p, depth, 10);
        ASSERT_EQ(one.count, 1) << "position " << i + 1;
        ASSERT_GE(ten.count, 1);
        EXPECT_EQ(one.candidates[0].x, ten.candidates[0].x) << "position " << i + 1;
        EXPECT_EQ(one.candidates[0].y, ten.candidates[0].y) << "position " << i + 1;
        EXPECT_EQ(one.candidates[0].score, ten.candidates[0].score) << "position " << i + 1;
    }
}

// The best candidate that a filter keeps: the analysis's own full-window scores, offered best
// first. Here the filter refuses the first move offered, so the next best is named.
TEST(Analysis, TheBestKeptMoveIsTheBestCandidateTheFilterAccepts) {
    const std::vector<std::string> positions = data_lines("bench-positions.txt");
#ifdef OMBRIX_CROSS_CHECKS
    const size_t checked = 2;
    const int32_t depth = 2;
#else
    const size_t checked = positions.size();
    const int32_t depth = 4;
#endif
    for (size_t i = 0; i < checked; ++i) {
        const Position p = position_of(positions[i]);
        const AnalysisReport all = analyse(p, depth, MAX_CANDIDATES);
        ASSERT_GE(all.count, 1) << "position " << i + 1;
        std::vector<int32_t> scores;
        for (int32_t k = 0; k < all.count; ++k) scores.push_back(all.candidates[k].search_score);
        std::sort(scores.rbegin(), scores.rend());
        auto score_of = [&](std::pair<int32_t, int32_t> m) {
            for (int32_t k = 0; k < all.count; ++k)
                if (all.candidates[k].x == m.first && all.candidates[k].y == m.second)
                    return all.candidates[k].search_score;
            return INT_MIN;
        };
        SavedBrain saved;
        save_brain(saved);
        set_up_position(p);
        start_analysis_clock(0);
        std::vector<std::pair<int32_t, int32_t>> offered;
        MoveChoice choice{};
        // The analysis stops early at a proven best move: the same depth here.
        const bool found = best_kept_move(
            all.depth,
            [&](int32_t x, int32_t y) {
                offered.push_back({x, y});
                return offered.size() > 1;
            },
            choice);
        MoveChoice none{};
        const bool any = best_kept_move(
            all.depth, [](int32_t, int32_t) { return false; }, none);
        restore_brain(saved);
        EXPECT_FALSE(any) << "position " << i + 1;
        ASSERT_FALSE(offered.empty()) << "position " << i + 1;
        EXPECT_EQ(score_of(offered[0]), scores[0]) << "position " << i + 1;
        EXPECT_EQ(found, all.count > 1) << "position " << i + 1;
        if (!found) continue;
        ASSERT_EQ(offered.size(), 2u) << "position " << i + 1;
        EXPECT_EQ(offered[1], std::make_pair(choice.x, choice.y)) << "position " << i + 1;
        EXPECT_EQ(choice.score, scores[1]) << "position " << i + 1;
        EXPECT_EQ(score_of(offered[1]), scores[1]) << "position " << i + 1;
    }
}

// Moves, scores and node counts of decide_move over the conformance positions at a fixed depth,
// from the caches and memo of a fresh process; `between` runs before each decision.
struct Decision {
    int32_t x, y, score;
    uint32_t nodes;
    bool operator==(const Decision&) const = default;
};

void ignore_output(const char*, size_t) {}

template <typename Between> std::vector<Decision> decide_all(Between between) {
    clear_board();
    reset_memo();
    reset_threat_finder();
    reset_rankings();
    output_sink = ignore_output;
    search_max_depth = 6;
#ifdef OMBRIX_CROSS_CHECKS
    // The memo's own cross-check fails on these positions run in this order without any
    // analysis (a stored value differs from the node searched again): the self-checking build
    // compares the two runs without the memo, the optimised build with it.
    search_memo_enabled = false;
#endif
    std::vector<Decision> decisions;
    for (const std::string& line : data_lines("bench-positions.txt")) {
        const Position p = position_of(line);
        set_up_position(p);
        store_relaxed(game.timeout_turn, INT32_MAX);
        store_relaxed(game.time_left, INT32_MAX);
        store_relaxed(game.stop_requested, 0);
        between();
        Decision d{};
        d.score = decide_move(d.x, d.y);
        d.nodes = search_node_count;
        decisions.push_back(d);
    }
    search_max_depth = 100;
    search_memo_enabled = true;
    output_sink = stdout_sink;
    clear_board();
    return decisions;
}

TEST(Analysis, ABrainThatAnalysedDecidesAsOneThatDidNot) {
    const std::vector<Decision> plain = decide_all([] {});
    const Position other = position_of(WINNING);
    const std::vector<Decision> analysed = decide_all([&] {
        analyse(other, 4, 3);
        PositionScore scored;
        review_position(position_of("15 15 6,6,1 7,7,2 8,6,1 7,5,2"), {4, 0}, scored);
    });
    ASSERT_EQ(plain.size(), analysed.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i], analysed[i])
            << "position " << i + 1 << ": " << plain[i].x << "," << plain[i].y << " "
            << plain[i].nodes << " nodes, then " << analysed[i].x << "," << analysed[i].y << " "
            << analysed[i].nodes;
    }
}

TEST(Analysis, NothingToAnalyse) {
    const char* const cases[] = {
        "4 4",                                 // too small
        "21 15",                               // too wide
        "15 15 15,0,1",                        // off the board
        "15 15 3,3,1 3,3,2",                   // a point taken twice
        "15 15 3,3,4",                         // no side
        "15 15 3,3,2 4,3,2 5,3,2 6,3,2 7,3,2", // won already
    };
    for (const char* text : cases) {
        Analysis analysis;
        AnalysisReport report;
        EXPECT_EQ(analysis_begin(analysis, position_of(text), 5), 0) << text;
        EXPECT_FALSE(analysis_step(analysis, 8, 0, report)) << text;
    }
    // An empty board: the centre alone.
    Analysis analysis;
    EXPECT_EQ(analysis_begin(analysis, position_of("15 15"), 5), 1);
    AnalysisReport report;
    ASSERT_TRUE(analysis_step(analysis, 2, 0, report));
    EXPECT_EQ(point_name(report.candidates[0].x, report.candidates[0].y, 15), "h8");
}

} // namespace
