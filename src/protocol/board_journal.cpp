// The board's write journal.
#include "protocol/board_journal.h"

// Holds the journal and hash that set_cell updates, and empties the board through it.
uint16_t board_journal[BOARD_JOURNAL_SIZE];
uint64_t board_journal_count = 0;
uint64_t board_hash = 0;

void clear_board() {
    // Covers the full capacity, whatever the current board size.
    for (int32_t x = 0; x < BOARD_CAPACITY; ++x)
        for (int32_t y = 0; y < BOARD_CAPACITY; ++y)
            if (game.board[x][y] != CELL_EMPTY) set_cell(x, y, CELL_EMPTY);
}
