// Incremental static evaluation of the whole board.
#pragma once

#include <cstdint>

#include "protocol/game_state.h"

// Worker thread only. The board as the evaluation last counted it itself (a call that reads
// the total off the rankings' view leaves it behind), and the sum of every window's value for
// CELL_OWN on the board of the last call (64 bits: many fives on one board overflow 32).
extern Board eval_saved_board;
extern int64_t eval_total;

// Brings the evaluation back to the state of a fresh process: an empty board of the current
// size, total 0, every cell still to be read.
void reset_evaluation();

// Value of the board for `side` to move; recounts only windows through changed cells, or
// none when the rankings' view gives the sum.
int32_t evaluate_position(int32_t side);

// The value, for the other side to move, of the board with `player`'s stone on the empty cell
// (x, y): a leaf of the search. Read off the rankings' view without writing the board when the
// view is in step with it (as after the leaf's parent ranked its moves), else by putting the
// stone, evaluating and taking it off again. Same value as evaluate_position would give.
int32_t evaluate_after_move(int32_t player, int32_t x, int32_t y);

// The result for `side` to move of a total counted for CELL_OWN: totals beyond
// +-SCORE_DECISIVE hold a five and become +-SCORE_FIVE.
int32_t eval_result(int64_t total, int32_t side);
