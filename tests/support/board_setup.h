// Test helpers that lay out a position on the global board.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "protocol/board_journal.h"
#include "protocol/game_state.h"

struct Stone {
    int32_t x, y, value;
};

// Empties all 400 cells and sets the board size.
void setup_board(int32_t width, int32_t height);
// Puts the stones on the board (values CELL_OWN, CELL_OPPONENT or CELL_WINLINE).
void put_stones(std::initializer_list<Stone> stones);
// The same for a named position kept in a list.
void put_stones(const std::vector<Stone>& stones);
