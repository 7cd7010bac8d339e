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

inline int32_t opponent_of(int32_t side) {
    return side == CELL_OWN ? CELL_OPPONENT : CELL_OWN;
}

// Scores (x, y) for `side` with the given opponent table.
int32_t score_cell_with(int32_t x, int32_t y, int32_t side, const int32_t* opponent_weights) {
    // Without the side's stone on the cell each window is valued twice alike: nothing added.
    if (!on_board(x, y) || game.board[x][y] != side) return 0;
    const int32_t opponent = opponent_of(side);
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
            int32_t own_count = 0, own_weight = 0, opp_count = 0, opp_weight = 0;
            for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
                const int32_t value = game.board[sx + t * dx][sy + t * dy];
                if (value == side) {
                    ++own_count;
                    own_weight += POSITION_WEIGHTS[t];
                } else if (value == opponent) {
                    ++opp_count;
                    opp_weight += POSITION_WEIGHTS[t];
                }
            }
            const int32_t with_stone =
                value_from_counts(own_count, own_weight, opp_count, opp_weight, opponent_weights);
            const int32_t without_stone =
                value_from_counts(own_count - 1, own_weight - POSITION_WEIGHTS[place], opp_count,
                                  opp_weight, opponent_weights);
            total += with_stone - without_stone;
        }
    }
    return total;
}

} // namespace

int32_t window_value(const Board& grid, int32_t start_x, int32_t start_y, int32_t direction,
                     int32_t side, const int32_t* opponent_weights) {
    const int32_t opponent = opponent_of(side);
    const int32_t dx = DIRECTION_DX[direction];
    const int32_t dy = DIRECTION_DY[direction];
    int32_t own_count = 0, own_weight = 0, opp_count = 0, opp_weight = 0;
    for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
        const int32_t value = grid[start_x + t * dx][start_y + t * dy];
        if (value == side) {
            ++own_count;
            own_weight += POSITION_WEIGHTS[t];
        } else if (value == opponent) {
            ++opp_count;
            opp_weight += POSITION_WEIGHTS[t];
        }
    }
    return value_from_counts(own_count, own_weight, opp_count, opp_weight, opponent_weights);
}

int32_t score_cell(int32_t x, int32_t y, int32_t side) {
    return score_cell_with(x, y, side, COUNT_WEIGHTS);
}

int32_t score_cell_defence(int32_t x, int32_t y, int32_t side) {
    return score_cell_with(x, y, side, DEFENCE_COUNT_WEIGHTS);
}
