// Operations on threat lists: their defence cells, and the cells that answer them all.
#pragma once

#include <cstdint>

#include "threats/threat_finder.h"

// Writes the defence cells of the `count` records, in order, unmerged; returns how many.
int32_t collect_defence_cells(int32_t* out_x, int32_t* out_y, const ThreatRecord* list,
                              int32_t count);

// Writes the defence cells common to every record (first record's order) and their number;
// returns 1 when there is one. Lists of one record or none return 0 and write nothing.
int32_t common_defence_cells(const ThreatRecord* list, int32_t count, int32_t* out_x,
                             int32_t* out_y, int32_t& out_count);
