// The threat finder, rankings and evaluation the search calls: the fast forms, or the
// straightforward ones for the reference benchmark.
#pragma once

#include <cstdint>

#include "threats/threat_finder.h"

struct SearchBackend {
    void (*find_threats)(ThreatList& out_list, int32_t side, int32_t kind, int32_t lookahead);
    int32_t (*rank_board_cells)(int32_t* out_x, int32_t* out_y, int32_t side, int32_t margin);
    int32_t (*rank_complementary_cells)(int32_t* out_x, int32_t* out_y, int32_t side,
                                        const int32_t* excluded_x, const int32_t* excluded_y,
                                        int32_t excluded_count, int32_t margin);
    int32_t (*rank_listed_cells)(int32_t* out_x, int32_t* out_y, int32_t side, const int32_t* in_x,
                                 const int32_t* in_y, int32_t in_count);
    int32_t (*evaluate_position)(int32_t side);
    int32_t (*evaluate_after_move)(int32_t player, int32_t x, int32_t y);
};

extern const SearchBackend FAST_BACKEND;
extern const SearchBackend REFERENCE_BACKEND;

// Worker thread only; set before a search starts.
extern SearchBackend search_backend;
