// The board's lines as packed codes: two bits a cell, as one side sees it, so that the code of
// any window on a line is one shift and one mask away.
#pragma once

#include <cstdint>

#include "protocol/game_state.h"
#include "threats/threat_tables.h"

// Lines per direction: anti-diagonals and diagonals number 39 on a 20 x 20 board.
constexpr int32_t LINES_PER_DIRECTION = 2 * BOARD_CAPACITY - 1;

// Position p of a cell on its line grows by one per step along the direction; the bits of a
// cell lie at 2 * (p + LINE_BIAS[d]). The bias leaves room for the 6 cells before a cell and
// the 12 after it that the windows of the finder reach, all within 128 bits.
constexpr int32_t LINE_BIAS[4] = {25, 25, 6, 6};

using LineCode = unsigned __int128;

// The lines of one side, direction by direction.
using SideLines = LineCode[4][LINES_PER_DIRECTION];

inline int32_t line_of(int32_t d, int32_t x, int32_t y) {
    switch (d) {
    case 0:
        return x - y + BOARD_CAPACITY - 1;
    case 1:
        return x;
    case 2:
        return x + y;
    default:
        return y;
    }
}

// Position of the cell on its line: steps along d add one.
inline int32_t place_on_line(int32_t d, int32_t x, int32_t y) {
    switch (d) {
    case 0:
        return -x;
    case 1:
        return -y;
    default:
        return x;
    }
}

// Lines of an empty board of the given size: empty cells on the board, blockers around.
void empty_lines(SideLines& lines, int32_t width, int32_t height);

// Sets the class of cell (x, y) on its four lines.
inline void set_line_cell(SideLines& lines, int32_t x, int32_t y, uint32_t line_class) {
    for (int32_t d = 0; d < 4; ++d) {
        const int32_t shift = 2 * (place_on_line(d, x, y) + LINE_BIAS[d]);
        LineCode& line = lines[d][line_of(d, x, y)];
        line = (line & ~(LineCode{3} << shift)) | (LineCode{line_class} << shift);
    }
}
