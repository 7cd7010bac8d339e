// The straightforward threat finder: whole-board comparison and the character matcher. It is
// the oracle of the tests and the baseline of the reference benchmark.
#include "threats/threat_finder_reference.h"

#include <cassert>
#include <cstring>
#include <memory>

#include "threats/direction.h"

#ifdef OMBRIX_CROSS_CHECKS
#include <algorithm>
#endif

namespace {

// One slot per (side, kind, lookahead): the board at its last call and what that call returned.
struct ReferenceSlot {
    Board saved_board{};
    ThreatList cached_records;
    // Sizes of the last call: the saved board only means something for the same size.
    int32_t width = 0;
    int32_t height = 0;
};

ReferenceSlot reference_slots[THREAT_SLOTS];
// Bit d set: the window at this start in direction d was already matched in this call.
uint8_t window_marks[MARK_GRID][MARK_GRID];
// Matches of the visited windows on the live board and on the slot's saved board. Static so
// that, once their capacity has grown, a call allocates nothing.
ThreatList new_list;
ThreatList old_list;

ThreatRecord record_from_match(const PatternMatch& m, int32_t kind, int32_t id) {
    ThreatRecord r{};
    r.make_x = m.make_x;
    r.make_y = m.make_y;
    r.gain_x = m.gain_x;
    r.gain_y = m.gain_y;
    for (int32_t j = 0; j < m.defence_count; ++j) {
        r.defence_x[j] = m.defence_x[j];
        r.defence_y[j] = m.defence_y[j];
    }
    r.defence_count = m.defence_count;
    r.kind = kind;
    r.threat_id = id;
    return r;
}

// Appends one record per pattern of `kind` that matches the window, in pattern order.
void match_window(const Board& grid, int32_t kind, int32_t sx, int32_t sy, int32_t d, int32_t side,
                  int32_t lookahead, ThreatList& list) {
    PatternMatch m;
    for (int32_t i = 0; i < PATTERNS_PER_KIND; ++i) {
        if (match_pattern(grid, game_grid_size(), kind, i, sx, sy, d, side, lookahead, m))
            list.push_back(record_from_match(m, kind, threat_id(i, lookahead, kind, d, sx, sy)));
    }
}

bool id_in_list(const ThreatList& list, int32_t id) {
    for (const ThreatRecord& r : list)
        if (r.threat_id == id) return true;
    return false;
}

#ifdef OMBRIX_CROSS_CHECKS
// Recomputes the list from every window of the board and compares it, as a set, with `list`.
bool agrees_with_full_scan(const ThreatList& list, int32_t side, int32_t kind, int32_t lookahead) {
    const int32_t len = PATTERN_LENGTH[kind];
    ThreatList full;
    for (int32_t sx = 1 - len; sx <= game.board_width + len - 2; ++sx)
        for (int32_t sy = 1 - len; sy <= game.board_height + len - 2; ++sy)
            for (int32_t d = 0; d < LINE_DIRECTIONS; ++d)
                match_window(game.board, kind, sx, sy, d, side, lookahead, full);
    if (full.size() != list.size()) return false;
    ThreatList sorted = list;
    auto by_id = [](const ThreatRecord& a, const ThreatRecord& b) {
        return a.threat_id < b.threat_id;
    };
    std::sort(full.begin(), full.end(), by_id);
    std::sort(sorted.begin(), sorted.end(), by_id);
    for (size_t k = 0; k < full.size(); ++k) {
        const ThreatRecord& a = full[k];
        const ThreatRecord& b = sorted[k];
        if (a.threat_id != b.threat_id || a.make_x != b.make_x || a.make_y != b.make_y ||
            a.gain_x != b.gain_x || a.gain_y != b.gain_y || a.defence_count != b.defence_count ||
            a.kind != b.kind)
            return false;
        for (int32_t j = 0; j < a.defence_count; ++j)
            if (a.defence_x[j] != b.defence_x[j] || a.defence_y[j] != b.defence_y[j]) return false;
    }
    return true;
}
#endif

} // namespace

void reset_threat_finder_reference() {
    for (ReferenceSlot& slot : reference_slots) slot = ReferenceSlot{};
}

void find_threats_reference(ThreatList& out_list, int32_t side, int32_t kind, int32_t lookahead) {
    ReferenceSlot& slot = reference_slots[threat_slot(side, kind, lookahead)];
    const int32_t len = PATTERN_LENGTH[kind];
    const int32_t width = game.board_width;
    const int32_t height = game.board_height;

    // 1. A slot last used on another board size starts again from an empty board, so that
    // its output stays exact for the current size.
    if (slot.width != width || slot.height != height) {
        for (auto& column : slot.saved_board) column.fill(CELL_EMPTY);
        slot.cached_records.clear();
        slot.width = width;
        slot.height = height;
    }
    std::memset(window_marks, 0, sizeof window_marks);
    new_list.clear();
    old_list.clear();

    // 2. Only windows near a changed cell can have gained or lost a match; each is matched
    // once on both boards: the old match cancels the cached record, the new one replaces it.
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            if (game.board[x][y] == slot.saved_board[x][y]) continue;
            for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
                for (int32_t n = 1 - len; n <= len - 1; ++n) {
                    const int32_t sx = step_x(x, d, n);
                    const int32_t sy = step_y(y, d, n);
                    uint8_t& marks = window_marks[sx + len - 1][sy + len - 1];
                    if (marks & (1u << d)) continue;
                    marks |= static_cast<uint8_t>(1u << d);
                    match_window(game.board, kind, sx, sy, d, side, lookahead, new_list);
                    match_window(slot.saved_board, kind, sx, sy, d, side, lookahead, old_list);
                }
            }
        }
    }

    // 3. The slot now stands for the live board.
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) slot.saved_board[x][y] = game.board[x][y];

    // 4. Survivors keep their order in front; this call's matches follow in scan order.
    out_list.clear();
    for (const ThreatRecord& r : slot.cached_records)
        if (!id_in_list(old_list, r.threat_id)) out_list.push_back(r);
    out_list.insert(out_list.end(), new_list.begin(), new_list.end());

    // 5. The slot keeps its own copy for the next call.
    slot.cached_records.assign(out_list.begin(), out_list.end());

#ifdef OMBRIX_CROSS_CHECKS
    assert(agrees_with_full_scan(out_list, side, kind, lookahead));
#endif
}

namespace {
std::unique_ptr<ReferenceSlot[]> reference_copy;
} // namespace

void save_threat_finder_reference() {
    if (!reference_copy) reference_copy = std::make_unique<ReferenceSlot[]>(THREAT_SLOTS);
    for (int32_t i = 0; i < THREAT_SLOTS; ++i) reference_copy[i] = reference_slots[i];
}

void restore_threat_finder_reference() {
    for (int32_t i = 0; i < THREAT_SLOTS; ++i) reference_slots[i] = reference_copy[i];
}
