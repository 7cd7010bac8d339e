// The straightforward evaluation, whole-board comparison: the oracle of the fast one.
#pragma once

#include <cstdint>

#include "protocol/game_state.h"

// The reference evaluation's saved board and total; same contract as evaluate_position.
extern Board reference_saved_board;
extern int64_t reference_total;
int32_t evaluate_position_reference(int32_t side);

// Sum of every window's value for CELL_OWN on the current board, counted from scratch.
int64_t full_window_sum();
