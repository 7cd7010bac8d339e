// The board's write journal. Every write to the board goes through set_cell, which journals
// it, so that the incremental consumers (threat finder, evaluation, rankings) visit just the
// cells written since they last looked.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/game_state.h"

constexpr int32_t BOARD_JOURNAL_SIZE = 1024; // a power of two
constexpr int32_t JOURNAL_X_STEP = 32;       // a power of two above BOARD_CAPACITY

// The latest writes as x * 32 + y (so that reading x and y back is a shift and a mask), and
// the number of writes ever made. Same threads and ordering as the board itself.
extern uint16_t board_journal[BOARD_JOURNAL_SIZE];
extern uint64_t board_journal_count;

// The position's hash: the xor over the cells of one fixed random number per cell and value (0
// for an empty cell), kept by set_cell, so that the search's memo finds a position again
// whatever order its stones came in. Same threads and ordering as the board itself.
extern uint64_t board_hash;

// The random numbers, by cell x * 20 + y and value, made once by a fixed generator (splitmix64).
using CellHashKeys = std::array<std::array<uint64_t, 4>, BOARD_CELLS>;
constexpr CellHashKeys CELL_HASH_KEYS = [] {
    CellHashKeys keys{};
    uint64_t state = 0x4f6d627269782121; // any fixed seed
    for (auto& cell : keys) {
        for (int32_t value = 1; value < 4; ++value) {
            state += 0x9e3779b97f4a7c15;
            uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
            z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
            cell[value] = z ^ (z >> 31);
        }
    }
    return keys;
}();

// Writes one cell and journals the write.
inline void set_cell(int32_t x, int32_t y, int32_t value) {
    const auto& keys = CELL_HASH_KEYS[x * BOARD_CAPACITY + y];
    board_hash ^= keys[game.board_storage[x][y] & 3] ^ keys[value & 3];
    game.board_storage[x][y] = value;
    board_journal[board_journal_count++ & (BOARD_JOURNAL_SIZE - 1)] =
        static_cast<uint16_t>(x * JOURNAL_X_STEP + y);
}

// Empties every cell that is not empty yet.
void clear_board();

// A journal position from which every cell counts as written: a reader that starts again
// from scratch sets its position to this.
inline uint64_t journal_start_over() {
    return board_journal_count - BOARD_JOURNAL_SIZE - 1;
}

// Calls visit(x, y) for every entry of a ring of cell entries (x * 32 + y, `Size` a power of two,
// `count` entries ever written) since `seen`, then moves `seen` to `count`. When the ring no
// longer holds every entry since `seen`, each of the 400 cells comes once instead, in x-major
// order.
template <int32_t Size, typename Visit>
void for_each_logged_cell(const uint16_t (&ring)[Size], uint64_t count, uint64_t& seen,
                          Visit visit) {
    if (count - seen > Size) {
        for (int32_t x = 0; x < BOARD_CAPACITY; ++x)
            for (int32_t y = 0; y < BOARD_CAPACITY; ++y) visit(x, y);
    } else {
        for (uint64_t i = seen; i != count; ++i) {
            const uint32_t entry = ring[i & (Size - 1)];
            visit(static_cast<int32_t>(entry / JOURNAL_X_STEP),
                  static_cast<int32_t>(entry % JOURNAL_X_STEP));
        }
    }
    seen = count;
}

// Calls visit(x, y) for every write since `seen`, then moves `seen` to now. A cell written
// twice comes twice, so a reader compares each cell with its own copy of the board; when the
// journal no longer holds every write since `seen`, each of the 400 cells comes once instead,
// in x-major order.
template <typename Visit> void for_each_written_cell(uint64_t& seen, Visit visit) {
    for_each_logged_cell(board_journal, board_journal_count, seen, visit);
}
