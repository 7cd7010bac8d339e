// Scoring of five-cell windows and of the windows through one cell.
#pragma once

#include <cstdint>

#include "protocol/game_state.h"

constexpr int32_t WINDOW_LENGTH = 5;

// Weight of n stones of one side in a window (n = 0 .. 5): n squared, a five far above.
extern const int32_t COUNT_WEIGHTS[WINDOW_LENGTH + 1];
// The same for the opponent's stones when blocking is valued higher: (n + 1) squared.
extern const int32_t DEFENCE_COUNT_WEIGHTS[WINDOW_LENGTH + 1];
// Weight of a cell by its place t = 0 .. 4 in its window: the middle counts most.
extern const int32_t POSITION_WEIGHTS[WINDOW_LENGTH];

// Value for `side` of the window from (start_x, start_y) along direction 0..3 on `grid`,
// opponent windows weighted by `opponent_weights`. The caller makes sure it fits the board.
int32_t window_value(const Board& grid, int32_t start_x, int32_t start_y, int32_t direction,
                     int32_t side, const int32_t* opponent_weights);

// What the stone of `side` on (x, y) adds to the windows through that cell.
int32_t score_cell(int32_t x, int32_t y, int32_t side);
// The same with opponent windows weighted by DEFENCE_COUNT_WEIGHTS.
int32_t score_cell_defence(int32_t x, int32_t y, int32_t side);
