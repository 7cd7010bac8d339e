// The threat rules: what a node must play, or loses, or may choose from, before any search.
#include "search/threat_rules.h"

#include "eval/score.h"

#include <vector>

#include "protocol/board_journal.h"
#include "search/search_backend.h"
#include "threats/threat_finder.h"
#include "threats/threat_lists.h"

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
