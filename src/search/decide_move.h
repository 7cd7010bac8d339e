// The engine's move decision: threat rules, then iterative deepening under a time budget.
#pragma once

#include <cstdint>

// The last nominal depth iterative deepening may reach; the benchmark lowers it.
extern int32_t search_max_depth;

// Sets x, y to the engine's move for the position on the board; returns its score.
int32_t decide_move(int32_t& x, int32_t& y);
