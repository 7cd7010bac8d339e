// Five-cell windows as base-3 codes, and the tables that value them, built at start-up.
#pragma once

#include <cstdint>

#include "eval/window.h"
#include "protocol/game_state.h"

// A window's code: sum over its cells t of class * 3^t, class 0 for an empty or winline cell
// (neither side's), 1 for CELL_OWN, 2 for CELL_OPPONENT.
constexpr int32_t WINDOW_CODES = 243;
constexpr int32_t WINDOW_POWERS[WINDOW_LENGTH] = {1, 3, 9, 27, 81};
constexpr int32_t CELL_CLASS[4] = {0, 1, 2, 0};

// The four cell scores the rankings keep: (side, weight table) pairs.
constexpr int32_t SCORE_KINDS = 4;
constexpr int32_t score_kind(int32_t side, bool defence) {
    return (side - 1) * 2 + (defence ? 1 : 0);
}

// window_value for CELL_OWN with COUNT_WEIGHTS, by code.
extern int32_t WINDOW_VALUE_OWN[WINDOW_CODES];

// What a window's value for CELL_OWN changes by when its code moves by `delta` (a cell's class
// change times the power of its place): the evaluation's total and the view's move by this.
inline int32_t window_value_change(int32_t code, int32_t delta) {
    return WINDOW_VALUE_OWN[code + delta] - WINDOW_VALUE_OWN[code];
}

// The four score kinds of a cell side by side, added and subtracted as one value (one SSE2
// instruction on any x86-64; GCC and Clang both know the notation, and lane k reads as [k]).
using ScoreLanes = int32_t __attribute__((vector_size(SCORE_KINDS * sizeof(int32_t))));

// What a stone put on the empty cell t of a window adds to that window, for each score kind;
// 0 when the cell is taken. A cell's score is the sum over the windows through it.
extern ScoreLanes WINDOW_CELL_GAIN[WINDOW_CODES][WINDOW_LENGTH];
// True for a code under which no cell of the window gains anything, of any kind (a window that
// holds stones of both sides): a change between two such codes moves no cell's score.
extern bool WINDOW_GIVES_NOTHING[WINDOW_CODES];

// Windows by number: direction d (0 .. 3) and start cell x * 20 + y give d * 400 + x * 20 + y.
constexpr int32_t WINDOW_IDS = 4 * BOARD_CELLS;
// How the cell number x * 20 + y moves one step along each direction 0 .. 3.
constexpr int32_t CELL_STEP[4] = {-BOARD_CAPACITY - 1, -1, BOARD_CAPACITY - 1, BOARD_CAPACITY};

// The windows through one cell that fit on the board, with the cell's place in each.
struct CellWindows {
    int16_t id[4 * WINDOW_LENGTH];
    int16_t power[4 * WINDOW_LENGTH]; // WINDOW_POWERS of the cell's place
    int16_t start[4 * WINDOW_LENGTH]; // the window's first cell, x * 20 + y
    int8_t step[4 * WINDOW_LENGTH];   // CELL_STEP of the window's direction
    int8_t place[4 * WINDOW_LENGTH];
    int32_t count;
};

// The windows through every cell that fit a board of the given size (listed again when the
// size differs from the last call's). Worker thread only.
const CellWindows* windows_through_cells(int32_t width, int32_t height);

// Fills both tables from window_value.
void init_window_tables();
