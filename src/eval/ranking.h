// Candidate move rankings: the best cells of the search area or of a given list.
#pragma once

#include <cstdint>

constexpr int32_t BOARD_RANK_SIZE = 8;
constexpr int32_t COMPLEMENT_RANK_SIZE = 2;
constexpr int32_t LIST_RANK_SIZE = 10;

// Inclusive start and exclusive end of a search area in both coordinates.
struct SearchArea {
    int32_t x_begin, x_end, y_begin, y_end;
};

// The bounding box min_x .. max_x, min_y .. max_y widened by `margin`: `margin` cells before
// it, `margin` - 1 after it, clipped to the board. Never ends before it begins, whatever the
// board size (a rejected size may be negative or extreme).
SearchArea widen_box(int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y, int32_t margin);

// Puts the rankings' view of the board back in its start state, as in a fresh process.
void reset_rankings();

// Copies the rankings' state and the board view aside and puts them back (one copy at a time),
// for a caller that borrows the engine and must leave it as found (the analysis).
void save_rankings();
void restore_rankings();

// Best BOARD_RANK_SIZE empty cells of the search area for `side`, best first.
int32_t rank_board_cells(int32_t* out_x, int32_t* out_y, int32_t side, int32_t margin);

// Best COMPLEMENT_RANK_SIZE empty cells of the search area, excluded cells left out,
// scored with the defence weights.
int32_t rank_complementary_cells(int32_t* out_x, int32_t* out_y, int32_t side,
                                 const int32_t* excluded_x, const int32_t* excluded_y,
                                 int32_t excluded_count, int32_t margin);

// Best LIST_RANK_SIZE cells of the given list (occupied entries skipped, repeats kept).
int32_t rank_listed_cells(int32_t* out_x, int32_t* out_y, int32_t side, const int32_t* in_x,
                          const int32_t* in_y, int32_t in_count);
