// The engine's move decision: threat rules, then iterative deepening under a time budget.
#include "search/decide_move.h"

#include <algorithm>
#include <cinttypes>
#include <optional>

#include "eval/score.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "protocol/output.h"
#include "search/alpha_beta.h"
#include "search/deepening.h"
#include "search/search_clock.h"
#include "search/threat_rules.h"

int32_t search_max_depth = 100;

namespace {

constexpr int32_t FIRST_DEPTH = 6;
// Each iteration goes two plies deeper, so that every iteration ends on the same side's move.
constexpr int32_t DEPTH_STEP = 2;
// The next iteration is begun only while the time spent so far, times this factor, is below
// the budget: each iteration costs more than all the ones before it together.
constexpr double NEXT_ITERATION_FACTOR = 2.5;

struct Decision {
    int32_t x, y, score;
};

// The search's report: "MESSAGE AB: D:<depth> E:<score> F:<ending> S:<nodes per second>";
// the endings that have no meaningful score leave out the E field.
void report_search(int32_t depth, const char* ending, std::optional<int32_t> score) {
    if (score)
        print_line("MESSAGE AB: D:%d E:%d F:%s S:%" PRId64, depth, *score, ending, search_speed());
    else
        print_line("MESSAGE AB: D:%d F:%s S:%" PRId64, depth, ending, search_speed());
}

// A threat rule's report, "MESSAGE THR: <code>", and the line some rules add after it.
void report_threat(const char* code, const char* follow_up = nullptr) {
    print_line("MESSAGE THR: %s", code);
    if (follow_up) print_line("MESSAGE %s", follow_up);
}

// Phase 1: the threat rules at the root. Either they decide, or they leave the candidates.
std::optional<Decision> decide_by_threats(CandidateList& candidates) {
    ThreatVerdict verdict = apply_threat_rules(CELL_OWN, ROOT_MARGIN, candidates);
    switch (verdict.rule) {
    case ThreatRule::OWN_FOUR:
        report_threat("M4", "Thx");
        break;
    case ThreatRule::FORCED_REPLY:
        report_threat(verdict.several ? "O4>1I" : "O4=1");
        break;
    case ThreatRule::DOUBLE_FOUR_LOSS:
        report_threat("O4>1", "Grat");
        break;
    case ThreatRule::OWN_THREE:
        report_threat("M3");
        break;
    case ThreatRule::DOUBLE_THREE_LOSS:
        report_threat("O3>1");
        break;
    case ThreatRule::CANDIDATES:
        return std::nullopt;
    }
    const int32_t score = threat_rule_score(verdict.rule);
    return Decision{verdict.cell_x, verdict.cell_y, score};
}

struct RootEntry {
    int32_t score, x, y;
};

// The root across iterations: its candidates in search order, and the last completed
// iteration's move and score.
struct Root {
    CandidateList candidates;
    int32_t best_x, best_y;
    int32_t completed_score = SCORE_NO_MOVE; // E: best score of the last completed iteration
    bool any_completed = false;
};

// Inserts after every entry of equal or higher score, so ties keep their search order.
void insert_ordered(RootEntry* list, int32_t& count, RootEntry entry) {
    int32_t i = count++;
    for (; i > 0 && list[i - 1].score < entry.score; --i) list[i] = list[i - 1];
    list[i] = entry;
}

// Where an iteration stands when the time runs out: root move `index`, at (x, y), has just
// been searched and scored `score`; `best` is the iteration's best so far, at (best_x, best_y).
struct IterationState {
    int32_t depth;
    int32_t index, x, y, score;
    int32_t best, best_x, best_y;
};

// The decision when the time runs out during an iteration.
Decision time_up_decision(const Root& root, const IterationState& at) {
    if (at.index == 0 && !root.any_completed) {
        report_search(at.depth, "T1Aa", 0);
        return {at.x, at.y, 0};
    }
    if (at.index == 0) {
        report_search(at.depth, "T1Ab", root.completed_score);
        return {root.best_x, root.best_y, root.completed_score};
    }
    if (at.best > -SCORE_DECISIVE) {
        report_search(at.depth, "T1B", at.best);
        return {at.best_x, at.best_y, at.best};
    }
    report_search(at.depth, "T1C", std::nullopt);
    return {at.x, at.y, at.score};
}

// Phase 2: one iteration over the root moves. Returns the decision when the iteration ends
// the search (the time ran out, or a win leaves nothing to search); otherwise the iteration
// completed: its move and score are in `root`, the candidates reordered by score.
std::optional<Decision> search_iteration(Root& root, int32_t depth) {
    CandidateList& candidates = root.candidates;
    int32_t remaining = depth - 1;
    int32_t best = SCORE_NO_MOVE;
    int32_t iteration_x = candidates.x[0], iteration_y = candidates.y[0];
    RootEntry reordered[MAX_CANDIDATES];
    int32_t reordered_count = 0;
    for (int32_t i = 0; i < candidates.count; ++i) {
        int32_t cx = candidates.x[i], cy = candidates.y[i];
        set_cell(cx, cy, CELL_OWN);
        int32_t v = alpha_beta(CELL_OPPONENT, remaining, SCORE_NO_MOVE, -best);
        set_cell(cx, cy, CELL_EMPTY);
        int32_t s = mate_step(v);

        if (search_time_is_up()) {
            store_relaxed(game.stop_requested, 1);
            return time_up_decision(root, {depth, i, cx, cy, s, best, iteration_x, iteration_y});
        }
        if (s > best) best = s, iteration_x = cx, iteration_y = cy;
        if (s > SCORE_DECISIVE) remaining = std::min(remaining, depth_to_beat_win(s));
        if (s > -SCORE_DECISIVE) insert_ordered(reordered, reordered_count, {s, cx, cy});
        if (remaining < 0) return Decision{iteration_x, iteration_y, best};
    }

    root.best_x = iteration_x, root.best_y = iteration_y;
    root.completed_score = best;
    root.any_completed = true;
    candidates.count = reordered_count;
    for (int32_t i = 0; i < reordered_count; ++i) {
        candidates.x[i] = reordered[i].x;
        candidates.y[i] = reordered[i].y;
    }
    return std::nullopt;
}

// Phase 3: after a completed iteration, whether the search ends here: a forced win, not
// enough time for the next iteration, or the depth limit.
std::optional<Decision> end_after_iteration(const Root& root, int32_t depth) {
    const Decision last{root.best_x, root.best_y, root.completed_score};
    if (root.completed_score > SCORE_DECISIVE) {
        report_search(depth, "W", root.completed_score);
        return last;
    }
    if (static_cast<double>(search_elapsed()) * NEXT_ITERATION_FACTOR >= time_budget() ||
        load_relaxed(game.stop_requested) != 0) {
        store_relaxed(game.stop_requested, 1);
        report_search(depth, "T2", root.completed_score);
        return last;
    }
    if (depth + DEPTH_STEP > search_max_depth) return last;
    return std::nullopt;
}

// Iterative deepening from FIRST_DEPTH, DEPTH_STEP plies at a time, until a phase decides.
Decision search_root(Root& root) {
    std::optional<Decision> decision;
    deepen(FIRST_DEPTH, DEPTH_STEP, INT32_MAX, [&](int32_t depth) {
        // No choice left: no candidate (the fallback move) or a single one.
        if (root.candidates.count == 0) {
            report_search(depth, "0M", root.completed_score);
            decision = Decision{root.best_x, root.best_y, root.completed_score};
        } else if (root.candidates.count == 1) {
            report_search(depth, "0M", std::nullopt);
            decision = Decision{root.candidates.x[0], root.candidates.y[0], root.completed_score};
        } else if (!(decision = search_iteration(root, depth))) {
            decision = end_after_iteration(root, depth);
        }
        return !decision;
    });
    return *decision;
}

} // namespace

int32_t decide_move(int32_t& x, int32_t& y) {
    // stop_requested is left alone: a stop that arrived before the search began still counts.
    start_search_clock();

    Root root;
    std::optional<Decision> decision = decide_by_threats(root.candidates);
    if (!decision) {
        // Nothing to rank (no stone on the board): fall back on the centre.
        root.best_x = game.board_width / 2, root.best_y = game.board_height / 2;
        if (root.candidates.count > 0)
            root.best_x = root.candidates.x[0], root.best_y = root.candidates.y[0];
        decision = search_root(root);
    }
    x = decision->x;
    y = decision->y;
    return decision->score;
}
