// The straightforward incremental evaluation: whole-board comparison, windows read cell by
// cell. The oracle of the tests and the baseline of the reference benchmark.
#include "eval/evaluation_reference.h"
#include "eval/evaluation.h"

#include <cassert>
#include <cstring>

#include "eval/window.h"
#include "protocol/board_journal.h"
#include "threats/direction.h"

Board reference_saved_board{};
int64_t reference_total = 0;

namespace {

// Worker thread only: the board size the saved board and the total were counted for.
int32_t reference_saved_width = 0;
int32_t reference_saved_height = 0;

// Worker thread, per call: bit d is set at a window's start cell once that window has been
// recounted.
uint8_t window_done[BOARD_CAPACITY][BOARD_CAPACITY];

// Windows that fit one size need not fit another, and saved cells may lie outside the new
// size: start again from an empty board, so the total stays exact for the current size.
void eval_reset_for_size() {
    for (BoardColumn& column : reference_saved_board) column.fill(CELL_EMPTY);
    reference_total = 0;
    reference_saved_width = game.board_width;
    reference_saved_height = game.board_height;
}

// Recounts the not yet recounted windows through the changed cell (x, y). The saved board
// still holds the old values of every later changed cell in such a window, so one difference
// covers all the window's changes; earlier changed cells are not in it, or it would be done.
void recount_windows_through(int32_t x, int32_t y) {
    constexpr int32_t end = WINDOW_LENGTH - 1;
    for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
        const int32_t dx = DIRECTION_DX[d];
        const int32_t dy = DIRECTION_DY[d];
        const uint8_t bit = static_cast<uint8_t>(1u << d);
        for (int32_t place = 0; place < WINDOW_LENGTH; ++place) {
            const int32_t sx = x - place * dx;
            const int32_t sy = y - place * dy;
            if (!on_board(sx, sy)) continue;
            if (window_done[sx][sy] & bit) continue;
            window_done[sx][sy] |= bit;
            if (!on_board(sx + end * dx, sy + end * dy)) continue;
            reference_total +=
                window_value(game.board, sx, sy, d, CELL_OWN, COUNT_WEIGHTS) -
                window_value(reference_saved_board, sx, sy, d, CELL_OWN, COUNT_WEIGHTS);
        }
    }
}

} // namespace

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

int32_t evaluate_position_reference(int32_t side) {
    if (game.board_width != reference_saved_width || game.board_height != reference_saved_height) {
        eval_reset_for_size();
    }
    std::memset(window_done, 0, sizeof window_done);
    for (int32_t x = 0; x < game.board_width; ++x) {
        for (int32_t y = 0; y < game.board_height; ++y) {
            if (game.board[x][y] == reference_saved_board[x][y]) continue;
            recount_windows_through(x, y);
            reference_saved_board[x][y] = game.board[x][y];
        }
    }
#ifdef OMBRIX_CROSS_CHECKS
    assert(reference_total == full_window_sum());
#endif
    return eval_result(reference_total, side);
}

int32_t evaluate_after_move_reference(int32_t player, int32_t x, int32_t y) {
    set_cell(x, y, player);
    const int32_t value = evaluate_position_reference(other_side(player));
    set_cell(x, y, CELL_EMPTY);
    return value;
}
