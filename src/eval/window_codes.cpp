// Tables of window values by code, generated from window_value itself.
#include "eval/window_codes.h"

#include "threats/direction.h"

int32_t WINDOW_VALUE_OWN[WINDOW_CODES];
int32_t WINDOW_CELL_GAIN[WINDOW_CODES][WINDOW_LENGTH][SCORE_KINDS];

namespace {

// Lays the window of `code` on cells (0, 0) .. (4, 0) of a scratch grid.
void lay_code(Board& grid, int32_t code) {
    for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
        grid[t][0] = (code / WINDOW_POWERS[t]) % 3; // class 1 and 2 are the cell values
    }
}

} // namespace

void init_window_tables() {
    static Board grid{};
    constexpr int32_t ALONG_X = 3;
    for (int32_t code = 0; code < WINDOW_CODES; ++code) {
        lay_code(grid, code);
        WINDOW_VALUE_OWN[code] = window_value(grid, 0, 0, ALONG_X, CELL_OWN, COUNT_WEIGHTS);
        for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
            for (int32_t kind = 0; kind < SCORE_KINDS; ++kind) {
                WINDOW_CELL_GAIN[code][t][kind] = 0;
                if (grid[t][0] != CELL_EMPTY) continue;
                const int32_t side = kind / 2 + 1;
                const int32_t* weights = kind % 2 ? DEFENCE_COUNT_WEIGHTS : COUNT_WEIGHTS;
                const int32_t without = window_value(grid, 0, 0, ALONG_X, side, weights);
                grid[t][0] = side;
                const int32_t with = window_value(grid, 0, 0, ALONG_X, side, weights);
                grid[t][0] = CELL_EMPTY;
                WINDOW_CELL_GAIN[code][t][kind] = with - without;
            }
        }
    }
}
