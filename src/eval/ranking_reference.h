// The straightforward rankings, cells scored window by window: the oracles of the fast ones.
#pragma once

#include <cstdint>

// Same contracts as the fast forms, with state of their own.
int32_t rank_board_cells_reference(int32_t* out_x, int32_t* out_y, int32_t side, int32_t margin);
int32_t rank_complementary_cells_reference(int32_t* out_x, int32_t* out_y, int32_t side,
                                           const int32_t* excluded_x, const int32_t* excluded_y,
                                           int32_t excluded_count, int32_t margin);
int32_t rank_listed_cells_reference(int32_t* out_x, int32_t* out_y, int32_t side,
                                    const int32_t* in_x, const int32_t* in_y, int32_t in_count);
