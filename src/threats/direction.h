// The eight line directions and the steps that move a coordinate along them.
#pragma once

#include <cstdint>

// d:      0         1        2         3        4         5        6         7
// step: (-1,-1)  (0,-1)  (+1,-1)   (+1,0)  (+1,+1)   (0,+1)  (-1,+1)   (-1,0)
// Direction d + 4 reverses d, so 0 to 3 reach every line once.
constexpr int32_t DIRECTION_COUNT = 8;
constexpr int32_t LINE_DIRECTIONS = 4;
constexpr int32_t DIRECTION_DX[DIRECTION_COUNT] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int32_t DIRECTION_DY[DIRECTION_COUNT] = {-1, -1, -1, 0, 1, 1, 1, 0};

// Direction (+1, 0): the table builders lay a window out along a row of a scratch grid.
constexpr int32_t DIRECTION_ALONG_X = 3;

// Moves x `distance` cells along `direction`; other direction values leave it as it is.
inline int32_t step_x(int32_t v, int32_t direction, int32_t distance) {
    if (direction < 0 || direction >= DIRECTION_COUNT) return v;
    return v + DIRECTION_DX[direction] * distance;
}

// Moves y `distance` cells along `direction`; other direction values leave it as it is.
inline int32_t step_y(int32_t v, int32_t direction, int32_t distance) {
    if (direction < 0 || direction >= DIRECTION_COUNT) return v;
    return v + DIRECTION_DY[direction] * distance;
}
