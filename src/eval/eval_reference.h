// The straightforward evaluation and rankings, kept as the oracles of the fast ones.
#pragma once

#include <cstdint>

#include "protocol/game_state.h"

// Same contracts as the fast forms, with state of their own.
int32_t rank_board_cells_reference(int32_t* out_x, int32_t* out_y, int32_t side, int32_t margin);
int32_t rank_complementary_cells_reference(int32_t* out_x, int32_t* out_y, int32_t side,
                                           const int32_t* excluded_x, const int32_t* excluded_y,
                                           int32_t excluded_count, int32_t margin);
int32_t rank_listed_cells_reference(int32_t* out_x, int32_t* out_y, int32_t side,
                                    const int32_t* in_x, const int32_t* in_y, int32_t in_count);

// The reference evaluation's saved board and total.
extern Board reference_saved_board;
extern int64_t reference_total;
int32_t evaluate_position_reference(int32_t side);

// Sum of every window's value for CELL_OWN on the current board, counted from scratch.
int64_t full_window_sum();
