// Scoring of five-cell windows and of the windows through one cell.
#include "eval/window.h"

#include "threats/direction.h"

const int32_t COUNT_WEIGHTS[WINDOW_LENGTH + 1] = {0, 1, 4, 9, 16, 1000000};
// A single blocked stone already weighs 4, not 1: blocking early is worth something.
const int32_t DEFENCE_COUNT_WEIGHTS[WINDOW_LENGTH + 1] = {0, 4, 9, 16, 25, 1000000};
const int32_t POSITION_WEIGHTS[WINDOW_LENGTH] = {1, 4, 9, 4, 1};

namespace {

// Value of a window from its stone counts and position-weight sums: a window held by one
// side alone counts for it (positive) or against it (negative), a shared window is dead.
inline int32_t value_from_counts(int32_t own_count, int32_t own_weight, int32_t opp_count,
                                 int32_t opp_weight, const int32_t* opponent_weights) {
    if (opp_count == 0) return own_weight * COUNT_WEIGHTS[own_count];
    if (own_count == 0) return -opp_weight * opponent_weights[opp_count];
    return 0;
}

// Stones of each side in a window and the sum of their position weights; cells of any other
// value count for neither.
struct WindowCounts {
    int32_t own_count, own_weight, opp_count, opp_weight;
};

WindowCounts count_window(const Board& grid, int32_t x, int32_t y, int32_t dx, int32_t dy,
                          int32_t side) {
    const int32_t opponent = other_side(side);
    WindowCounts c{0, 0, 0, 0};
    for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
        const int32_t value = grid[x + t * dx][y + t * dy];
        if (value == side) {
            ++c.own_count;
            c.own_weight += POSITION_WEIGHTS[t];
        } else if (value == opponent) {
            ++c.opp_count;
            c.opp_weight += POSITION_WEIGHTS[t];
        }
    }
    return c;
}

// Scores (x, y) for `side` with the given opponent table.
int32_t score_cell_with(int32_t x, int32_t y, int32_t side, const int32_t* opponent_weights) {
    // Without the side's stone on the cell each window is valued twice alike: nothing added.
    if (!on_board(x, y) || game.board[x][y] != side) return 0;
    int32_t total = 0;
    for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
        const int32_t dx = DIRECTION_DX[d];
        const int32_t dy = DIRECTION_DY[d];
        // The cell sits at position `place` of the window that starts `place` steps back.
        for (int32_t place = 0; place < WINDOW_LENGTH; ++place) {
            const int32_t sx = x - place * dx;
            const int32_t sy = y - place * dy;
            // A line is straight, so both ends on the board put all five cells on it.
            const int32_t end = WINDOW_LENGTH - 1;
            if (!on_board(sx, sy) || !on_board(sx + end * dx, sy + end * dy)) continue;
            const WindowCounts c = count_window(game.board, sx, sy, dx, dy, side);
            const int32_t with_stone = value_from_counts(c.own_count, c.own_weight, c.opp_count,
                                                         c.opp_weight, opponent_weights);
            const int32_t without_stone =
                value_from_counts(c.own_count - 1, c.own_weight - POSITION_WEIGHTS[place],
                                  c.opp_count, c.opp_weight, opponent_weights);
            total += with_stone - without_stone;
        }
    }
    return total;
}

} // namespace

int32_t window_value(const Board& grid, int32_t start_x, int32_t start_y, int32_t direction,
                     int32_t side, const int32_t* opponent_weights) {
    const WindowCounts c = count_window(grid, start_x, start_y, DIRECTION_DX[direction],
                                        DIRECTION_DY[direction], side);
    return value_from_counts(c.own_count, c.own_weight, c.opp_count, c.opp_weight,
                             opponent_weights);
}

int32_t score_cell(int32_t x, int32_t y, int32_t side) {
    return score_cell_with(x, y, side, COUNT_WEIGHTS);
}

int32_t score_cell_defence(int32_t x, int32_t y, int32_t side) {
    return score_cell_with(x, y, side, DEFENCE_COUNT_WEIGHTS);
}
