// The memo of searched positions: the value of every completed interior node, found again when
// the same position comes back with the same side to move, depth and window.
//
// A node's value depends on the board, the side to move, the depth left and the window, and, in
// ties between equally ranked cells, on the order of the threat finder's lists, which the history
// of its caches sets: a stored value can differ from a new search of the node (docs/memo.md
// measures how often, and finds no move of the search changed by it). Anything else a node came
// to read (the ply, the last move, a move-ordering table) would have to join the key, which
// compares the side, depth and window exactly and the board by its 64-bit hash and size only,
// never cell by cell, so two positions whose hashes collide share an entry.
#pragma once

#include <cstdint>

// Whether the search uses the memo: on unless `--no-memo` (brain and benchmark) or a node-exact
// test turns it off. Set before the worker starts, or while it is idle.
extern bool search_memo_enabled;

// log2 of the number of entries: a table of 2^18 entries of 24 bytes (6 MB), allocated once.
constexpr int32_t MEMO_BITS = 18;

// The value stored for the live board (its hash and size) with `side` to move, `depth` plies
// left and the window (alpha, beta), if any.
bool memo_probe(int32_t side, int32_t depth, int32_t alpha, int32_t beta, int32_t& value);

// Stores a completed node's value; always replaces what its entry held.
void memo_store(int32_t side, int32_t depth, int32_t alpha, int32_t beta, int32_t value);

// Empties the table, as in a fresh process (every earlier entry stops matching).
void reset_memo();

// Copies the table aside (the copy is allocated at the first call) and puts it back: a search
// that must leave the brain's memo as it found it, the analysis's, runs between the two. One
// copy at a time.
void memo_save();
void memo_restore();
