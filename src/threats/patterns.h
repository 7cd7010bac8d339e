// Threat pattern table and the matcher of one pattern on one window.
#pragma once

#include <cstdint>

#include "protocol/game_state.h"

constexpr int32_t THREAT_THREE = 0;
constexpr int32_t THREAT_FOUR = 1;
constexpr int32_t THREAT_KINDS = 2;
constexpr int32_t PATTERNS_PER_KIND = 5;
constexpr int32_t PATTERN_LENGTH[THREAT_KINDS] = {7, 5};
constexpr int32_t LONGEST_PATTERN = PATTERN_LENGTH[THREAT_THREE];
static_assert(PATTERN_LENGTH[THREAT_FOUR] <= LONGEST_PATTERN);

// Window starts around a cell lie in [1 - L, size + L - 2] in each coordinate; offset by
// L - 1 they index a grid of this side.
constexpr int32_t MARK_GRID = BOARD_CAPACITY + 2 * (LONGEST_PATTERN - 1);
constexpr int32_t MAX_DEFENCE_CELLS = 5;

extern const char* const THREAT_PATTERNS[THREAT_KINDS][PATTERNS_PER_KIND];

// A successful match: make cell (-1, -1 when every 'x' was a stone), gain cell, and the
// defence cells in pattern order.
struct PatternMatch {
    int32_t make_x, make_y;
    int32_t gain_x, gain_y;
    int32_t defence_x[MAX_DEFENCE_CELLS];
    int32_t defence_y[MAX_DEFENCE_CELLS];
    int32_t defence_count;
};

// Matches pattern `index` of `kind` from (start_x, start_y) along `direction` on `grid` of
// `size` for `side`.
bool match_pattern(const Board& grid, GridSize size, int32_t kind, int32_t index, int32_t start_x,
                   int32_t start_y, int32_t direction, int32_t side, int32_t lookahead,
                   PatternMatch& match);
