// Incremental static evaluation of the whole board.
#include "eval/evaluation.h"

#include <cassert>

#include "eval/board_view.h"
#include "eval/score.h"

#ifdef OMBRIX_CROSS_CHECKS
#include "eval/evaluation_reference.h"
#endif
#include "protocol/board_journal.h"

int32_t evaluate_position(int32_t side) {
    // The rankings' view keeps the sum of every window's value as it follows the board; the
    // evaluation is that sum, brought up to the live board.
    board_view_sync();
#ifdef OMBRIX_CROSS_CHECKS
    assert(board_view.window_total == full_window_sum());
#endif
    return eval_result(board_view.window_total, side);
}

int32_t evaluate_after_move(int32_t player, int32_t x, int32_t y) {
    // At most leaves the view is in step already: the leaf's parent ranked its moves on it.
    if (board_view.journal_seen != board_journal_count || board_view.width != game.board_width ||
        board_view.height != game.board_height)
        board_view_sync();
    const int32_t value = eval_result(view_total_with_stone(x, y, player), other_side(player));
#ifdef OMBRIX_CROSS_CHECKS
    set_cell(x, y, player);
    assert(value == evaluate_position(other_side(player)));
    set_cell(x, y, CELL_EMPTY);
#endif
    return value;
}

// A five on the board is worth 19 000 000 in its window alone, while no position without a five
// comes near SCORE_DECISIVE (1152 windows of at most 288), so the total separates won positions.
int32_t eval_result(int64_t total, int32_t side) {
    const int32_t sign = side == CELL_OWN ? 1 : -1;
    if (total > SCORE_DECISIVE) return sign * SCORE_FIVE;
    if (total < -SCORE_DECISIVE) return -sign * SCORE_FIVE;
    return sign * static_cast<int32_t>(total);
}
