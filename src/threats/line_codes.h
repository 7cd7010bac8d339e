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

// The lines of one side: per direction d and line l, 16 bytes at (d * 39 + l) * 16 holding 64
// cells of two bits in little-endian order (the bits of position b are bits b % 8 of byte
// b / 8), so that any 57 bits of a line are one unaligned 64-bit load.
constexpr int32_t LINE_BYTES = 16;

// LINE_BIAS and LINE_BYTES, checked: along directions 0 and 1 positions run from -19 to 0,
// along 2 and 3 from 0 to 19; the stretch from L - 1 cells before a cell to 2L - 2 after it stays
// within the line's 64 cells, and its 64-bit load within the line's bytes.
constexpr bool line_stretches_fit() {
    constexpr int32_t LINE_CELLS = 64;
    constexpr int32_t LOAD_BYTES = 8;
    for (int32_t d = 0; d < 4; ++d) {
        const int32_t lowest = (d < 2 ? 1 - BOARD_CAPACITY : 0) + LINE_BIAS[d];
        const int32_t highest = (d < 2 ? 0 : BOARD_CAPACITY - 1) + LINE_BIAS[d];
        const int32_t last_first_bit = 2 * (highest - (LONGEST_PATTERN - 1));
        if (lowest - (LONGEST_PATTERN - 1) < 0) return false;
        if (highest + 2 * (LONGEST_PATTERN - 1) >= LINE_CELLS) return false;
        if (last_first_bit / 8 + LOAD_BYTES > LINE_BYTES) return false;
    }
    return true;
}
static_assert(line_stretches_fit());

struct SideLines {
    uint8_t bytes[4 * LINES_PER_DIRECTION * LINE_BYTES];
};
static_assert(std::endian::native == std::endian::little, "line codes are read little-endian");

// Where a cell's two bits lie in one direction: the byte, the mask that keeps the byte's other
// bits, and the byte's bits for each class.
struct CellBits {
    uint16_t byte;
    uint8_t keep;
    uint8_t set[4];
};

// Where the stretch of line that the finder reads around a cell starts, for each window
// length: the windows from 1 - L to L - 1 steps, 3L - 2 cells from the L - 1th cell before.
struct SpanStart {
    uint16_t byte;
    uint8_t shift;
};

// The cell tables, computed at compile time from the line numbering (x - y, x, x + y, y) and
// the position along the line (-x, -y, x, x).
struct LineTables {
    CellBits cell_bits[4][BOARD_CELLS];
    SpanStart span_starts[THREAT_KINDS][4][BOARD_CELLS];
};
constexpr LineTables LINE_TABLES = [] {
    LineTables tables{};
    for (int32_t x = 0; x < BOARD_CAPACITY; ++x) {
        for (int32_t y = 0; y < BOARD_CAPACITY; ++y) {
            const int32_t line[4] = {x - y + BOARD_CAPACITY - 1, x, x + y, y};
            const int32_t position[4] = {-x, -y, x, x};
            const int32_t cell = x * BOARD_CAPACITY + y;
            for (int32_t d = 0; d < 4; ++d) {
                const int32_t line_start = (d * LINES_PER_DIRECTION + line[d]) * LINE_BYTES;
                const int32_t bit = 2 * (position[d] + LINE_BIAS[d]);
                CellBits& bits = tables.cell_bits[d][cell];
                bits.byte = static_cast<uint16_t>(line_start + bit / 8);
                bits.keep = static_cast<uint8_t>(~(3u << (bit % 8)));
                for (uint32_t c = 0; c < 4; ++c) bits.set[c] = static_cast<uint8_t>(c << (bit % 8));
                for (int32_t kind = 0; kind < THREAT_KINDS; ++kind) {
                    const int32_t first = bit - 2 * (PATTERN_LENGTH[kind] - 1);
                    tables.span_starts[kind][d][cell] = {
                        static_cast<uint16_t>(line_start + first / 8),
                        static_cast<uint8_t>(first % 8)};
                }
            }
        }
    }
    return tables;
}();

// Lines of an empty board of the given size: empty cells on the board, blockers around.
void empty_lines(SideLines& lines, int32_t width, int32_t height);

// Sets the class of cell number `cell` (x * 20 + y) on its four lines.
inline void set_line_cell(SideLines& lines, int32_t cell, uint32_t line_class) {
    for (int32_t d = 0; d < 4; ++d) {
        const CellBits& bits = LINE_TABLES.cell_bits[d][cell];
        uint8_t& byte = lines.bytes[bits.byte];
        byte = static_cast<uint8_t>((byte & bits.keep) | bits.set[line_class]);
    }
}

// The stretch of line that starts at `start`: its low 57 bits are the line's.
inline uint64_t read_span(const SideLines& lines, SpanStart start) {
    uint64_t word;
    std::memcpy(&word, lines.bytes + start.byte, sizeof word);
    return word >> start.shift;
}
