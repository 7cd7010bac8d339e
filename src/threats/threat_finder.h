// Incremental finder of the threats of one side, with one cache slot per argument set.
#pragma once

#include <cstdint>
#include <vector>

#include "threats/patterns.h"

// The usual size of a threat list; lists grow past it rather than drop a match.
constexpr int32_t THREAT_LIST_CAPACITY = 50;

struct ThreatRecord {
    int32_t make_x, make_y;
    int32_t gain_x, gain_y;
    int32_t defence_x[MAX_DEFENCE_CELLS];
    int32_t defence_y[MAX_DEFENCE_CELLS];
    int32_t defence_count;
    int32_t kind;
    int32_t threat_id;
    // The matched window: its direction (0 .. 3) and first cell.
    int8_t window_direction = 0;
    int8_t window_x = 0, window_y = 0;
};

using ThreatList = std::vector<ThreatRecord>;

// Identity of a match: pattern, lookahead, kind, direction and window start.
inline int32_t threat_id(int32_t index, int32_t lookahead, int32_t kind, int32_t direction,
                         int32_t start_x, int32_t start_y) {
    return 10000000 * index + 1000000 * lookahead + 100000 * kind + 10000 * direction +
           100 * start_x + start_y;
}

// The finder keeps one cache slot per argument set: THREAT_SLOTS of them, numbered by
// threat_slot and read back by threat_slot_args.
constexpr int32_t THREAT_SLOTS = 8;
struct ThreatSlotArgs {
    int32_t side, kind, lookahead;
};
constexpr int32_t threat_slot(int32_t side, int32_t kind, int32_t lookahead) {
    return (side - 1) + 2 * kind + 4 * lookahead;
}
constexpr ThreatSlotArgs threat_slot_args(int32_t slot) {
    return {slot % 2 + 1, slot / 2 % 2, slot / 4};
}

// Replaces out_list with every threat of `kind` that `side` has on the board; records that
// survive from this slot's last call come first, then the new ones in scan order.
void find_threats(ThreatList& out_list, int32_t side, int32_t kind, int32_t lookahead);

// Makes the scan count stones with the population count instruction when the processor has it
// and the build does not assume it (a plain x86-64 build); the tables' initialisation calls it
// once, before any search.
void force_popcnt_where_supported();

// Puts every slot and the finder's view of the board back in their start state: the next call
// of each slot counts from an empty board, as in a fresh process. (With the cross-checks on, the
// reference finder's slots too, so that both keep following the same calls.)
void reset_threat_finder();

// Copies the finder's whole state aside and puts it back (one copy at a time): the lists it
// returns keep the order of their history, so a caller that borrows the engine (the analysis)
// must leave that history as it found it. (With the cross-checks on, the reference finder's too.)
void save_threat_finder();
void restore_threat_finder();
