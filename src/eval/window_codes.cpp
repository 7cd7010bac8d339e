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

const CellWindows* windows_through_cells() {
    static CellWindows cells[BOARD_CELLS];
    static int32_t width = -1, height = -1;
    if (width == game.board_width && height == game.board_height) return cells;
    width = game.board_width;
    height = game.board_height;
    constexpr int32_t end = WINDOW_LENGTH - 1;
    for (CellWindows& cell : cells) cell.count = 0;
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
                const int32_t dx = DIRECTION_DX[d], dy = DIRECTION_DY[d];
                if (!on_board(x + end * dx, y + end * dy)) continue;
                for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
                    CellWindows& cell = cells[(x + t * dx) * BOARD_CAPACITY + y + t * dy];
                    cell.id[cell.count] =
                        static_cast<int16_t>(d * BOARD_CELLS + x * BOARD_CAPACITY + y);
                    cell.power[cell.count] = static_cast<int16_t>(WINDOW_POWERS[t]);
                    cell.start[cell.count] = static_cast<int16_t>(x * BOARD_CAPACITY + y);
                    cell.step[cell.count] = static_cast<int8_t>(CELL_STEP[d]);
                    cell.place[cell.count] = static_cast<int8_t>(t);
                    ++cell.count;
                }
            }
        }
    }
    return cells;
}

void init_window_tables() {
    static Board grid{};
    for (int32_t code = 0; code < WINDOW_CODES; ++code) {
        lay_code(grid, code);
        WINDOW_VALUE_OWN[code] =
            window_value(grid, 0, 0, DIRECTION_ALONG_X, CELL_OWN, COUNT_WEIGHTS);
        for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
            for (int32_t kind = 0; kind < SCORE_KINDS; ++kind) {
                WINDOW_CELL_GAIN[code][t][kind] = 0;
                if (grid[t][0] != CELL_EMPTY) continue;
                const int32_t side = kind / 2 + 1;
                const int32_t* weights = kind % 2 ? DEFENCE_COUNT_WEIGHTS : COUNT_WEIGHTS;
                const int32_t without = window_value(grid, 0, 0, DIRECTION_ALONG_X, side, weights);
                grid[t][0] = side;
                const int32_t with = window_value(grid, 0, 0, DIRECTION_ALONG_X, side, weights);
                grid[t][0] = CELL_EMPTY;
                WINDOW_CELL_GAIN[code][t][kind] = with - without;
            }
        }
    }
}
