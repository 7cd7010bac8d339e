// Fixed moves for the first stones of a game: centre, diagonal answer, table-driven third stone.
#include "opening/opening.h"

#include "protocol/game_state.h"

uint32_t opening_random_state = 1;

int32_t opening_random() {
    opening_random_state = opening_random_state * 214013u + 2531011u;
    return static_cast<int32_t>((opening_random_state >> 16) & 0x7FFF);
}

namespace {

int32_t sign(int32_t v) {
    return (v > 0) - (v < 0);
}

// The engine's second stone, beside its first on the centre (cx, cy). The two choices for
// each direction of the opponent's reply, the one with the smaller y (then x) first.
void third_stone(int32_t cx, int32_t cy, int32_t dx, int32_t dy, bool odd, int32_t& x, int32_t& y) {
    int32_t ax, ay, bx, by; // offsets of the odd and the even choice
    if (dx != 0 && dy != 0) {
        // Off both axes: the other diagonal, the one not running towards the opponent.
        if (dx == dy) {
            ax = 1, ay = -1, bx = -1, by = 1;
        } else {
            ax = -1, ay = -1, bx = 1, by = 1;
        }
    } else if (dx == 0) {
        // On the vertical axis: the two diagonal neighbours on the opponent's side.
        ax = -1, ay = dy, bx = 1, by = dy;
    } else {
        ax = dx, ay = -1, bx = dx, by = 1;
    }
    x = cx + (odd ? ax : bx);
    y = cy + (odd ? ay : by);
}

} // namespace

bool opening_move(int32_t& x, int32_t& y) {
    int32_t cx = game.board_width / 2;
    int32_t cy = game.board_height / 2;
    int32_t ox = game.last_opponent_x;
    int32_t oy = game.last_opponent_y;
    switch (game.stone_count) {
    case 1:
        x = cx;
        y = cy;
        return true;
    case 2:
        // The diagonal neighbour of the opponent's stone on the side of the centre.
        x = ox > cx ? ox - 1 : ox + 1;
        y = oy > cy ? oy - 1 : oy + 1;
        return true;
    case 3: {
        int32_t dx = sign(ox - cx);
        int32_t dy = sign(oy - cy);
        if (dx == 0 && dy == 0) return false; // a stone on the centre: the search decides
        third_stone(cx, cy, dx, dy, (opening_random() & 1) != 0, x, y);
        return true;
    }
    default:
        return false;
    }
}
