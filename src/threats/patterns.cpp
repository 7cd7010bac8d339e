// The threat pattern table and the matcher that lays one pattern on one window of a grid.
#include "threats/patterns.h"

#include "threats/direction.h"

// Alphabet: x own stone (or, with lookahead, the first empty 'x' = make cell), O other side's
// stone or off the board, _ empty, c empty defence cell, g empty defence and gain cell,
// * anything. Each kind's index order is part of a threat's identity: do not reorder.
const char* const THREAT_PATTERNS[THREAT_KINDS][PATTERNS_PER_KIND] = {
    {
        "_gxxxg_", // open three, two gain cells: either one makes an open four
        "Ocxxxgc", // three blocked on the left: only 'g' opens it
        "cgxxxcO", // mirror: three blocked on the right
        "*cxxgxc", // broken three "xx_x", '*' shifts the core to cells 1..6
        "*cxgxxc", // broken three "x_xx", mirror of the above
    },
    {
        "xxxxg", // four, gap at the right end
        "xxxgx", // four, gap fourth
        "xxgxx", // four, gap in the middle
        "xgxxx", // four, gap second
        "gxxxx", // four, gap at the left end
    },
};

bool match_pattern(const Board& grid, GridSize size, int32_t kind, int32_t index, int32_t start_x,
                   int32_t start_y, int32_t direction, int32_t side, int32_t lookahead,
                   PatternMatch& match) {
    const char* pattern = THREAT_PATTERNS[kind][index];
    const int32_t other = other_side(side);
    match.make_x = match.make_y = -1;
    match.gain_x = match.gain_y = -1;
    match.defence_count = 0;
    for (int32_t t = 0; t < PATTERN_LENGTH[kind]; ++t) {
        const int32_t x = step_x(start_x, direction, t);
        const int32_t y = step_y(start_y, direction, t);
        const bool on = on_grid(size, x, y);
        // Off-board positions are never read: the grid holds only 20 x 20 cells.
        const int32_t cell = on ? grid[x][y] : -1;
        switch (pattern[t]) {
        case 'x':
            if (on && cell == side) break;
            // Lookahead lets exactly one empty 'x' through; it is the cell still to be played.
            if (lookahead == 1 && on && cell == CELL_EMPTY && match.make_x == -1) {
                match.make_x = x;
                match.make_y = y;
                break;
            }
            return false;
        case 'O':
            if (!on || cell == other) break;
            return false;
        case '_':
        case 'c':
        case 'g':
            if (!on || cell != CELL_EMPTY) return false;
            if (pattern[t] == '_') break;
            match.defence_x[match.defence_count] = x;
            match.defence_y[match.defence_count] = y;
            ++match.defence_count;
            // The last 'g' wins: "_gxxxg_" keeps its second one as gain cell.
            if (pattern[t] == 'g') {
                match.gain_x = x;
                match.gain_y = y;
            }
            break;
        default:
            break;
        }
    }
    return true;
}
