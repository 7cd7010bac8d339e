// What the brain keeps between moves, saved and restored around an analysis.
#include "analysis/saved_brain.h"

#include <cstring>

#include "eval/ranking.h"
#include "search/decide_move.h"
#include "search/memo.h"
#include "search/search_clock.h"
#include "threats/threat_finder.h"

namespace {
// Copies the engine's global state into a SavedBrain and writes it back later, so an analysis can
// use the same globals in between. Board, journal, clock and settings go into the struct, while
// the memo, the threat finder and the rankings keep their copies in their own modules, so the
// struct alone is not the whole state. Each save_brain needs its restore_brain before the next
// save.
void silent_sink(const char*, size_t) {}
} // namespace

void save_brain(SavedBrain& saved) {
    saved.board = game.board;
    std::memcpy(saved.journal, board_journal, sizeof board_journal);
    saved.journal_count = board_journal_count;
    saved.hash = board_hash;
    saved.board_width = game.board_width;
    saved.board_height = game.board_height;
    saved.stone_count = game.stone_count;
    saved.last_opponent_x = game.last_opponent_x;
    saved.last_opponent_y = game.last_opponent_y;
    saved.timeout_turn = load_relaxed(game.timeout_turn);
    saved.time_left = load_relaxed(game.time_left);
    saved.stop_requested = load_relaxed(game.stop_requested);
    saved.max_depth = search_max_depth;
    saved.sink = output_sink;
    saved.node_count = search_node_count;
    saved.start_tick = search_start_tick;
    saved.tick = search_tick;
    memo_save();
    save_threat_finder();
    save_rankings();
    // Comes after the real sink was stored above; the other way round, restore_brain would put the
    // silent sink back and the output would stay mute.
    output_sink = silent_sink;
}

void restore_brain(const SavedBrain& saved) {
    // The board and its journal as they were, without new writes: the caches put back below
    // read the journal from where they had got to.
    game.board_storage = saved.board;
    // Journal, count and hash belong to the board just restored and must be put back with it.
    std::memcpy(board_journal, saved.journal, sizeof board_journal);
    board_journal_count = saved.journal_count;
    board_hash = saved.hash;
    game.board_width = saved.board_width;
    game.board_height = saved.board_height;
    game.stone_count = saved.stone_count;
    game.last_opponent_x = saved.last_opponent_x;
    game.last_opponent_y = saved.last_opponent_y;
    store_relaxed(game.timeout_turn, saved.timeout_turn);
    store_relaxed(game.time_left, saved.time_left);
    store_relaxed(game.stop_requested, saved.stop_requested);
    search_max_depth = saved.max_depth;
    output_sink = saved.sink;
    search_node_count = saved.node_count;
    search_start_tick = saved.start_tick;
    search_tick = saved.tick;
    memo_restore();
    restore_threat_finder();
    restore_rankings();
}
