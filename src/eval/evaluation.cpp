// Incremental static evaluation of the whole board.
#include "eval/evaluation.h"

#include <cassert>

#include "eval/window_codes.h"
#include "threats/direction.h"

Board eval_saved_board{};
int64_t eval_total = 0;

namespace {

// A five on the board is worth 19 000 000 in its window alone, while no position without a
// five comes near 900 000 (1152 windows of at most 288), so the bound separates won positions.
constexpr int64_t EVAL_DECISIVE_BOUND = 900000;
constexpr int32_t EVAL_FIVE_SCORE = 1000000;

// Worker thread only: the board size the saved board and the total were counted for, and
// how far the board's write journal has been read.
int32_t eval_saved_width = 0;
int32_t eval_saved_height = 0;
uint64_t eval_journal_seen = 0;

// Moves the saved board's cell (x, y) to `value`, updating the total by what each window
// through the cell gains or loses. Cells are brought up one at a time, so each window's
// difference is taken between two boards that differ in this cell alone.
void update_cell(int32_t x, int32_t y, int32_t value) {
    const int32_t old_class = CELL_CLASS[eval_saved_board[x][y]];
    const int32_t new_class = CELL_CLASS[value];
    eval_saved_board[x][y] = value;
    if (old_class == new_class) return; // empty and winline count alike
    constexpr int32_t end = WINDOW_LENGTH - 1;
    for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
        const int32_t dx = DIRECTION_DX[d];
        const int32_t dy = DIRECTION_DY[d];
        for (int32_t place = 0; place < WINDOW_LENGTH; ++place) {
            const int32_t sx = x - place * dx;
            const int32_t sy = y - place * dy;
            if (!on_board(sx, sy) || !on_board(sx + end * dx, sy + end * dy)) continue;
            const int32_t after = window_code(eval_saved_board, sx, sy, dx, dy);
            const int32_t before = after + (old_class - new_class) * WINDOW_POWERS[place];
            eval_total += WINDOW_VALUE_OWN[after] - WINDOW_VALUE_OWN[before];
        }
    }
}

#ifdef OMBRIX_CROSS_CHECKS
// Sum over every window of the current board, counted from scratch.
int64_t full_window_sum() {
    constexpr int32_t end = WINDOW_LENGTH - 1;
    int64_t sum = 0;
    for (int32_t x = 0; x < game.board_width; ++x) {
        for (int32_t y = 0; y < game.board_height; ++y) {
            for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
                if (!on_board(x + end * DIRECTION_DX[d], y + end * DIRECTION_DY[d])) continue;
                sum += window_value(game.board, x, y, d, CELL_OWN, COUNT_WEIGHTS);
            }
        }
    }
    return sum;
}
#endif

} // namespace

int32_t evaluate_position(int32_t side) {
    ChangedCells changed;
    if (game.board_width != eval_saved_width || game.board_height != eval_saved_height) {
        // Windows that fit one size need not fit another: start again from an empty board,
        // so the total stays exact for the current size.
        for (BoardColumn& column : eval_saved_board) column.fill(CELL_EMPTY);
        eval_total = 0;
        eval_saved_width = game.board_width;
        eval_saved_height = game.board_height;
        mark_all_cells(changed);
        eval_journal_seen = board_journal_count;
    } else {
        collect_board_changes(eval_journal_seen, changed);
    }
    // Only journalled cells can differ from the saved board; of those, only cells on the
    // board count.
    for_each_changed_cell(changed, [](int32_t x, int32_t y) {
        if (x < game.board_width && y < game.board_height &&
            game.board[x][y] != eval_saved_board[x][y])
            update_cell(x, y, game.board[x][y]);
    });
#ifdef OMBRIX_CROSS_CHECKS
    assert(eval_total == full_window_sum());
#endif
    return eval_result(eval_total, side);
}

int32_t eval_result(int64_t total, int32_t side) {
    const int32_t sign = side == CELL_OWN ? 1 : -1;
    if (total > EVAL_DECISIVE_BOUND) return sign * EVAL_FIVE_SCORE;
    if (total < -EVAL_DECISIVE_BOUND) return -sign * EVAL_FIVE_SCORE;
    return sign * static_cast<int32_t>(total);
}
