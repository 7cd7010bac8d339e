// The one process-wide record of the game: board, sizes, counters, time settings, handshake.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/event.h"

constexpr int32_t BOARD_CAPACITY = 20;
constexpr int32_t MIN_BOARD_SIZE = 5;
constexpr int32_t COMMAND_LINE_SIZE = 256;

// Cell values.
constexpr int32_t CELL_EMPTY = 0;
constexpr int32_t CELL_OWN = 1;
constexpr int32_t CELL_OPPONENT = 2;
constexpr int32_t CELL_WINLINE = 3; // from a BOARD line of kind 3: neither side's stone

// Cells addressed [x][y]: the 20 cells of one column are contiguous (x-major, x * 20 + y).
using BoardColumn = std::array<int32_t, BOARD_CAPACITY>;
using Board = std::array<BoardColumn, BOARD_CAPACITY>;

// Every write to the board is journalled, so that the incremental consumers (threat finder,
// evaluation, rankings) can visit just the cells written since they last looked.
constexpr int32_t BOARD_JOURNAL_SIZE = 1024; // a power of two
constexpr int32_t BOARD_CELLS = BOARD_CAPACITY * BOARD_CAPACITY;
constexpr int32_t JOURNAL_X_STEP = 32; // a power of two above BOARD_CAPACITY

struct GameState {
    // Main thread while the worker is idle; worker during a move request (and the search's
    // temporary stones). Written only through set_cell; everyone reads `board`.
    Board board_storage{};
    const Board& board = board_storage;
    int32_t board_width = 0; // 0: no size known yet
    int32_t board_height = 0;
    int32_t stone_count = 2; // number of the next stone of the game, counted from 1
    int32_t last_opponent_x = 0;
    int32_t last_opponent_y = 0;
    // Written by INFO at any time, read by the running search: atomic, relaxed.
    std::atomic<int32_t> timeout_turn{10000};
    std::atomic<int32_t> time_left{1000000000};
    // Both threads: set by stop_and_wait and by the search's time test, cleared per request.
    std::atomic<int32_t> stop_requested{0};
    Event start_event; // auto-reset: wakes the worker for one move request
    Event idle_event;  // manual-reset: signalled while the worker is idle
    // Main thread only: the current input line, NUL-terminated.
    char command_line[COMMAND_LINE_SIZE] = {};
};

extern GameState game;

// The latest writes as x * 32 + y (so that reading x and y back is a shift and a mask), and
// the number of writes ever made. Same threads and ordering as the board itself.
extern uint16_t board_journal[BOARD_JOURNAL_SIZE];
extern uint64_t board_journal_count;

// Writes one cell and journals the write.
inline void set_cell(int32_t x, int32_t y, int32_t value) {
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

// Calls visit(x, y) for every write since `seen`, then moves `seen` to now. A cell written
// twice comes twice, so a reader compares each cell with its own copy of the board; when the
// journal no longer holds every write since `seen`, each of the 400 cells comes once instead,
// in x-major order.
template <typename Visit> void for_each_written_cell(uint64_t& seen, Visit visit) {
    const uint64_t now = board_journal_count;
    if (now - seen > BOARD_JOURNAL_SIZE) {
        for (int32_t x = 0; x < BOARD_CAPACITY; ++x)
            for (int32_t y = 0; y < BOARD_CAPACITY; ++y) visit(x, y);
    } else {
        for (uint64_t i = seen; i != now; ++i) {
            const uint32_t entry = board_journal[i & (BOARD_JOURNAL_SIZE - 1)];
            visit(static_cast<int32_t>(entry / JOURNAL_X_STEP),
                  static_cast<int32_t>(entry % JOURNAL_X_STEP));
        }
    }
    seen = now;
}

// True when (x, y) lies on the board of the current size.
inline bool on_board(int32_t x, int32_t y) {
    return x >= 0 && x < game.board_width && y >= 0 && y < game.board_height;
}

// True when (x, y) is an empty cell of the current board: a cell a stone may be played on.
inline bool is_free_cell(int32_t x, int32_t y) {
    return on_board(x, y) && game.board[x][y] == CELL_EMPTY;
}

// Relaxed access to the shared atomics: the handshake events order everything else.
inline int32_t load_relaxed(const std::atomic<int32_t>& value) {
    return value.load(std::memory_order_relaxed);
}
inline void store_relaxed(std::atomic<int32_t>& value, int32_t v) {
    value.store(v, std::memory_order_relaxed);
}
