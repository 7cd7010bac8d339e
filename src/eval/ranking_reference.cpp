// The straightforward rankings: every candidate cell scored window by window. The oracle of
// the tests and the baseline of the reference benchmark.
#include "eval/ranking_reference.h"
#include "eval/rank_slots.h"
#include "eval/ranking.h"

#include <algorithm>

#include "eval/window.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"

namespace {

RankSlots<BOARD_RANK_SIZE> board_slots;
RankSlots<COMPLEMENT_RANK_SIZE> complement_slots;
RankSlots<LIST_RANK_SIZE> list_slots;

// Worker thread only: the cells the complementary ranking leaves out, laid out like the board.
bool excluded_cells[BOARD_CAPACITY][BOARD_CAPACITY];

// Puts `side`'s stone on the empty cell for the scoring and takes it off again.
template <int32_t Capacity, typename Score>
void rank_score_cell(RankSlots<Capacity>& slots, int32_t x, int32_t y, int32_t side,
                     Score score_function) {
    set_cell(x, y, side);
    const int32_t score = score_function(x, y, side);
    set_cell(x, y, CELL_EMPTY);
    rank_offer(slots, x, y, score);
}

// The bounding box of every non-empty cell widened by `margin`: `margin` cells before the
// box, `margin` - 1 after it. With no stone at all the start values give a small or empty
// area near the far corner.
SearchArea search_area(int32_t margin) {
    int32_t min_x = game.board_width, max_x = 0;
    int32_t min_y = game.board_height, max_y = 0;
    for (int32_t x = 0; x < game.board_width; ++x) {
        const BoardColumn& column = game.board[x];
        for (int32_t y = 0; y < game.board_height; ++y) {
            if (column[y] == CELL_EMPTY) continue;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
    }
    return widen_box(min_x, max_x, min_y, max_y, margin);
}

} // namespace

int32_t rank_board_cells_reference(int32_t* out_x, int32_t* out_y, int32_t side, int32_t margin) {
    rank_reset(board_slots);
    const SearchArea area = search_area(margin);
    for (int32_t x = area.x_begin; x < area.x_end; ++x) {
        for (int32_t y = area.y_begin; y < area.y_end; ++y) {
            if (game.board[x][y] != CELL_EMPTY) continue;
            rank_score_cell(board_slots, x, y, side, score_cell);
        }
    }
    return rank_write(board_slots, out_x, out_y);
}

int32_t rank_complementary_cells_reference(int32_t* out_x, int32_t* out_y, int32_t side,
                                           const int32_t* excluded_x, const int32_t* excluded_y,
                                           int32_t excluded_count, int32_t margin) {
    rank_reset(complement_slots);
    const SearchArea area = search_area(margin);
    mark_excluded_cells(excluded_cells, area, excluded_x, excluded_y, excluded_count);
    for (int32_t x = area.x_begin; x < area.x_end; ++x) {
        for (int32_t y = area.y_begin; y < area.y_end; ++y) {
            if (game.board[x][y] != CELL_EMPTY || excluded_cells[x][y]) continue;
            rank_score_cell(complement_slots, x, y, side, score_cell_defence);
        }
    }
    return rank_write(complement_slots, out_x, out_y);
}

int32_t rank_listed_cells_reference(int32_t* out_x, int32_t* out_y, int32_t side,
                                    const int32_t* in_x, const int32_t* in_y, int32_t in_count) {
    rank_reset(list_slots);
    // A repeated cell is scored and entered once for each time it is listed.
    for (int32_t i = 0; i < in_count; ++i) {
        if (game.board[in_x[i]][in_y[i]] != CELL_EMPTY) continue;
        rank_score_cell(list_slots, in_x[i], in_y[i], side, score_cell);
    }
    return rank_write(list_slots, out_x, out_y);
}
