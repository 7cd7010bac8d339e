// Candidate move rankings: the best cells of the search area or of a given list.
#include "eval/ranking.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <memory>

#include "eval/board_view.h"
#include "eval/rank_slots.h"
#include "eval/window.h"
#include "eval/window_codes.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "threats/direction.h"

namespace {

RankSlots<BOARD_RANK_SIZE> board_slots;
RankSlots<COMPLEMENT_RANK_SIZE> complement_slots;
RankSlots<LIST_RANK_SIZE> list_slots;

// The complementary ranking leaves out at most the board ranking's cells, so its cells are the
// first of the best BOARD_RANK_SIZE + COMPLEMENT_RANK_SIZE by the defence weights that are not
// left out. The board ranking ranks those too in its own pass over the area, and the
// complementary ranking that follows it on the same board, for the same side and margin and
// leaving out just its cells, takes them from there instead of passing over the area again.
constexpr int32_t DEFENCE_RANK_SIZE = BOARD_RANK_SIZE + COMPLEMENT_RANK_SIZE;
struct DefenceRanking {
    bool known = false;
    int32_t side = 0, margin = 0;
    uint64_t journal_count = 0; // the board's write count when it was made
    RankSlots<DEFENCE_RANK_SIZE> slots;
};
DefenceRanking defence_ranking;

// Worker thread only: the cells the complementary ranking leaves out, laid out like the board.
bool excluded_cells[BOARD_CAPACITY][BOARD_CAPACITY];

// The last search area and what it was computed for, so that the complementary ranking that
// follows the board ranking on the same board with the same margin reuses it.
struct AreaCache {
    bool known = false;
    int32_t margin = 0, width = 0, height = 0;
    uint64_t seen = 0; // the view's journal position
    SearchArea area{};
};
AreaCache area_cache;

// The score of `side`'s stone on the empty cell (x, y), with or without the defence weights.
inline int32_t view_score(int32_t x, int32_t y, int32_t side, bool defence) {
    const int32_t score = board_view.cell_scores[x * BOARD_CAPACITY + y][score_kind(side, defence)];
#ifdef OMBRIX_CROSS_CHECKS
    // The kept score must be what scoring the cell window by window gives. The view is in
    // step with the board here, and these two writes leave the board as it was.
    set_cell(x, y, side);
    assert(score == (defence ? score_cell_defence(x, y, side) : score_cell(x, y, side)));
    set_cell(x, y, CELL_EMPTY);
    board_view.journal_seen = board_journal_count;
#endif
    return score;
}

// The bounding box of every non-empty cell widened by `margin`: `margin` cells before the
// box, `margin` - 1 after it. With no stone at all the start values give a small or empty
// area near the far corner.
SearchArea search_area(int32_t margin) {
    AreaCache& cache = area_cache;
    if (cache.known && cache.margin == margin && cache.seen == board_view.journal_seen &&
        cache.width == board_view.width && cache.height == board_view.height)
        return cache.area;
    // The first and last column and row with a stone; with none, the start values.
    auto span = [](uint32_t taken, int32_t size, int32_t& low, int32_t& high) {
        low = size;
        high = 0;
        taken = size <= 0 ? 0 : size < 32 ? taken & ((1u << size) - 1) : taken;
        if (taken == 0) return;
        low = std::countr_zero(taken);
        high = 31 - std::countl_zero(taken);
    };
    int32_t min_x, max_x, min_y, max_y;
    span(board_view.columns_taken, game.board_width, min_x, max_x);
    span(board_view.rows_taken, game.board_height, min_y, max_y);
    cache = {true,
             margin,
             board_view.width,
             board_view.height,
             board_view.journal_seen,
             widen_box(min_x, max_x, min_y, max_y, margin)};
    return cache.area;
}

} // namespace

void reset_rankings() {
    board_view_reset(game.board_width, game.board_height);
    area_cache = AreaCache{};
    defence_ranking.known = false;
}

SearchArea widen_box(int32_t min_x, int32_t max_x, int32_t min_y, int32_t max_y, int32_t margin) {
    auto span = [margin](int32_t low, int32_t high, int32_t size, int32_t& begin, int32_t& end) {
        const int64_t from = std::max<int64_t>(0, int64_t{low} - margin);
        const int64_t to = std::min<int64_t>(size, int64_t{high} + margin);
        begin = static_cast<int32_t>(from);
        end = static_cast<int32_t>(std::max(from, to));
    };
    SearchArea area;
    span(min_x, max_x, game.board_width, area.x_begin, area.x_end);
    span(min_y, max_y, game.board_height, area.y_begin, area.y_end);
    return area;
}

int32_t rank_board_cells(int32_t* out_x, int32_t* out_y, int32_t side, int32_t margin) {
    board_view_sync();
    rank_reset(board_slots);
    rank_reset(defence_ranking.slots);
    const SearchArea area = search_area(margin);
    const int32_t attack_kind = score_kind(side, false), defence_kind = score_kind(side, true);
    for (int32_t x = area.x_begin; x < area.x_end; ++x) {
        for (int32_t y = area.y_begin; y < area.y_end; ++y) {
            // The scores first: a taken cell scores 0 and seldom gets past them.
            const ScoreLanes& scores = board_view.cell_scores[x * BOARD_CAPACITY + y];
            if (scores[attack_kind] <= board_slots.slot[BOARD_RANK_SIZE - 1].score &&
                scores[defence_kind] <= defence_ranking.slots.slot[DEFENCE_RANK_SIZE - 1].score)
                continue;
            if (game.board[x][y] != CELL_EMPTY) continue;
            rank_offer(board_slots, x, y, view_score(x, y, side, false));
            rank_offer(defence_ranking.slots, x, y, view_score(x, y, side, true));
        }
    }
    defence_ranking.known = true;
    defence_ranking.side = side;
    defence_ranking.margin = margin;
    defence_ranking.journal_count = board_journal_count;
    return rank_write(board_slots, out_x, out_y);
}

namespace {

// The complementary ranking from the board ranking's pass, when that pass was on this board for
// the same side and margin and the excluded cells are just its result; false otherwise.
bool complement_from_board_pass(int32_t* out_x, int32_t* out_y, int32_t side,
                                const int32_t* excluded_x, const int32_t* excluded_y,
                                int32_t excluded_count, int32_t margin, int32_t& count) {
    const DefenceRanking& ranking = defence_ranking;
    if (!ranking.known || ranking.side != side || ranking.margin != margin ||
        ranking.journal_count != board_journal_count || excluded_count != board_slots.filled)
        return false;
    for (int32_t i = 0; i < excluded_count; ++i)
        if (excluded_x[i] != board_slots.slot[i].x || excluded_y[i] != board_slots.slot[i].y)
            return false;
    count = 0;
    for (int32_t i = 0; i < ranking.slots.filled && count < COMPLEMENT_RANK_SIZE; ++i) {
        const RankSlot& cell = ranking.slots.slot[i];
        bool excluded = false;
        for (int32_t j = 0; j < excluded_count; ++j)
            excluded = excluded || (excluded_x[j] == cell.x && excluded_y[j] == cell.y);
        if (excluded) continue;
        out_x[count] = cell.x;
        out_y[count] = cell.y;
        ++count;
    }
    return true;
}

// The complementary ranking by its own pass over the area.
int32_t rank_complementary_by_pass(int32_t* out_x, int32_t* out_y, int32_t side,
                                   const int32_t* excluded_x, const int32_t* excluded_y,
                                   int32_t excluded_count, int32_t margin) {
    board_view_sync();
    rank_reset(complement_slots);
    const SearchArea area = search_area(margin);
    mark_excluded_cells(excluded_cells, area, excluded_x, excluded_y, excluded_count);
    for (int32_t x = area.x_begin; x < area.x_end; ++x) {
        for (int32_t y = area.y_begin; y < area.y_end; ++y) {
            if (game.board[x][y] != CELL_EMPTY || excluded_cells[x][y]) continue;
            rank_offer(complement_slots, x, y, view_score(x, y, side, true));
        }
    }
    return rank_write(complement_slots, out_x, out_y);
}

} // namespace

int32_t rank_complementary_cells(int32_t* out_x, int32_t* out_y, int32_t side,
                                 const int32_t* excluded_x, const int32_t* excluded_y,
                                 int32_t excluded_count, int32_t margin) {
    int32_t count = 0;
    if (!complement_from_board_pass(out_x, out_y, side, excluded_x, excluded_y, excluded_count,
                                    margin, count))
        return rank_complementary_by_pass(out_x, out_y, side, excluded_x, excluded_y,
                                          excluded_count, margin);
#ifdef OMBRIX_CROSS_CHECKS
    // The pass over the area must give the same cells.
    int32_t pass_x[COMPLEMENT_RANK_SIZE], pass_y[COMPLEMENT_RANK_SIZE];
    assert(rank_complementary_by_pass(pass_x, pass_y, side, excluded_x, excluded_y, excluded_count,
                                      margin) == count);
    for (int32_t i = 0; i < count; ++i) assert(pass_x[i] == out_x[i] && pass_y[i] == out_y[i]);
#endif
    return count;
}

int32_t rank_listed_cells(int32_t* out_x, int32_t* out_y, int32_t side, const int32_t* in_x,
                          const int32_t* in_y, int32_t in_count) {
    board_view_sync();
    rank_reset(list_slots);
    // A repeated cell is scored and entered once for each time it is listed.
    for (int32_t i = 0; i < in_count; ++i) {
        if (game.board[in_x[i]][in_y[i]] != CELL_EMPTY) continue;
        rank_offer(list_slots, in_x[i], in_y[i], view_score(in_x[i], in_y[i], side, false));
    }
    return rank_write(list_slots, out_x, out_y);
}

namespace {

struct RankingsCopy {
    BoardView view;
    RankSlots<BOARD_RANK_SIZE> board_slots;
    RankSlots<COMPLEMENT_RANK_SIZE> complement_slots;
    RankSlots<LIST_RANK_SIZE> list_slots;
    DefenceRanking defence_ranking;
    AreaCache area_cache;
};
std::unique_ptr<RankingsCopy> rankings_copy;

} // namespace

void save_rankings() {
    if (!rankings_copy) rankings_copy = std::make_unique<RankingsCopy>();
    *rankings_copy = {board_view, board_slots,     complement_slots,
                      list_slots, defence_ranking, area_cache};
}

void restore_rankings() {
    const RankingsCopy& c = *rankings_copy;
    board_view = c.view;
    board_slots = c.board_slots;
    complement_slots = c.complement_slots;
    list_slots = c.list_slots;
    defence_ranking = c.defence_ranking;
    area_cache = c.area_cache;
}
