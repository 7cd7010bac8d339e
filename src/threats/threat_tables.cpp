// Threat lookup tables, generated from the character matcher.
#include "threats/threat_tables.h"

#include <algorithm>
#include <vector>

#include "threats/direction.h"
#include "threats/threat_finder.h"

const uint32_t* THREAT_TABLE[THREAT_KINDS][2];
const uint8_t* THREAT_PAIR_MATCHES[THREAT_KINDS][2];
PatternShape PATTERN_SHAPES[THREAT_KINDS][PATTERNS_PER_KIND];
int32_t MIN_OWN_STONES[THREAT_KINDS][2];

namespace {

std::vector<uint32_t> table_storage[THREAT_KINDS][2];
std::vector<uint8_t> pair_storage[THREAT_KINDS][2];

// Cell values that stand for each class when the side is CELL_OWN.
constexpr int32_t CLASS_VALUE[4] = {CELL_EMPTY, CELL_OWN, CELL_OPPONENT, CELL_WINLINE};

} // namespace

void init_threat_tables() {
    // Every window is laid along the first row of a full-size scratch grid, so that no cell of
    // it is off the board: off-board cells come into the codes as LINE_BLOCK instead.
    constexpr GridSize scratch_size{BOARD_CAPACITY, BOARD_CAPACITY};
    Board grid{};
    for (int32_t kind = 0; kind < THREAT_KINDS; ++kind) {
        const int32_t length = PATTERN_LENGTH[kind];
        const uint32_t codes = 1u << (2 * length);
        for (int32_t lookahead = 0; lookahead < 2; ++lookahead) {
            std::vector<uint32_t>& table = table_storage[kind][lookahead];
            table.assign(codes, 0);
            int32_t fewest = PATTERN_LENGTH[kind];
            for (uint32_t code = 0; code < codes; ++code) {
                for (int32_t t = 0; t < length; ++t) grid[t][0] = CLASS_VALUE[(code >> 2 * t) & 3];
                uint32_t entry = 0;
                for (int32_t i = 0; i < PATTERNS_PER_KIND; ++i) {
                    PatternMatch m;
                    uint32_t make = NO_MAKE;
                    if (match_pattern(grid, scratch_size, kind, i, 0, 0, DIRECTION_ALONG_X,
                                      CELL_OWN, lookahead, m)) {
                        entry |= 1u << i;
                        if (m.make_x >= 0) make = static_cast<uint32_t>(m.make_x);
                    }
                    entry |= make << (8 + 4 * i);
                }
                table[code] = entry;
                if (entry_mask(entry) != 0) fewest = std::min(fewest, own_stones(code));
            }
            THREAT_TABLE[kind][lookahead] = table.data();
            std::vector<uint8_t>& pairs = pair_storage[kind][lookahead];
            pairs.assign(size_t{codes} * 4, 0);
            for (uint32_t code = 0; code < codes * 4; ++code)
                pairs[code] = static_cast<uint8_t>((entry_mask(table[code & (codes - 1)]) != 0) |
                                                   (entry_mask(table[code >> 2]) != 0) << 1);
            THREAT_PAIR_MATCHES[kind][lookahead] = pairs.data();
            MIN_OWN_STONES[kind][lookahead] = fewest;
        }
        // Gain and defence cells sit at fixed places of each pattern.
        for (int32_t i = 0; i < PATTERNS_PER_KIND; ++i) {
            PatternShape& shape = PATTERN_SHAPES[kind][i];
            shape = PatternShape{-1, {}, 0};
            const char* pattern = THREAT_PATTERNS[kind][i];
            for (int32_t t = 0; t < length; ++t) {
                if (pattern[t] != 'c' && pattern[t] != 'g') continue;
                shape.defence[shape.defence_count++] = t;
                if (pattern[t] == 'g') shape.gain = t;
            }
        }
    }
    // The scan's stone count: chosen once, here, for the whole process.
    force_popcnt_where_supported();
}
