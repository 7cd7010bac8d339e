// The engine's move decision: threat rules, then iterative deepening under a time budget.
#include "search/decide_move.h"

#include <algorithm>
#include <cinttypes>

#include "platform/clock.h"
#include "protocol/game_state.h"
#include "protocol/output.h"
#include "search/alpha_beta.h"
#include "search/score.h"
#include "search/search_clock.h"

int32_t search_max_depth = 100;

namespace {

constexpr int32_t FIRST_DEPTH = 6;
constexpr int32_t ROOT_MARGIN = 4;

struct RootEntry {
    int32_t score, x, y;
};

// Ends the decision on (x, y) with `score`.
int32_t play(int32_t& out_x, int32_t& out_y, int32_t x, int32_t y, int32_t score) {
    out_x = x;
    out_y = y;
    return score;
}

// Decides by the threat rules alone; false when the search must run on `candidates`.
bool decide_by_threats(CandidateList& candidates, int32_t& x, int32_t& y, int32_t& score) {
    ThreatVerdict verdict = apply_threat_rules(CELL_OWN, ROOT_MARGIN, candidates);
    switch (verdict.rule) {
    case ThreatRule::OWN_FOUR:
        print_line("MESSAGE THR: M4");
        print_line("MESSAGE Thx");
        score = SCORE_FOUR_WIN;
        break;
    case ThreatRule::FORCED_REPLY:
        print_line(verdict.several ? "MESSAGE THR: O4>1I" : "MESSAGE THR: O4=1");
        score = 0;
        break;
    case ThreatRule::DOUBLE_FOUR_LOSS:
        print_line("MESSAGE THR: O4>1");
        print_line("MESSAGE Grat");
        score = SCORE_DOUBLE_FOUR_LOSS;
        break;
    case ThreatRule::OWN_THREE:
        print_line("MESSAGE THR: M3");
        score = SCORE_THREE_WIN;
        break;
    case ThreatRule::DOUBLE_THREE_LOSS:
        print_line("MESSAGE THR: O3>1");
        score = SCORE_DOUBLE_THREE_LOSS;
        break;
    case ThreatRule::CANDIDATES:
        return false;
    }
    x = verdict.reply_x;
    y = verdict.reply_y;
    return true;
}

// Inserts after every entry of equal or higher score, so ties keep their search order.
void insert_ordered(RootEntry* list, int32_t& count, RootEntry entry) {
    int32_t i = count++;
    for (; i > 0 && list[i - 1].score < entry.score; --i) list[i] = list[i - 1];
    list[i] = entry;
}

} // namespace

int32_t decide_move(int32_t& x, int32_t& y) {
    // stop_requested is left alone: a stop that arrived before the search began still counts.
    search_node_count = 0;
    search_start_tick = current_tick();

    CandidateList candidates;
    int32_t score = 0;
    if (decide_by_threats(candidates, x, y, score)) return score;

    // Nothing to rank (no stone on the board): fall back on the centre.
    int32_t best_x = game.board_width / 2, best_y = game.board_height / 2;
    if (candidates.count > 0) best_x = candidates.x[0], best_y = candidates.y[0];
    int32_t completed = SCORE_NO_MOVE; // E: best score of the last completed iteration
    bool any_completed = false;

    for (int32_t depth = FIRST_DEPTH;; depth += 2) {
        int32_t remaining = depth - 1;
        int32_t n = candidates.count;
        if (n == 0) {
            print_line("MESSAGE AB: D:%d E:%d F:0M S:%" PRId64, depth, completed, search_speed());
            return play(x, y, best_x, best_y, completed);
        }
        if (n == 1) {
            print_line("MESSAGE AB: D:%d F:0M S:%" PRId64, depth, search_speed());
            return play(x, y, candidates.x[0], candidates.y[0], completed);
        }

        int32_t best = SCORE_NO_MOVE;
        int32_t iteration_x = candidates.x[0], iteration_y = candidates.y[0];
        RootEntry reordered[MAX_CANDIDATES];
        int32_t reordered_count = 0;
        for (int32_t i = 0; i < n; ++i) {
            int32_t cx = candidates.x[i], cy = candidates.y[i];
            set_cell(cx, cy, CELL_OWN);
            int32_t v = alpha_beta(CELL_OPPONENT, remaining, SCORE_NO_MOVE, -best);
            set_cell(cx, cy, CELL_EMPTY);
            int32_t s = mate_step(v);

            if (search_time_is_up()) {
                store_relaxed(game.stop_requested, 1);
                if (i == 0 && !any_completed) {
                    print_line("MESSAGE AB: D:%d E:%d F:T1Aa S:%" PRId64, depth, 0, search_speed());
                    return play(x, y, cx, cy, 0);
                }
                if (i == 0) {
                    print_line("MESSAGE AB: D:%d E:%d F:T1Ab S:%" PRId64, depth, completed,
                               search_speed());
                    return play(x, y, best_x, best_y, completed);
                }
                if (best > -SCORE_DECISIVE) {
                    print_line("MESSAGE AB: D:%d E:%d F:T1B S:%" PRId64, depth, best,
                               search_speed());
                    return play(x, y, iteration_x, iteration_y, best);
                }
                print_line("MESSAGE AB: D:%d F:T1C S:%" PRId64, depth, search_speed());
                return play(x, y, cx, cy, s);
            }

            if (s > best) best = s, iteration_x = cx, iteration_y = cy;
            if (s > SCORE_DECISIVE) remaining = std::min(remaining, 999998 - s);
            if (s > -SCORE_DECISIVE) insert_ordered(reordered, reordered_count, {s, cx, cy});
            if (remaining < 0) return play(x, y, iteration_x, iteration_y, best);
        }

        best_x = iteration_x, best_y = iteration_y;
        completed = best;
        any_completed = true;
        if (completed > SCORE_DECISIVE) {
            print_line("MESSAGE AB: D:%d E:%d F:W S:%" PRId64, depth, completed, search_speed());
            return play(x, y, best_x, best_y, completed);
        }
        // Another iteration costs more than all before it: begin it only with enough time.
        if (static_cast<double>(search_elapsed()) * 2.5 >= time_budget() ||
            load_relaxed(game.stop_requested) != 0) {
            store_relaxed(game.stop_requested, 1);
            print_line("MESSAGE AB: D:%d E:%d F:T2 S:%" PRId64, depth, completed, search_speed());
            return play(x, y, best_x, best_y, completed);
        }

        candidates.count = reordered_count;
        for (int32_t i = 0; i < reordered_count; ++i) {
            candidates.x[i] = reordered[i].x;
            candidates.y[i] = reordered[i].y;
        }
        if (depth + 2 > search_max_depth) return play(x, y, best_x, best_y, completed);
    }
}
