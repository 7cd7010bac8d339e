// Lookup tables that answer "which patterns match this window" from a code of its cells,
// generated at start-up by running the character matcher over every code.
#pragma once

#include <cstdint>

#include "threats/patterns.h"

// A cell as one side sees it, two bits in a window code.
constexpr uint32_t LINE_EMPTY = 0; // an empty cell on the board
constexpr uint32_t LINE_OWN = 1;   // a stone of the side
constexpr uint32_t LINE_BLOCK = 2; // a stone of the other side, or off the board
constexpr uint32_t LINE_DEAD = 3;  // a winline cell: fails every pattern character but '*'

// LINE_CLASS[side - 1][cell value].
constexpr uint32_t LINE_CLASS[2][4] = {{LINE_EMPTY, LINE_OWN, LINE_BLOCK, LINE_DEAD},
                                       {LINE_EMPTY, LINE_BLOCK, LINE_OWN, LINE_DEAD}};

// One table entry: bit i set when pattern i matches; make position of pattern i in bits
// 8 + 4i .. 11 + 4i (NO_MAKE when every 'x' is a stone).
constexpr uint32_t NO_MAKE = 15;
inline uint32_t entry_mask(uint32_t entry) {
    return entry & 31;
}
inline int32_t entry_make(uint32_t entry, int32_t index) {
    return static_cast<int32_t>((entry >> (8 + 4 * index)) & 15);
}

// THREAT_TABLE[kind][lookahead] has 4^PATTERN_LENGTH[kind] entries; cell t of the window
// is bits 2t, 2t + 1 of the code.
extern const uint32_t* THREAT_TABLE[THREAT_KINDS][2];
// Whether two neighbouring windows match, at once: THREAT_PAIR_MATCHES[kind][lookahead] has
// 4^(L + 1) entries, by the code of L + 1 cells; bit 0 is set when the window of its first L
// cells matches, bit 1 when the window of its last L cells does. The scan over the windows reads
// these, half as many entries as windows, and looks at the full entry only for the few windows
// that match.
extern const uint8_t* THREAT_PAIR_MATCHES[THREAT_KINDS][2];

// The fewest stones of the side that any window matching a pattern of THREAT_TABLE[kind]
// [lookahead] holds: a stretch of line with fewer cannot hold a match.
extern int32_t MIN_OWN_STONES[THREAT_KINDS][2];

// The side's stones among the cells of a code, one bit each.
inline uint64_t own_stone_bits(uint64_t code) {
    constexpr uint64_t LOW_BITS = 0x5555555555555555ull;
    return code & LOW_BITS & ~(code >> 1);
}

// Whether every processor the build targets counts bits in one instruction: WebAssembly, or a
// build for x86-64 with POPCNT. A plain x86-64 build may still choose the instruction at run
// time (see force_popcnt_where_supported).
#if defined(__wasm__) || defined(__POPCNT__)
constexpr bool BUILD_HAS_POPCNT = true;
#else
constexpr bool BUILD_HAS_POPCNT = false;
#endif

// Number of set bits in a word whose bits stand only at even places (as own_stone_bits
// gives). With `ForcePopcnt` (the caller runs where the processor has it), or where the build
// has it anyway, one population count instruction; otherwise counted without branches: summed
// in pairs, then per byte, then the bytes by a multiplication.
template <bool ForcePopcnt = false> inline int32_t count_even_bits(uint64_t bits) {
    if constexpr (ForcePopcnt || BUILD_HAS_POPCNT) return __builtin_popcountll(bits);
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int32_t>((bits * 0x0101010101010101ull) >> 56);
}

// Stones of the side among the cells of a code.
inline int32_t own_stones(uint64_t code) {
    return count_even_bits(own_stone_bits(code));
}

// Where each pattern's gain and defence cells lie in its window.
struct PatternShape {
    int32_t gain;
    int32_t defence[MAX_DEFENCE_CELLS];
    int32_t defence_count;
};
extern PatternShape PATTERN_SHAPES[THREAT_KINDS][PATTERNS_PER_KIND];

void init_threat_tables();
