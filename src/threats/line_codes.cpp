// Packed line codes of an empty board.
#include "threats/line_codes.h"

void empty_lines(SideLines& lines, int32_t width, int32_t height) {
    // Every position a blocker (class 2 in every two bits), then the board's cells empty.
    LineCode all_blocked = 0;
    for (int32_t i = 0; i < 64; ++i) all_blocked = (all_blocked << 2) | LINE_BLOCK;
    for (auto& direction : lines)
        for (LineCode& line : direction) line = all_blocked;
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) set_line_cell(lines, x, y, LINE_EMPTY);
}
