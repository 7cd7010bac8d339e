// Tables of window values by code, generated from window_value itself.
#include "eval/window_codes.h"

#include "threats/direction.h"

// Values each window code once with window_value, so that consumers look up a window's value or a
// stone's gain instead of counting cells. init_window_tables has to run first, since the tables
// hold zeros until then. Separately, windows_through_cells keeps, for one board size at a time,
// the windows each cell lies in.
int32_t WINDOW_VALUE_OWN[WINDOW_CODES];
ScoreLanes WINDOW_CELL_GAIN[WINDOW_CODES][WINDOW_LENGTH];
bool WINDOW_GIVES_NOTHING[WINDOW_CODES];

namespace {

// Lays the window of `code` on cells (0, 0) .. (4, 0) of a scratch grid.
void lay_code(Board& grid, int32_t code) {
    for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
        // All five cells are written, so nothing of the previous code stays on a reused grid. Code
        // 5 gives 2, 1, 0, 0, 0.
        grid[t][0] = (code / WINDOW_POWERS[t]) % 3; // class 1 and 2 are the cell values
    }
}

// Worker thread only: the windows through every cell for the size they were listed for, which
// the evaluation and the rankings share; listed again only when a consumer asks for another size.
CellWindows listed_windows[BOARD_CELLS];
int32_t listed_width = -1;
int32_t listed_height = -1;

void list_windows(int32_t width, int32_t height) {
    constexpr int32_t end = WINDOW_LENGTH - 1;
    // Only the counts are cleared; entries past a cell's count may be stale.
    for (CellWindows& cell : listed_windows) cell.count = 0;
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
                const int32_t dx = DIRECTION_DX[d], dy = DIRECTION_DY[d];
                // The start is on the board and the line is straight, so testing the far end is
                // enough.
                if (!on_grid({width, height}, x + end * dx, y + end * dy)) continue;
                for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
                    CellWindows& cell = listed_windows[(x + t * dx) * BOARD_CAPACITY + y + t * dy];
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
    listed_width = width;
    listed_height = height;
}

} // namespace

// A call with another size rewrites the same array, so a pointer from an earlier call then shows
// the new lists.
const CellWindows* windows_through_cells(int32_t width, int32_t height) {
    if (width != listed_width || height != listed_height) list_windows(width, height);
    return listed_windows;
}

void init_window_tables() {
    Board grid{};
    for (int32_t code = 0; code < WINDOW_CODES; ++code) {
        lay_code(grid, code);
        WINDOW_VALUE_OWN[code] =
            window_value(grid, 0, 0, DIRECTION_ALONG_X, CELL_OWN, COUNT_WEIGHTS);
        for (int32_t t = 0; t < WINDOW_LENGTH; ++t) {
            for (int32_t kind = 0; kind < SCORE_KINDS; ++kind) {
                WINDOW_CELL_GAIN[code][t][kind] = 0;
                if (grid[t][0] != CELL_EMPTY) continue;
                // Undoes score_kind: kinds 0 and 1 are side 1, kinds 2 and 3 side 2, the odd ones
                // with defence weights.
                const int32_t side = kind / 2 + 1;
                const int32_t* weights = kind % 2 ? DEFENCE_COUNT_WEIGHTS : COUNT_WEIGHTS;
                const int32_t without = window_value(grid, 0, 0, DIRECTION_ALONG_X, side, weights);
                grid[t][0] = side;
                const int32_t with = window_value(grid, 0, 0, DIRECTION_ALONG_X, side, weights);
                // Emptied again, or the next kind would find the cell taken.
                grid[t][0] = CELL_EMPTY;
                // Code 1, t = 2: kind 0 gives 10 * 4 - 1 * 1 = 39, kind 3 gives 0 - (-4) = 4 for
                // the blocked stone.
                WINDOW_CELL_GAIN[code][t][kind] = with - without;
            }
        }
        // A full window also stays true, as it has no empty cell.
        bool nothing = true;
        for (int32_t t = 0; t < WINDOW_LENGTH; ++t)
            for (int32_t kind = 0; kind < SCORE_KINDS; ++kind)
                nothing = nothing && WINDOW_CELL_GAIN[code][t][kind] == 0;
        WINDOW_GIVES_NOTHING[code] = nothing;
    }
}
