// Definition of the game record and the board's write journal.
#include "protocol/game_state.h"

#include <cstring>

GameState game;
uint16_t board_journal[BOARD_JOURNAL_SIZE];
uint64_t board_journal_count = 0;

void clear_board() {
    for (int32_t x = 0; x < BOARD_CAPACITY; ++x)
        for (int32_t y = 0; y < BOARD_CAPACITY; ++y)
            if (game.board[x][y] != CELL_EMPTY) set_cell(x, y, CELL_EMPTY);
}

void mark_all_cells(ChangedCells& changed) {
    std::memset(changed.words, 0xFF, sizeof changed.words);
    changed.words[std::size(changed.words) - 1] = (uint64_t{1} << (BOARD_CELLS % 64)) - 1;
}

void collect_board_changes(uint64_t& seen, ChangedCells& changed) {
    std::memset(changed.words, 0, sizeof changed.words);
    if (board_journal_count - seen > BOARD_JOURNAL_SIZE) {
        mark_all_cells(changed);
    } else {
        for (uint64_t i = seen; i < board_journal_count; ++i) {
            uint16_t index = board_journal[i & (BOARD_JOURNAL_SIZE - 1)];
            changed.words[index / 64] |= uint64_t{1} << (index % 64);
        }
    }
    seen = board_journal_count;
}
