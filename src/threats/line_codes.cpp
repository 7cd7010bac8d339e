// Packed line codes of an empty board.
#include "threats/line_codes.h"

void empty_lines(SideLines& lines, int32_t width, int32_t height) {
    // Every position a blocker (class 2 in every two bits), then the board's cells empty.
    std::memset(lines.bytes, 0xAA, sizeof lines.bytes);
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
            set_line_cell(lines, x * BOARD_CAPACITY + y, LINE_EMPTY);
}
