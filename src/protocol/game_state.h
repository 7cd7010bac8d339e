// The one process-wide record of the game: board, sizes, counters, time settings, handshake.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/event.h"

constexpr int32_t BOARD_CAPACITY = 20;
constexpr int32_t MIN_BOARD_SIZE = 5;
constexpr int32_t COMMAND_LINE_SIZE = 256;

// The time settings until INFO sets them, in milliseconds: 10 s a move, and a match clock that
// never binds.
constexpr int32_t DEFAULT_TIMEOUT_TURN = 10000;
constexpr int32_t DEFAULT_TIME_LEFT = 1000000000;

// Cell values.
constexpr int32_t CELL_EMPTY = 0;
constexpr int32_t CELL_OWN = 1;
constexpr int32_t CELL_OPPONENT = 2;
constexpr int32_t CELL_WINLINE = 3; // from a BOARD line of kind 3: neither side's stone

// The side that is not `side` (CELL_OWN or CELL_OPPONENT).
constexpr int32_t other_side(int32_t side) {
    return side == CELL_OWN ? CELL_OPPONENT : CELL_OWN;
}

// Cells addressed [x][y]: the 20 cells of one column are contiguous (x-major, x * 20 + y).
using BoardColumn = std::array<int32_t, BOARD_CAPACITY>;
using Board = std::array<BoardColumn, BOARD_CAPACITY>;

constexpr int32_t BOARD_CELLS = BOARD_CAPACITY * BOARD_CAPACITY;

struct GameState {
    // Main thread while the worker is idle; worker during a move request (and the search's
    // temporary stones). Written only through set_cell (board_journal.h); everyone reads `board`.
    Board board_storage{};
    const Board& board = board_storage;
    int32_t board_width = 0; // 0: no size known yet
    int32_t board_height = 0;
    int32_t stone_count = 2; // number of the next stone of the game, counted from 1
    int32_t last_opponent_x = 0;
    int32_t last_opponent_y = 0;
    // Written by INFO at any time, read by the running search: atomic, relaxed.
    std::atomic<int32_t> timeout_turn{DEFAULT_TIMEOUT_TURN};
    std::atomic<int32_t> time_left{DEFAULT_TIME_LEFT};
    // Both threads: set by stop_and_wait and by the search's time test, cleared per request.
    std::atomic<int32_t> stop_requested{0};
    Event start_event; // auto-reset: wakes the worker for one move request
    Event idle_event;  // manual-reset: signalled while the worker is idle
    // Main thread only: the current input line, NUL-terminated.
    char command_line[COMMAND_LINE_SIZE] = {};
};

extern GameState game;

// The size of the board a grid stands for: cells outside it count as off the board.
struct GridSize {
    int32_t width, height;
};

// True when (x, y) lies on a board of the given size.
inline bool on_grid(GridSize size, int32_t x, int32_t y) {
    return x >= 0 && x < size.width && y >= 0 && y < size.height;
}

// The live board's size.
inline GridSize game_grid_size() {
    return {game.board_width, game.board_height};
}

// True when (x, y) lies on the board of the current size.
inline bool on_board(int32_t x, int32_t y) {
    return on_grid(game_grid_size(), x, y);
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
