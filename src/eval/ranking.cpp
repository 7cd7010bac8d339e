// Candidate move rankings: the best cells of the search area or of a given list.
#include "eval/ranking.h"

#include <algorithm>
#include <cassert>

#include "eval/rank_slots.h"
#include "eval/window.h"
#include "eval/window_codes.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "threats/direction.h"

namespace {

RankSlots<BOARD_RANK_SIZE> board_slots;
RankSlots<COMPLEMENT_RANK_SIZE> complement_slots;
RankSlots<LIST_RANK_SIZE> list_slots;

// Worker thread only: the cells the complementary ranking leaves out, laid out like the board.
bool excluded_cells[BOARD_CAPACITY][BOARD_CAPACITY];

// The rankings' own view of the board, brought up to date from the write journal at every
// call. For each cell and each (side, weight table) it keeps the score that a stone of that
// side would get there, as the sum of what the stone adds to each window through the cell;
// a write changes only the windows through the written cell, so only the cells of those
// windows have their scores adjusted.
struct RankingView {
    Board saved_board{};
    ScoreLanes cell_scores[BOARD_CAPACITY * BOARD_CAPACITY]{};
    int16_t window_codes[WINDOW_IDS]{}; // code of every window that fits the board
    // The evaluation's sum: every window's value for CELL_OWN (with COUNT_WEIGHTS).
    int64_t window_total = 0;
    // Non-empty cells per column and per row, for the bounding box of the stones.
    int32_t column_stones[BOARD_CAPACITY]{};
    int32_t row_stones[BOARD_CAPACITY]{};
    int32_t width = 0;
    int32_t height = 0;
    uint64_t journal_seen = 0;
    // The last search area, for the complementary ranking that follows the board ranking on
    // the same board with the same margin.
    bool area_known = false;
    int32_t area_margin = 0;
    uint64_t area_seen = 0;
    SearchArea area{};
};

RankingView view;

// Moves the view's cell (x, y) to `value`.
void view_update_cell(const CellWindows& windows, int32_t x, int32_t y, int32_t value) {
    const int32_t old_value = view.saved_board[x][y];
    view.saved_board[x][y] = value;
    const int32_t occupied = (value != CELL_EMPTY) - (old_value != CELL_EMPTY);
    view.column_stones[x] += occupied;
    view.row_stones[y] += occupied;
    const int32_t change = CELL_CLASS[value] - CELL_CLASS[old_value];
    if (change == 0) return; // empty and winline weigh alike in every window
    for (int32_t i = 0; i < windows.count; ++i) {
        const int32_t id = windows.id[i];
        const int32_t before = view.window_codes[id];
        const int32_t after = before + change * windows.power[i];
        view.window_codes[id] = static_cast<int16_t>(after);
        view.window_total += WINDOW_VALUE_OWN[after] - WINDOW_VALUE_OWN[before];
        if (WINDOW_GIVES_NOTHING[before] && WINDOW_GIVES_NOTHING[after]) continue;
        // A pointer that steps along the window: one addition per cell, no index arithmetic.
        const ScoreLanes* gain_after = WINDOW_CELL_GAIN[after];
        const ScoreLanes* gain_before = WINDOW_CELL_GAIN[before];
        const int32_t step = windows.step[i];
        ScoreLanes* cell = view.cell_scores + windows.start[i];
        for (int32_t t = 0; t < WINDOW_LENGTH; ++t, cell += step)
            *cell += gain_after[t] - gain_before[t];
    }
}

// An empty board of the given size: every cell scores what a stone adds to the empty
// windows through it.
void view_reset(int32_t width, int32_t height) {
    view = RankingView{};
    view.width = width;
    view.height = height;
    view.journal_seen = journal_start_over();
    const CellWindows* windows = windows_through_cells(width, height);
    for (int32_t cell = 0; cell < BOARD_CELLS; ++cell)
        for (int32_t i = 0; i < windows[cell].count; ++i)
            view.cell_scores[cell] += WINDOW_CELL_GAIN[0][windows[cell].place[i]];
}

// Brings the view up to the live board.
void view_sync() {
    // Another size has other windows: count again from an empty board.
    if (view.width != game.board_width || view.height != game.board_height)
        view_reset(game.board_width, game.board_height);
    const CellWindows* windows = windows_through_cells(view.width, view.height);
    for_each_written_cell(view.journal_seen, [windows](int32_t x, int32_t y) {
        if (x < view.width && y < view.height && game.board[x][y] != view.saved_board[x][y])
            view_update_cell(windows[x * BOARD_CAPACITY + y], x, y, game.board[x][y]);
    });
#ifdef OMBRIX_CROSS_CHECKS
    for (int32_t x = 0; x < view.width; ++x)
        for (int32_t y = 0; y < view.height; ++y)
            assert(view.saved_board[x][y] == game.board[x][y]);
#endif
}

// The score of `side`'s stone on the empty cell (x, y), with or without the defence weights.
inline int32_t view_score(int32_t x, int32_t y, int32_t side, bool defence) {
    const int32_t score = view.cell_scores[x * BOARD_CAPACITY + y][score_kind(side, defence)];
#ifdef OMBRIX_CROSS_CHECKS
    // The kept score must be what scoring the cell window by window gives. The view is in
    // step with the board here, and these two writes leave the board as it was.
    set_cell(x, y, side);
    assert(score == (defence ? score_cell_defence(x, y, side) : score_cell(x, y, side)));
    set_cell(x, y, CELL_EMPTY);
    view.journal_seen = board_journal_count;
#endif
    return score;
}

// The bounding box of every non-empty cell widened by `margin`: `margin` cells before the
// box, `margin` - 1 after it. With no stone at all the start values give a small or empty
// area near the far corner.
SearchArea search_area(int32_t margin) {
    if (view.area_known && view.area_margin == margin && view.area_seen == view.journal_seen)
        return view.area;
    int32_t min_x = game.board_width, max_x = 0;
    int32_t min_y = game.board_height, max_y = 0;
    for (int32_t x = 0; x < game.board_width; ++x) {
        if (view.column_stones[x] == 0) continue;
        min_x = std::min(min_x, x);
        max_x = x;
    }
    for (int32_t y = 0; y < game.board_height; ++y) {
        if (view.row_stones[y] == 0) continue;
        min_y = std::min(min_y, y);
        max_y = y;
    }
    view.area = widen_box(min_x, max_x, min_y, max_y, margin);
    view.area_known = true;
    view.area_margin = margin;
    view.area_seen = view.journal_seen;
    return view.area;
}

} // namespace

bool window_total_from_view(int64_t& total) {
    // A few writes since the view's last sync are looked at; more are left to the evaluation's
    // own count. At a leaf they are the earlier siblings put and taken off (up to the ten
    // candidates of a node) and this move put on: 21 at most.
    constexpr uint64_t MOST_WRITES = 32;
    const uint64_t writes = board_journal_count - view.journal_seen;
    if (writes > MOST_WRITES || view.width != game.board_width || view.height != game.board_height)
        return false;
    // The one cell, if any, where the board differs from the view; read without moving the
    // view's own journal position.
    int32_t stone_x = -1, stone_y = -1;
    bool several = false;
    uint64_t seen = view.journal_seen;
    for_each_written_cell(seen, [&](int32_t x, int32_t y) {
        if (x >= view.width || y >= view.height || game.board[x][y] == view.saved_board[x][y])
            return; // off the board, or back as the view has it
        several = several || (stone_x >= 0 && (x != stone_x || y != stone_y));
        stone_x = x;
        stone_y = y;
    });
    if (several) return false;
    total = view.window_total;
    if (stone_x < 0) return true;
    // A stone taken off has no cell score in the view.
    if (view.saved_board[stone_x][stone_y] != CELL_EMPTY) return false;
    // What the stone adds to the windows through the cell is its cell score. A window's value
    // for the opponent is the negated value for CELL_OWN (same weights), hence the minus.
    const ScoreLanes& scores = view.cell_scores[stone_x * BOARD_CAPACITY + stone_y];
    const int32_t value = game.board[stone_x][stone_y];
    if (value == CELL_OWN) total += scores[score_kind(CELL_OWN, false)];
    if (value == CELL_OPPONENT) total -= scores[score_kind(CELL_OPPONENT, false)];
    return true; // a winline cell counts as empty in every window
}

void reset_rankings() {
    view_reset(game.board_width, game.board_height);
}

SearchArea widen_box(int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y, int32_t margin) {
    auto span = [margin](int32_t low, int32_t high, int32_t size, int32_t& begin, int32_t& end) {
        const int64_t from = std::max<int64_t>(0, int64_t{low} - margin);
        const int64_t to = std::min<int64_t>(size, int64_t{high} + margin);
        begin = static_cast<int32_t>(from);
        end = static_cast<int32_t>(std::max(from, to));
    };
    SearchArea area;
    span(min_x, max_x, game.board_width, area.x_begin, area.x_end);
    span(min_y, max_y, game.board_height, area.y_begin, area.y_end);
    return area;
}

int32_t rank_board_cells(int32_t* out_x, int32_t* out_y, int32_t side, int32_t margin) {
    view_sync();
    rank_reset(board_slots);
    const SearchArea area = search_area(margin);
    for (int32_t x = area.x_begin; x < area.x_end; ++x) {
        for (int32_t y = area.y_begin; y < area.y_end; ++y) {
            if (game.board[x][y] != CELL_EMPTY) continue;
            rank_offer(board_slots, x, y, view_score(x, y, side, false));
        }
    }
    return rank_write(board_slots, out_x, out_y);
}

int32_t rank_complementary_cells(int32_t* out_x, int32_t* out_y, int32_t side,
                                 const int32_t* excluded_x, const int32_t* excluded_y,
                                 int32_t excluded_count, int32_t margin) {
    view_sync();
    rank_reset(complement_slots);
    const SearchArea area = search_area(margin);
    mark_excluded_cells(excluded_cells, area, excluded_x, excluded_y, excluded_count);
    for (int32_t x = area.x_begin; x < area.x_end; ++x) {
        for (int32_t y = area.y_begin; y < area.y_end; ++y) {
            if (game.board[x][y] != CELL_EMPTY || excluded_cells[x][y]) continue;
            rank_offer(complement_slots, x, y, view_score(x, y, side, true));
        }
    }
    return rank_write(complement_slots, out_x, out_y);
}

int32_t rank_listed_cells(int32_t* out_x, int32_t* out_y, int32_t side, const int32_t* in_x,
                          const int32_t* in_y, int32_t in_count) {
    view_sync();
    rank_reset(list_slots);
    // A repeated cell is scored and entered once for each time it is listed.
    for (int32_t i = 0; i < in_count; ++i) {
        if (game.board[in_x[i]][in_y[i]] != CELL_EMPTY) continue;
        rank_offer(list_slots, in_x[i], in_y[i], view_score(in_x[i], in_y[i], side, false));
    }
    return rank_write(list_slots, out_x, out_y);
}
