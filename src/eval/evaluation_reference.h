// The straightforward evaluation, whole-board comparison: the oracle of the fast one.
#pragma once

#include <cstdint>

#include "protocol/game_state.h"

// The reference evaluation's saved board and total; same contract as evaluate_position.
extern Board reference_saved_board;
extern int64_t reference_total;
int32_t evaluate_position_reference(int32_t side);
// The same after `player`'s stone on the empty cell (x, y), put and taken off again; same
// contract as evaluate_after_move.
int32_t evaluate_after_move_reference(int32_t player, int32_t x, int32_t y);

// Sum of every window's value for CELL_OWN on the current board, counted from scratch.
int64_t full_window_sum();
