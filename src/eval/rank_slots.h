// The slots of a ranking: the best cells seen so far and their scores, best first.
#pragma once

#include <algorithm>
#include <cstdint>

#include "eval/ranking.h"
#include "eval/score.h"
#include "protocol/game_state.h"

// Start value of every slot: the search's no-move score, below any cell score (never < 0),
// so every scored cell finds a place while a slot is free.
constexpr int32_t RANK_SLOT_START = SCORE_NO_MOVE;

// One ranked cell: its score and place, eight bytes, so that moving a slot is one move.
struct RankSlot {
    int32_t score;
    int16_t x, y;
};

// One ranking's slots, best first. Worker thread only; each ranking has its own instance.
template <int32_t Capacity> struct RankSlots {
    RankSlot slot[Capacity];
    int32_t filled;
};

template <int32_t Capacity> inline void rank_reset(RankSlots<Capacity>& slots) {
    for (RankSlot& s : slots.slot) s.score = RANK_SLOT_START;
    slots.filled = 0;
}

// Offers a scored cell. Strict comparisons: a tie with the last slot stays out, and a new
// cell never passes one of equal score, so the cell visited first wins every tie. The cell
// moves up past every worse slot, as neighbour exchanges from the last slot would move it.
template <int32_t Capacity>
inline void rank_offer(RankSlots<Capacity>& slots, int32_t x, int32_t y, int32_t score) {
    if (score <= slots.slot[Capacity - 1].score) return;
    if (slots.filled < Capacity) ++slots.filled;
    int32_t i = Capacity - 1;
    for (; i > 0 && slots.slot[i - 1].score < score; --i) slots.slot[i] = slots.slot[i - 1];
    slots.slot[i] = {score, static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// Copies the filled entries out; the caller's arrays past the count stay as they were.
template <int32_t Capacity>
inline int32_t rank_write(const RankSlots<Capacity>& slots, int32_t* out_x, int32_t* out_y) {
    for (int32_t i = 0; i < slots.filled; ++i) {
        out_x[i] = slots.slot[i].x;
        out_y[i] = slots.slot[i].y;
    }
    return slots.filled;
}

// Marks the cells the complementary ranking leaves out on a grid laid out like the board.
// Only the area is read, so only the area needs clearing; stale marks elsewhere are cleared
// by whichever later call reads them.
inline void mark_excluded_cells(bool (&excluded)[BOARD_CAPACITY][BOARD_CAPACITY],
                                const SearchArea& area, const int32_t* excluded_x,
                                const int32_t* excluded_y, int32_t excluded_count) {
    for (int32_t x = area.x_begin; x < area.x_end; ++x)
        std::fill(excluded[x] + area.y_begin, excluded[x] + area.y_end, false);
    for (int32_t i = 0; i < excluded_count; ++i) excluded[excluded_x[i]][excluded_y[i]] = true;
}
