// Depth-limited negamax with alpha-beta pruning and the threat rules at every node.
#include "search/alpha_beta.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "eval/evaluation.h"
#include "eval/score.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "search/memo.h"
#include "search/search_backend.h"
#include "search/search_clock.h"
#include "threats/threat_finder.h"
#include "threats/threat_lists.h"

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

// Scratch lists shared by every node: a node uses them only before it recurses, and what it
// keeps across its children (the candidates) lives in its own frame.
ThreatList threat_scratch;
ThreatList four_maker_scratch;
std::vector<int32_t> cells_x;
std::vector<int32_t> cells_y;
int32_t common_x[MAX_DEFENCE_CELLS];
int32_t common_y[MAX_DEFENCE_CELLS];

// Appends the make cells of the player's four-making moves to the cell list.
void append_four_makers(int32_t player) {
    search_backend.find_threats(four_maker_scratch, player, THREAT_FOUR, 1);
    for (const ThreatRecord& record : four_maker_scratch) {
        cells_x.push_back(record.make_x);
        cells_y.push_back(record.make_y);
    }
}

int32_t rank_cell_list(int32_t player, CandidateList& candidates) {
    candidates.count =
        search_backend.rank_listed_cells(candidates.x, candidates.y, player, cells_x.data(),
                                         cells_y.data(), static_cast<int32_t>(cells_x.size()));
    return candidates.count;
}

// The candidates against the opponent's threes (at least one): the cells that answer them and
// the player's own four-making moves, ranked. Several threes with no common answer and no such
// candidate are lost.
ThreatVerdict answer_threes(int32_t player, const ThreatList& threats, CandidateList& candidates) {
    cells_x.clear();
    cells_y.clear();
    if (threats.size() >= 2) {
        int32_t count = 0;
        int32_t n = static_cast<int32_t>(threats.size());
        bool common = common_defence_cells(threats.data(), n, common_x, common_y, count) != 0;
        cells_x.assign(common_x, common_x + count);
        cells_y.assign(common_y, common_y + count);
        append_four_makers(player);
        if (rank_cell_list(player, candidates) == 0 && !common) {
            return {ThreatRule::DOUBLE_THREE_LOSS, threats[0].defence_x[0], threats[0].defence_y[0],
                    true};
        }
        return {ThreatRule::CANDIDATES, -1, -1, true};
    }
    append_four_makers(player);
    size_t start = cells_x.size();
    cells_x.resize(start + MAX_DEFENCE_CELLS);
    cells_y.resize(start + MAX_DEFENCE_CELLS);
    int32_t added =
        collect_defence_cells(cells_x.data() + start, cells_y.data() + start, threats.data(), 1);
    cells_x.resize(start + static_cast<size_t>(added));
    cells_y.resize(start + static_cast<size_t>(added));
    rank_cell_list(player, candidates);
    return {ThreatRule::CANDIDATES, -1, -1, false};
}

} // namespace

ThreatVerdict apply_threat_rules(int32_t player, int32_t margin, CandidateList& candidates) {
    int32_t opponent = other_side(player);
    ThreatList& threats = threat_scratch;

    // 1. Own fours: five next move.
    search_backend.find_threats(threats, player, THREAT_FOUR, 0);
    if (!threats.empty()) {
        return {ThreatRule::OWN_FOUR, threats[0].gain_x, threats[0].gain_y, false};
    }

    // 2. Opponent fours: one forced answer, or none.
    search_backend.find_threats(threats, opponent, THREAT_FOUR, 0);
    if (threats.size() >= 2) {
        int32_t count = 0;
        int32_t n = static_cast<int32_t>(threats.size());
        if (common_defence_cells(threats.data(), n, common_x, common_y, count))
            return {ThreatRule::FORCED_REPLY, common_x[0], common_y[0], true};
        return {ThreatRule::DOUBLE_FOUR_LOSS, threats[0].defence_x[0], threats[0].defence_y[0],
                true};
    }
    if (threats.size() == 1) {
        return {ThreatRule::FORCED_REPLY, threats[0].defence_x[0], threats[0].defence_y[0], false};
    }

    // 3. Own threes: an open four next move.
    search_backend.find_threats(threats, player, THREAT_THREE, 0);
    if (!threats.empty()) {
        return {ThreatRule::OWN_THREE, threats[0].gain_x, threats[0].gain_y, false};
    }

    // 4. Opponent threes: only their answers and our own four-making moves are candidates.
    search_backend.find_threats(threats, opponent, THREAT_THREE, 0);
    if (!threats.empty()) return answer_threes(player, threats, candidates);

    // Quiet node: the best board cells, then the best blocking cells among the rest.
    int32_t board_count =
        search_backend.rank_board_cells(candidates.x, candidates.y, player, margin);
    int32_t extra = search_backend.rank_complementary_cells(
        candidates.x + board_count, candidates.y + board_count, player, candidates.x, candidates.y,
        board_count, margin);
    candidates.count = board_count + extra;
    return {ThreatRule::CANDIDATES, -1, -1, false};
}

namespace {

// An interior node (depth > 0), searched in full: the threat rules, then the candidates.
int32_t search_node(int32_t player, int32_t depth, int32_t alpha, int32_t beta) {
    int32_t opponent = other_side(player);

    CandidateList candidates;
    ThreatVerdict verdict = apply_threat_rules(player, NODE_MARGIN, candidates);
    switch (verdict.rule) {
    case ThreatRule::OWN_FOUR:
        return SCORE_FOUR_WIN;
    case ThreatRule::DOUBLE_FOUR_LOSS:
        return SCORE_DOUBLE_FOUR_LOSS;
    case ThreatRule::OWN_THREE:
        return SCORE_THREE_WIN;
    case ThreatRule::DOUBLE_THREE_LOSS:
        return SCORE_DOUBLE_THREE_LOSS;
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
            search_node_count++;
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
// and a check cut by the time proves nothing.
void check_memo_hit(int32_t player, int32_t depth, int32_t alpha, int32_t beta, int32_t stored) {
    const uint32_t nodes = search_node_count;
    memo_checking = true;
    const int32_t searched = search_node(player, depth, alpha, beta);
    memo_checking = false;
    search_node_count = nodes;
    assert(searched == stored || load_relaxed(game.stop_requested) != 0);
}
#endif

} // namespace

int32_t alpha_beta(int32_t player, int32_t depth, int32_t alpha, int32_t beta) {
    search_node_count++;
    if (depth <= 0) return search_backend.evaluate_position(player);
#ifdef OMBRIX_CROSS_CHECKS
    if (memo_checking) return search_node(player, depth, alpha, beta);
#endif
    if (!MEMO_BUILT || !search_memo_enabled) return search_node(player, depth, alpha, beta);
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
