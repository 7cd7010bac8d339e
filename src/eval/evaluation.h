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

// The result for `side` to move of a total counted for CELL_OWN: totals beyond
// +-SCORE_DECISIVE hold a five and become +-SCORE_FIVE.
int32_t eval_result(int64_t total, int32_t side);
