// What the brain keeps between moves, put aside while the analysis borrows the engine and put
// back after, so that a brain that analysed plays on as if it had not.
#pragma once

#include <cstdint>

#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "protocol/output.h"

struct SavedBrain {
    Board board;
    uint16_t journal[BOARD_JOURNAL_SIZE];
    uint64_t journal_count, hash;
    int32_t board_width, board_height, stone_count, last_opponent_x, last_opponent_y;
    int32_t timeout_turn, time_left, stop_requested;
    int32_t max_depth;
    OutputSink sink;
    uint32_t node_count, start_tick, tick;
};

// Saves the brain's state, and silences the output. The engine's caches and memo are copied
// aside too (one copy at a time): the threat finder's lists keep the order of their history,
// which decides between equal moves, so the caches are put back as they were, not rebuilt.
void save_brain(SavedBrain& saved);

// Puts everything back as it was: board, write journal, hash, caches, memo, settings, sink.
void restore_brain(const SavedBrain& saved);
