// Test helpers that lay out a position on the global board.
#include "support/board_setup.h"

void setup_board(int32_t width, int32_t height) {
    clear_board();
    game.board_width = width;
    game.board_height = height;
}

void put_stones(std::initializer_list<Stone> stones) {
    for (const Stone& s : stones) set_cell(s.x, s.y, s.value);
}

void put_stones(const std::vector<Stone>& stones) {
    for (const Stone& s : stones) set_cell(s.x, s.y, s.value);
}
