// Incremental static evaluation of the whole board.
#pragma once

#include <cstdint>

#include "protocol/game_state.h"

// Value of the board for `side` to move: the rankings' view's sum of every window's value,
// brought up to the live board.
int32_t evaluate_position(int32_t side);

// The value, for the other side to move, of the board with `player`'s stone on the empty cell
// (x, y): a leaf of the search, read off the rankings' view without writing the board. Same
// value as evaluate_position would give with the stone put.
int32_t evaluate_after_move(int32_t player, int32_t x, int32_t y);

// The result for `side` to move of a total counted for CELL_OWN: totals beyond
// +-SCORE_DECISIVE hold a five and become +-SCORE_FIVE.
int32_t eval_result(int64_t total, int32_t side);
