// The incremental threat finder: eight cache slots patched around the cells that changed.
#include "threats/threat_finder.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <memory>

#include "protocol/board_journal.h"
#include "threats/direction.h"
#include "threats/line_codes.h"
#include "threats/threat_tables.h"

#ifdef OMBRIX_CROSS_CHECKS
#include "threats/threat_finder_reference.h"
#endif

namespace {

// The live board as packed lines for each side, brought up to date from the write journal
// at every call.
struct LiveLines {
    SideLines lines[2];
    int8_t cells[BOARD_CELLS]; // the board these lines stand for
    int32_t width = -1;
    int32_t height = -1;
    uint64_t journal_seen = 0;
};

LiveLines live;

// The cells whose value the live lines took, in the order they took them (as x * 32 + y, as in
// the write journal), and how many ever were. Most writes between two calls are stones put and
// taken off again, which the live lines skip: a slot reads this log, not the journal, for the
// cells that may differ from its saved board, since the live lines held its saved board at its
// last call and hold the board now, so any such cell changed on them after that call.
constexpr int32_t CHANGE_LOG_SIZE = BOARD_JOURNAL_SIZE; // a power of two
uint16_t change_log[CHANGE_LOG_SIZE];
uint64_t change_log_count = 0;

// A log position from which every cell counts as changed: a reader that starts again from
// scratch sets its position to this.
uint64_t change_log_start_over() {
    return change_log_count - CHANGE_LOG_SIZE - 1;
}

// Calls visit(x, y) for every change since `seen` (every cell, when the log no longer holds
// them all), then moves `seen` to now.
template <typename Visit> void for_each_changed_cell(uint64_t& seen, Visit visit) {
    for_each_logged_cell(change_log, change_log_count, seen, visit);
}

// Logs a cell whose value the live lines take.
void log_change(int32_t x, int32_t y) {
    change_log[change_log_count++ & (CHANGE_LOG_SIZE - 1)] =
        static_cast<uint16_t>(x * JOURNAL_X_STEP + y);
}

// The live lines of an empty board of the given size, every cell still to be read. The cells
// that were not empty are logged as they empty, so that the log keeps every change the live
// lines take, whatever the size.
void start_live_over(int32_t width, int32_t height) {
    live.width = width;
    live.height = height;
    for (SideLines& lines : live.lines) empty_lines(lines, width, height);
    for (int32_t x = 0; x < BOARD_CAPACITY; ++x) {
        for (int32_t y = 0; y < BOARD_CAPACITY; ++y) {
            int8_t& cell = live.cells[x * BOARD_CAPACITY + y];
            if (cell == CELL_EMPTY) continue;
            cell = CELL_EMPTY;
            log_change(x, y);
        }
    }
    live.journal_seen = journal_start_over();
}

void sync_live_lines() {
    if (live.width != game.board_width || live.height != game.board_height)
        start_live_over(game.board_width, game.board_height);
    // A cell written and put back since the last call needs no work.
    for_each_written_cell(live.journal_seen, [](int32_t x, int32_t y) {
        const int32_t cell = x * BOARD_CAPACITY + y;
        const int32_t value = game.board[x][y];
        if (x >= live.width || y >= live.height || value == live.cells[cell]) return;
        live.cells[cell] = static_cast<int8_t>(value);
        for (int32_t side = 0; side < 2; ++side)
            set_line_cell(live.lines[side], cell, LINE_CLASS[side][value]);
        log_change(x, y);
    });
}

// One slot per (side, kind, lookahead): the board at its last call and what that call
// returned: every match on that board.
struct ThreatCacheSlot {
    int8_t saved_cells[BOARD_CELLS]{};
    ThreatList cached_records;
    // Sizes of the last call: the saved board only means something for the same size.
    int32_t width = 0;
    int32_t height = 0;
    uint64_t changes_seen = 0; // how far the live lines' change log has been read
};

ThreatCacheSlot threat_cache[THREAT_SLOTS];
// With several changed cells a window can be reached twice; one that matches is taken once,
// marked with the call's number so that nothing needs clearing between calls.
uint32_t window_marks[LINE_DIRECTIONS][MARK_GRID][MARK_GRID];
uint32_t call_number = 0;
// Matches of the visited windows on the live board. Static so that, once its capacity has
// grown, a call allocates nothing.
ThreatList new_list;
// The changed cells of the current call: cell number x * 20 + y, and x and y themselves.
struct ChangedCell {
    int16_t cell;
    int8_t x, y;
};
ChangedCell changed_cells[BOARD_CELLS];
// The stretch of the change log and the board size those cells were found for. Slots last
// called at the same point of the log saved the same board, so the node's other slots, called
// before the next change, take the list as it is instead of reading the log again. (Not for a
// slot that reads every cell: its position says nothing about its saved board.)
struct ChangedCellsKey {
    uint64_t from = UINT64_MAX, to = 0;
    int32_t width = 0, height = 0;
    int32_t count = 0;
};
ChangedCellsKey changed_key;

// Appends the records of every pattern that the table entry says matches the window.
void append_matches(uint32_t entry, int32_t kind, int32_t lookahead, int32_t d, int32_t sx,
                    int32_t sy, ThreatList& list) {
    const int32_t dx = DIRECTION_DX[d], dy = DIRECTION_DY[d];
    for (uint32_t mask = entry_mask(entry); mask != 0; mask &= mask - 1) {
        const int32_t i = std::countr_zero(mask);
        const PatternShape& shape = PATTERN_SHAPES[kind][i];
        ThreatRecord& r = list.emplace_back();
        const int32_t make = entry_make(entry, i);
        r.make_x = make == NO_MAKE ? -1 : sx + make * dx;
        r.make_y = make == NO_MAKE ? -1 : sy + make * dy;
        r.gain_x = sx + shape.gain * dx;
        r.gain_y = sy + shape.gain * dy;
        for (int32_t j = 0; j < MAX_DEFENCE_CELLS; ++j) {
            const bool used = j < shape.defence_count;
            r.defence_x[j] = used ? sx + shape.defence[j] * dx : 0;
            r.defence_y[j] = used ? sy + shape.defence[j] * dy : 0;
        }
        r.defence_count = shape.defence_count;
        r.kind = kind;
        r.threat_id = threat_id(i, lookahead, kind, d, sx, sy);
        r.window_direction = static_cast<int8_t>(d);
        r.window_x = static_cast<int8_t>(sx);
        r.window_y = static_cast<int8_t>(sy);
    }
}

// Matches every window around the changed cell (x, y) on the live board: the windows from
// 1 - L to L - 1 steps along each direction. `marked`: other changed cells may reach the same
// windows, so each is visited once per call. The window length is a template argument so that
// the scan's shifts and masks are constants.
template <int32_t Kind, bool ForcePopcnt>
void visit_windows_around(int32_t x, int32_t y, int32_t side, int32_t lookahead, bool marked) {
    constexpr int32_t length = PATTERN_LENGTH[Kind];
    constexpr uint32_t mask = (1u << (2 * length)) - 1;
    // The windows from 1 - L to L - 1 steps span 3L - 2 cells: 38 bits, one 64-bit word.
    constexpr uint64_t span = (uint64_t{1} << (2 * (3 * length - 2))) - 1;
    constexpr uint32_t pair_mask = (1u << (2 * (length + 1))) - 1;
    const uint8_t* pairs = THREAT_PAIR_MATCHES[Kind][lookahead];
    const int32_t fewest = MIN_OWN_STONES[Kind][lookahead];
    const int32_t cell = x * BOARD_CAPACITY + y;
    const SideLines& live_lines = live.lines[side - 1];
    for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
        const uint64_t run = read_span(live_lines, LINE_TABLES.span_starts[Kind][d][cell]) & span;
        // Too few of the side's stones along the whole stretch: no window of it can match.
        if (count_even_bits<ForcePopcnt>(own_stone_bits(run)) < fewest) continue;
        // Which windows match, one bit each. Two windows a lookup, no branch per window; the
        // last lookup's second window lies past the stretch and is dropped.
        uint32_t hits = 0;
        for (int32_t n = 0; n < 2 * length - 1; n += 2)
            hits |= uint32_t{pairs[static_cast<uint32_t>(run >> (2 * n)) & pair_mask]} << n;
        hits &= (1u << (2 * length - 1)) - 1;
        const int32_t dx = DIRECTION_DX[d], dy = DIRECTION_DY[d];
        for (; hits != 0; hits &= hits - 1) {
            const int32_t n = std::countr_zero(hits);
            const int32_t sx = x + (n + 1 - length) * dx, sy = y + (n + 1 - length) * dy;
            if (marked) {
                uint32_t& mark = window_marks[d][sx + length - 1][sy + length - 1];
                if (mark == call_number) continue;
                mark = call_number;
            }
            const uint32_t code = static_cast<uint32_t>(run >> (2 * n)) & mask;
            append_matches(THREAT_TABLE[Kind][lookahead][code], Kind, lookahead, d, sx, sy,
                           new_list);
        }
    }
}

// 3. Only windows near a changed cell can have gained or lost a match; each is matched once on
// the live board, and its match replaces whatever the slot's list held for it.
template <bool ForcePopcnt>
void visit_changed_cells(int32_t changed_count, int32_t side, int32_t kind, int32_t lookahead) {
    const bool marked = changed_count > 1;
    for (int32_t i = 0; i < changed_count; ++i) {
        const int32_t x = changed_cells[i].x, y = changed_cells[i].y;
        if (kind == THREAT_THREE)
            visit_windows_around<THREAT_THREE, ForcePopcnt>(x, y, side, lookahead, marked);
        else
            visit_windows_around<THREAT_FOUR, ForcePopcnt>(x, y, side, lookahead, marked);
    }
}

// The scan over the changed cells that find_threats runs: the build's own, or the one that
// forces the population count instruction, chosen once by force_popcnt_where_supported.
void (*visit_changed)(int32_t changed_count, int32_t side, int32_t kind,
                      int32_t lookahead) = visit_changed_cells<false>;

// Whether the call visited the window of a record: whether the window starts 1 - L to L - 1
// steps from a changed cell along its direction.
bool window_visited(const ThreatRecord& r, int32_t length, int32_t changed_count) {
    const int32_t dx = DIRECTION_DX[r.window_direction], dy = DIRECTION_DY[r.window_direction];
    for (int32_t i = 0; i < changed_count; ++i) {
        const int32_t off_x = r.window_x - changed_cells[i].x;
        const int32_t off_y = r.window_y - changed_cells[i].y;
        const int32_t steps = dx != 0 ? off_x * dx : off_y * dy; // dx and dy are -1, 0 or 1
        if (off_x == steps * dx && off_y == steps * dy && steps > -length && steps < length)
            return true;
    }
    return false;
}

// The slot of an empty board of the given size with nothing found yet, every cell still to
// be read.
void start_slot_over(ThreatCacheSlot& slot, int32_t width, int32_t height) {
    std::memset(slot.saved_cells, CELL_EMPTY, sizeof slot.saved_cells);
    slot.cached_records.clear();
    slot.width = width;
    slot.height = height;
    slot.changes_seen = change_log_start_over();
}

// 1. A slot last used on another board size starts again from an empty board, so that its
// output stays exact for the current size. Otherwise only the cells written since the slot's
// last call can differ from its saved board.
void start_call(ThreatCacheSlot& slot, int32_t width, int32_t height) {
    sync_live_lines();
    if (slot.width != width || slot.height != height) start_slot_over(slot, width, height);
    if (++call_number == 0) { // the marks' numbers wrapped: old marks could look current
        for (auto& plane : window_marks)
            for (auto& row : plane)
                for (uint32_t& mark : row) mark = 0;
        call_number = 1;
    }
    new_list.clear();
}

// 2. The cells that differ from the saved board, each once (the saved copy takes the new value
// at once), in x-major order: the order in which the windows are matched. Returns their count.
int32_t collect_changed_cells(ThreatCacheSlot& slot, int32_t width, int32_t height) {
    const uint64_t from = slot.changes_seen, now = change_log_count;
    const bool every_cell = now - from > CHANGE_LOG_SIZE;
    if (!every_cell && from == changed_key.from && now == changed_key.to &&
        width == changed_key.width && height == changed_key.height) {
        for (int32_t i = 0; i < changed_key.count; ++i) {
            const ChangedCell& c = changed_cells[i];
            slot.saved_cells[c.cell] = static_cast<int8_t>(game.board[c.x][c.y]);
        }
        slot.changes_seen = now;
        return changed_key.count;
    }
    int32_t changed_count = 0;
    for_each_changed_cell(slot.changes_seen, [&](int32_t x, int32_t y) {
        const int32_t cell = x * BOARD_CAPACITY + y;
        const int32_t value = game.board[x][y];
        if (x >= width || y >= height || value == slot.saved_cells[cell]) return;
        slot.saved_cells[cell] = static_cast<int8_t>(value);
        int32_t i = changed_count++;
        for (; i > 0 && changed_cells[i - 1].cell > cell; --i)
            changed_cells[i] = changed_cells[i - 1];
        changed_cells[i] = {static_cast<int16_t>(cell), static_cast<int8_t>(x),
                            static_cast<int8_t>(y)};
    });
    changed_key =
        every_cell ? ChangedCellsKey{} : ChangedCellsKey{from, now, width, height, changed_count};
    return changed_count;
}

// 4. Every record in the slot's list is a match on its saved board: those in windows this call
// did not visit survive, in their order, in front; this call's matches follow in scan order.
// 5. The slot keeps its own copy for the next call.
void merge_records(ThreatList& out_list, ThreatCacheSlot& slot, int32_t changed_count,
                   int32_t kind) {
    if (slot.cached_records.empty() && new_list.empty()) { // the usual case: nothing, then or now
        out_list.clear();
        return;
    }
    if (changed_count == 0) {
        out_list.assign(slot.cached_records.begin(), slot.cached_records.end());
        return;
    }
    out_list.clear();
    for (const ThreatRecord& r : slot.cached_records)
        if (!window_visited(r, PATTERN_LENGTH[kind], changed_count)) out_list.push_back(r);
    out_list.insert(out_list.end(), new_list.begin(), new_list.end());
    slot.cached_records.assign(out_list.begin(), out_list.end());
}

} // namespace

#if defined(__x86_64__) && !defined(__POPCNT__) && defined(__GNUC__)
namespace {
// The plain x86-64 build runs on every x86-64; nearly all have the population count
// instruction, and the scan compiled for it counts stones with it.
__attribute__((target("popcnt"), flatten)) void
visit_changed_cells_with_popcnt(int32_t changed_count, int32_t side, int32_t kind,
                                int32_t lookahead) {
    visit_changed_cells<true>(changed_count, side, kind, lookahead);
}
} // namespace

void force_popcnt_where_supported() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("popcnt")) visit_changed = visit_changed_cells_with_popcnt;
}
#else
void force_popcnt_where_supported() {
    // The build's own count is already one instruction, or there is none to force.
}
#endif

void reset_threat_finder() {
    // As a fresh process would be after its first calls on an empty board of this size.
    start_live_over(game.board_width, game.board_height);
    for (ThreatCacheSlot& slot : threat_cache)
        start_slot_over(slot, game.board_width, game.board_height);
    changed_key = ChangedCellsKey{};
#ifdef OMBRIX_CROSS_CHECKS
    reset_threat_finder_reference();
#endif
}

void find_threats(ThreatList& out_list, int32_t side, int32_t kind, int32_t lookahead) {
    ThreatCacheSlot& slot = threat_cache[threat_slot(side, kind, lookahead)];
    const int32_t width = game.board_width;
    const int32_t height = game.board_height;
    start_call(slot, width, height);
    const int32_t changed_count = collect_changed_cells(slot, width, height);

    visit_changed(changed_count, side, kind, lookahead);
    merge_records(out_list, slot, changed_count, kind);

#ifdef OMBRIX_CROSS_CHECKS
    // The straightforward finder, with slots of its own, must give the same list in the same
    // order whenever it has followed the same calls.
    ThreatList reference;
    find_threats_reference(reference, side, kind, lookahead);
    assert(reference.size() == out_list.size());
    for (size_t k = 0; k < reference.size(); ++k)
        assert(reference[k].threat_id == out_list[k].threat_id);
#endif
}

namespace {

struct FinderCopy {
    LiveLines live;
    uint16_t change_log[CHANGE_LOG_SIZE];
    uint64_t change_log_count;
    ThreatCacheSlot threat_cache[THREAT_SLOTS];
    uint32_t window_marks[LINE_DIRECTIONS][MARK_GRID][MARK_GRID];
    uint32_t call_number;
    ChangedCell changed_cells[BOARD_CELLS];
    ChangedCellsKey changed_key;
};
std::unique_ptr<FinderCopy> finder_copy;

} // namespace

void save_threat_finder() {
    if (!finder_copy) finder_copy = std::make_unique<FinderCopy>();
    FinderCopy& c = *finder_copy;
    c.live = live;
    std::memcpy(c.change_log, change_log, sizeof change_log);
    c.change_log_count = change_log_count;
    for (int32_t i = 0; i < THREAT_SLOTS; ++i) c.threat_cache[i] = threat_cache[i];
    std::memcpy(c.window_marks, window_marks, sizeof window_marks);
    c.call_number = call_number;
    std::memcpy(c.changed_cells, changed_cells, sizeof changed_cells);
    c.changed_key = changed_key;
#ifdef OMBRIX_CROSS_CHECKS
    save_threat_finder_reference();
#endif
}

void restore_threat_finder() {
    const FinderCopy& c = *finder_copy;
    live = c.live;
    std::memcpy(change_log, c.change_log, sizeof change_log);
    change_log_count = c.change_log_count;
    for (int32_t i = 0; i < THREAT_SLOTS; ++i) threat_cache[i] = c.threat_cache[i];
    std::memcpy(window_marks, c.window_marks, sizeof window_marks);
    call_number = c.call_number;
    std::memcpy(changed_cells, c.changed_cells, sizeof changed_cells);
    changed_key = c.changed_key;
#ifdef OMBRIX_CROSS_CHECKS
    restore_threat_finder_reference();
#endif
}
