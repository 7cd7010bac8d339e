// The rankings' view of the board: a copy of the board kept up to date from the write
// journal, with every window's code, every cell's scores and the evaluation's total. The
// rankings read the cell scores; the evaluation reads the total at the leaves, so the two
// count window values the same way, through window_value_change.
#pragma once

#include <cstdint>

#include "eval/window_codes.h"
#include "protocol/game_state.h"

// Worker thread only. For each cell and each (side, weight table) it keeps the score that a
// stone of that side would get there, as the sum of what the stone adds to each window
// through the cell; a write changes only the windows through the written cell, so only the
// cells of those windows have their scores adjusted.
struct BoardView {
    Board saved_board{};
    ScoreLanes cell_scores[BOARD_CELLS]{};
    int16_t window_codes[WINDOW_IDS]{}; // code of every window that fits the board
    // The evaluation's sum: every window's value for CELL_OWN (with COUNT_WEIGHTS).
    int64_t window_total = 0;
    // Non-empty cells per column and per row, and the columns and rows that have any as one bit
    // each, for the bounding box of the stones.
    int32_t column_stones[BOARD_CAPACITY]{};
    int32_t row_stones[BOARD_CAPACITY]{};
    uint32_t columns_taken = 0;
    uint32_t rows_taken = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t journal_seen = 0;
};

extern BoardView board_view;

// An empty board of the given size: every cell scores what a stone adds to the empty windows
// through it, every cell still to be read.
void board_view_reset(int32_t width, int32_t height);

// Brings the view up to the live board.
void board_view_sync();

// The view's total with a stone of `value` (any cell value) put on the cell (x, y), which the
// view holds empty: its score there for its side (a winline cell counts as empty: nothing).
int64_t view_total_with_stone(int32_t x, int32_t y, int32_t value);
