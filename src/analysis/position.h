// A position handed to the analysis: the board's size and its stones, seen from the side to move.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// c: CELL_OWN for the side to move, CELL_OPPONENT for the other side, CELL_WINLINE for a mark
// that is neither side's stone (as the benchmark's positions allow).
struct PositionStone {
    int32_t x, y, c;
};

struct Position {
    int32_t width = 0, height = 0;
    std::vector<PositionStone> stones;
};

enum class PositionState {
    PLAYABLE,
    BAD,  // a size out of range, a stone off the board, on a taken point or of no side
    FULL, // no empty point
    WON,  // a five on the board already
};

PositionState check_position(const Position& position);

// Reads a position in the benchmark's format, "W H x,y,c ..."; false when it is not one.
bool parse_position(const std::string& text, Position& position);

// The point's name on the page's board: column letter 'a' + x, row number height - y.
std::string point_name(int32_t x, int32_t y, int32_t height);

// True when the stone at (x, y) is in a row of five or more of its own colour on the live board.
bool makes_five(int32_t x, int32_t y);

// Writes the position onto the live board (every cell that differs) and sets its size.
void set_up_position(const Position& position);
