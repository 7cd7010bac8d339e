// The engine's move decision.
#include "search/decide_move.h"

#include "protocol/game_state.h"

// TEMPORARY stand-in until the search lands: the first empty cell, x then y.
int32_t decide_move(int32_t& x, int32_t& y) {
    for (x = 0; x < game.board_width; ++x)
        for (y = 0; y < game.board_height; ++y)
            if (game.board[x][y] == CELL_EMPTY) return 0;
    x = y = 0;
    return 0;
}
