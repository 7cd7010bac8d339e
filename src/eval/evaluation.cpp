// Incremental static evaluation of the whole board.
#include "eval/evaluation.h"

#include <cassert>

#include "eval/board_view.h"
#include "eval/score.h"
#include "eval/window_codes.h"

#ifdef OMBRIX_CROSS_CHECKS
#include "eval/evaluation_reference.h"
#endif
#include "protocol/board_journal.h"
#include "threats/direction.h"

Board eval_saved_board{};
int64_t eval_total = 0;

namespace {

// A five on the board is worth 19 000 000 in its window alone, while no position without a
// five comes near SCORE_DECISIVE (1152 windows of at most 288), so it separates won positions.

// Worker thread only: the sum of every window's value on the saved board, the board size the
// saved board and that sum were counted for, and how far the board's write journal has been
// read.
int64_t counted_total = 0;
int32_t eval_saved_width = 0;
int32_t eval_saved_height = 0;
uint64_t eval_journal_seen = 0;

// The code of every window of the saved board (windows off the board stay 0, unused).
int16_t eval_window_codes[WINDOW_IDS];

// Moves the saved board's cell (x, y) to `value`, updating the total by what each window
// through the cell gains or loses.
void update_cell(const CellWindows& windows, int32_t x, int32_t y, int32_t value) {
    const int32_t change = CELL_CLASS[value] - CELL_CLASS[eval_saved_board[x][y]];
    eval_saved_board[x][y] = value;
    if (change == 0) return; // empty and winline count alike
    for (int32_t i = 0; i < windows.count; ++i) {
        int16_t& code = eval_window_codes[windows.id[i]];
        const int32_t delta = change * windows.power[i];
        counted_total += window_value_change(code, delta);
        code = static_cast<int16_t>(code + delta);
    }
}

} // namespace

void reset_evaluation() {
    eval_saved_width = game.board_width; // an empty board of this size, every cell to be read
    eval_saved_height = game.board_height;
    for (BoardColumn& column : eval_saved_board) column.fill(CELL_EMPTY);
    eval_total = counted_total = 0;
    for (int16_t& code : eval_window_codes) code = 0;
    // Every cell that is not empty now differs from the saved board.
    eval_journal_seen = journal_start_over();
}

int32_t evaluate_position(int32_t side) {
    // Most leaves of the search: the rankings' view already holds the sum but for one stone.
    if (window_total_from_view(eval_total)) {
#ifdef OMBRIX_CROSS_CHECKS
        assert(eval_total == full_window_sum());
#endif
        return eval_result(eval_total, side);
    }
    if (game.board_width != eval_saved_width || game.board_height != eval_saved_height) {
        // Windows that fit one size need not fit another: start again from an empty board,
        // so the total stays exact for the current size.
        reset_evaluation();
    }
    // Only journalled cells can differ from the saved board; of those, only cells on the
    // board count.
    const CellWindows* windows = windows_through_cells(eval_saved_width, eval_saved_height);
    for_each_written_cell(eval_journal_seen, [windows](int32_t x, int32_t y) {
        if (x < game.board_width && y < game.board_height &&
            game.board[x][y] != eval_saved_board[x][y])
            update_cell(windows[x * BOARD_CAPACITY + y], x, y, game.board[x][y]);
    });
    eval_total = counted_total;
#ifdef OMBRIX_CROSS_CHECKS
    assert(eval_total == full_window_sum());
#endif
    return eval_result(eval_total, side);
}

int32_t evaluate_after_move(int32_t player, int32_t x, int32_t y) {
    const int32_t side = other_side(player);
    if (board_view.journal_seen == board_journal_count && board_view.width == game.board_width &&
        board_view.height == game.board_height && board_view.saved_board[x][y] == CELL_EMPTY) {
        const int32_t value = eval_result(view_total_with_stone(x, y, player), side);
#ifdef OMBRIX_CROSS_CHECKS
        set_cell(x, y, player);
        assert(value == evaluate_position(side));
        set_cell(x, y, CELL_EMPTY);
#endif
        return value;
    }
    set_cell(x, y, player);
    const int32_t value = evaluate_position(side);
    set_cell(x, y, CELL_EMPTY);
    return value;
}

int32_t eval_result(int64_t total, int32_t side) {
    const int32_t sign = side == CELL_OWN ? 1 : -1;
    if (total > SCORE_DECISIVE) return sign * SCORE_FIVE;
    if (total < -SCORE_DECISIVE) return -sign * SCORE_FIVE;
    return sign * static_cast<int32_t>(total);
}
