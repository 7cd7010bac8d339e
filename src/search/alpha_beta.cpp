// Depth-limited negamax with alpha-beta pruning and the threat rules at every node.
#include "search/alpha_beta.h"

#include <algorithm>
#include <cassert>

#include "eval/evaluation.h"
#include "eval/score.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "search/memo.h"
#include "search/search_backend.h"
#include "search/search_clock.h"

namespace {
constexpr int32_t ALWAYS = -SCORE_NO_MOVE;      // no score reaches it
constexpr int32_t UNTIL_WIN = SCORE_DECISIVE;   // reached by a forced win
constexpr int32_t WHILE_LOST = -SCORE_DECISIVE; // passed by anything but a forced loss
} // namespace

const int32_t RANK_STOP_SCORES[MAX_CANDIDATES] = {
    ALWAYS,     ALWAYS,     ALWAYS, // the first three are always searched
    UNTIL_WIN,  UNTIL_WIN,          // the next two only until a forced win is found
    600,        0,          -200,   // then only while the position is still poor
    WHILE_LOST, WHILE_LOST,         // the last two only while every move loses by force
};

namespace {

// An interior node (depth > 0), searched in full: the threat rules, then the candidates.
int32_t search_node(int32_t player, int32_t depth, int32_t alpha, int32_t beta) {
    int32_t opponent = other_side(player);

    CandidateList candidates;
    ThreatVerdict verdict = apply_threat_rules(player, NODE_MARGIN, candidates);
    switch (verdict.rule) {
    case ThreatRule::OWN_FOUR:
    case ThreatRule::DOUBLE_FOUR_LOSS:
    case ThreatRule::OWN_THREE:
    case ThreatRule::DOUBLE_THREE_LOSS:
        return threat_rule_score(verdict.rule);
    case ThreatRule::FORCED_REPLY: {
        // The forced answer to a four costs no depth.
        set_cell(verdict.cell_x, verdict.cell_y, player);
        int32_t v = alpha_beta(opponent, depth, -beta, -alpha);
        set_cell(verdict.cell_x, verdict.cell_y, CELL_EMPTY);
        return mate_step(v);
    }
    case ThreatRule::CANDIDATES:
        break;
    }

    if (candidates.count == 0) return SCORE_NO_MOVE;
    int32_t child_depth = depth - 1;
    int32_t best = SCORE_NO_MOVE;
    for (int32_t i = 0; i < candidates.count; ++i) {
        if (best >= RANK_STOP_SCORES[i]) break;
        int32_t v;
        if (child_depth == 0) {
            // A leaf, counted as a node as alpha_beta counts it, valued without a board write:
            // the view of the board that ranked these moves holds the value but for the stone.
            count_search_node();
            v = search_backend.evaluate_after_move(player, candidates.x[i], candidates.y[i]);
        } else {
            set_cell(candidates.x[i], candidates.y[i], player);
            v = alpha_beta(opponent, child_depth, -beta, -alpha);
            set_cell(candidates.x[i], candidates.y[i], CELL_EMPTY);
        }
        if (search_time_is_up()) {
            store_relaxed(game.stop_requested, 1);
            return 0;
        }
        int32_t s = mate_step(v);
        alpha = std::max(alpha, s);
        best = std::max(best, s);
        if (alpha >= beta) return best;
        // A win found: the remaining moves only matter if they win sooner.
        if (s > SCORE_DECISIVE) child_depth = std::min(child_depth, depth_to_beat_win(s));
        if (child_depth < 0) return best;
    }
    return best;
}

#ifdef OMBRIX_CROSS_CHECKS
// Set while a memo hit is checked: the check searches the node as if there were no memo.
bool memo_checking = false;

// A stored value must be what searching the node gives now. The check's nodes are not counted,
// nor are the clock reads they make, so the search sees the clock as it would without the check;
// a check cut by the time proves nothing. A search of a node that answers threes can break ties
// between equally ranked cells by the threat finder's history (docs/memo.md), so the check holds
// where the caches start each case afresh, as the tests built with it do, and can fire on long
// sequences of positions.
void check_memo_hit(int32_t player, int32_t depth, int32_t alpha, int32_t beta, int32_t stored) {
    const uint32_t nodes = search_node_count;
    const uint32_t tick = search_tick;
    memo_checking = true;
    const int32_t searched = search_node(player, depth, alpha, beta);
    memo_checking = false;
    search_node_count = nodes;
    search_tick = tick;
    assert(searched == stored || load_relaxed(game.stop_requested) != 0);
}
#endif

} // namespace

int32_t alpha_beta(int32_t player, int32_t depth, int32_t alpha, int32_t beta) {
    count_search_node();
    if (depth <= 0) return search_backend.evaluate_position(player);
#ifdef OMBRIX_CROSS_CHECKS
    if (memo_checking) return search_node(player, depth, alpha, beta);
#endif
    if (!search_memo_enabled) return search_node(player, depth, alpha, beta);
    int32_t stored;
    if (memo_probe(player, depth, alpha, beta, stored)) {
#ifdef OMBRIX_CROSS_CHECKS
        check_memo_hit(player, depth, alpha, beta, stored);
#endif
        return stored;
    }
    const int32_t value = search_node(player, depth, alpha, beta);
    // A node cut by the time or a stop returned a value that means nothing.
    if (load_relaxed(game.stop_requested) == 0) memo_store(player, depth, alpha, beta, value);
    return value;
}
