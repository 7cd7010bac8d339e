// The rankings' view of the board, which the evaluation also reads.
#include "eval/board_view.h"

#include <cassert>

#include "protocol/board_journal.h"

BoardView board_view;

namespace {

// What a stone of `value` adds to the evaluation's total on an empty cell with these scores: its
// score there for its own side by the plain weights. A window's value for the opponent is the
// negated value for CELL_OWN (same weights), hence the minus; a winline cell counts as empty.
inline int64_t stone_total(const ScoreLanes& scores, int32_t value) {
    if (value == CELL_OWN) return scores[score_kind(CELL_OWN, false)];
    if (value == CELL_OPPONENT) return -scores[score_kind(CELL_OPPONENT, false)];
    return 0;
}

// Moves the view's cell (x, y) to `value`.
void update_view_cell(const CellWindows& windows, int32_t x, int32_t y, int32_t value) {
    const int32_t old_value = board_view.saved_board[x][y];
    board_view.saved_board[x][y] = value;
    const int32_t occupied = (value != CELL_EMPTY) - (old_value != CELL_EMPTY);
    board_view.column_stones[x] += occupied;
    board_view.row_stones[y] += occupied;
    board_view.columns_taken =
        (board_view.columns_taken & ~(1u << x)) | uint32_t{board_view.column_stones[x] != 0} << x;
    board_view.rows_taken =
        (board_view.rows_taken & ~(1u << y)) | uint32_t{board_view.row_stones[y] != 0} << y;
    const int32_t old_class = CELL_CLASS[old_value], new_class = CELL_CLASS[value];
    const int32_t change = new_class - old_class;
    if (change == 0) return; // empty and winline weigh alike in every window
    // A stone put on a cell that counts as empty, or taken off one, changes the total by its
    // score there, read before it is put or after it is taken; only a stone that takes another's
    // place needs the windows' values, summed before their codes move.
    const ScoreLanes& cell_scores = board_view.cell_scores[x * BOARD_CAPACITY + y];
    if (old_class == 0) board_view.window_total += stone_total(cell_scores, value);
    if (old_class != 0 && new_class != 0) {
        for (int32_t i = 0; i < windows.count; ++i)
            board_view.window_total += window_value_change(board_view.window_codes[windows.id[i]],
                                                           change * windows.power[i]);
    }
    for (int32_t i = 0; i < windows.count; ++i) {
        int16_t& code = board_view.window_codes[windows.id[i]];
        const int32_t before = code;
        const int32_t after = before + change * windows.power[i];
        code = static_cast<int16_t>(after);
        if (WINDOW_GIVES_NOTHING[before] && WINDOW_GIVES_NOTHING[after]) continue;
        // A pointer that steps along the window: one addition per cell, no index arithmetic.
        const ScoreLanes* gain_after = WINDOW_CELL_GAIN[after];
        const ScoreLanes* gain_before = WINDOW_CELL_GAIN[before];
        const int32_t step = windows.step[i];
        ScoreLanes* cell = board_view.cell_scores + windows.start[i];
        for (int32_t t = 0; t < WINDOW_LENGTH; ++t, cell += step)
            *cell += gain_after[t] - gain_before[t];
    }
    if (new_class == 0) board_view.window_total -= stone_total(cell_scores, old_value);
}

} // namespace

void board_view_reset(int32_t width, int32_t height) {
    board_view = BoardView{};
    board_view.width = width;
    board_view.height = height;
    board_view.journal_seen = journal_start_over();
    const CellWindows* windows = windows_through_cells(width, height);
    for (int32_t cell = 0; cell < BOARD_CELLS; ++cell)
        for (int32_t i = 0; i < windows[cell].count; ++i)
            board_view.cell_scores[cell] += WINDOW_CELL_GAIN[0][windows[cell].place[i]];
}

void board_view_sync() {
    // Another size has other windows: count again from an empty board.
    if (board_view.width != game.board_width || board_view.height != game.board_height)
        board_view_reset(game.board_width, game.board_height);
    const CellWindows* windows = windows_through_cells(board_view.width, board_view.height);
    for_each_written_cell(board_view.journal_seen, [windows](int32_t x, int32_t y) {
        if (x < board_view.width && y < board_view.height &&
            game.board[x][y] != board_view.saved_board[x][y])
            update_view_cell(windows[x * BOARD_CAPACITY + y], x, y, game.board[x][y]);
    });
#ifdef OMBRIX_CROSS_CHECKS
    for (int32_t x = 0; x < board_view.width; ++x)
        for (int32_t y = 0; y < board_view.height; ++y)
            assert(board_view.saved_board[x][y] == game.board[x][y]);
#endif
}

int64_t view_total_with_stone(int32_t x, int32_t y, int32_t value) {
    return board_view.window_total +
           stone_total(board_view.cell_scores[x * BOARD_CAPACITY + y], value);
}
