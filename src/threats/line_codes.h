// The board's lines as packed codes: two bits a cell, as one side sees it, so that the code of
// any stretch of a line is one load and one shift away.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "protocol/game_state.h"
#include "threats/threat_tables.h"

// Lines per direction: anti-diagonals and diagonals number 39 on a 20 x 20 board.
constexpr int32_t LINES_PER_DIRECTION = 2 * BOARD_CAPACITY - 1;

// Position p of a cell on its line grows by one per step along the direction; the bits of a
// cell lie at 2 * (p + LINE_BIAS[d]). The bias leaves room for the 6 cells before a cell and
// the 12 after it that the windows of the finder reach, all within 128 bits.
constexpr int32_t LINE_BIAS[4] = {25, 25, 6, 6};

// One line: 64 cells of two bits as 16 bytes in little-endian order (the bits of position b
// are bits b % 8 of byte b / 8), so that any 57 bits of it are one unaligned 64-bit load.
struct LineCode {
    uint8_t bytes[16];
};
static_assert(std::endian::native == std::endian::little, "line codes are read little-endian");

// The lines of one side, direction by direction.
using SideLines = LineCode[4][LINES_PER_DIRECTION];

// Where a cell lies in one direction: its line and the first of its two bits there.
struct LinePlace {
    uint8_t line;
    uint8_t bit;
};

// LINE_PLACES[d][x * 20 + y], computed at compile time from the line numbering (x - y,
// x, x + y, y) and the position along the line (-x, -y, x, x).
constexpr auto LINE_PLACES = [] {
    struct Table {
        LinePlace place[4][BOARD_CELLS];
    } table{};
    for (int32_t x = 0; x < BOARD_CAPACITY; ++x) {
        for (int32_t y = 0; y < BOARD_CAPACITY; ++y) {
            const int32_t line[4] = {x - y + BOARD_CAPACITY - 1, x, x + y, y};
            const int32_t position[4] = {-x, -y, x, x};
            for (int32_t d = 0; d < 4; ++d) {
                table.place[d][x * BOARD_CAPACITY + y] = {
                    static_cast<uint8_t>(line[d]),
                    static_cast<uint8_t>(2 * (position[d] + LINE_BIAS[d]))};
            }
        }
    }
    return table;
}();

// Lines of an empty board of the given size: empty cells on the board, blockers around.
void empty_lines(SideLines& lines, int32_t width, int32_t height);

// Sets the class of cell number `cell` (x * 20 + y) on its four lines.
inline void set_line_cell(SideLines& lines, int32_t cell, uint32_t line_class) {
    for (int32_t d = 0; d < 4; ++d) {
        const LinePlace place = LINE_PLACES.place[d][cell];
        uint8_t& byte = lines[d][place.line].bytes[place.bit / 8];
        const int32_t shift = place.bit % 8;
        byte = static_cast<uint8_t>((byte & ~(3u << shift)) | (line_class << shift));
    }
}

// The bits of `line` from bit `bit` on; the low 57 of them are the line's (bit <= 64).
inline uint64_t line_bits(const LineCode& line, int32_t bit) {
    uint64_t word;
    std::memcpy(&word, line.bytes + bit / 8, sizeof word);
    return word >> (bit % 8);
}
