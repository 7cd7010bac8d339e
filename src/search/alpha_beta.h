// Depth-limited negamax with alpha-beta pruning and the threat rules at every node.
#pragma once

#include <cstdint>

#include "search/threat_rules.h"

// Before candidate i, a node whose best score has reached entry i stops.
extern const int32_t RANK_STOP_SCORES[MAX_CANDIDATES];

// Value of the position for `player` to move, searched `depth` plies deep (forced replies to
// fours not counted); fail-soft. The board is left as found.
int32_t alpha_beta(int32_t player, int32_t depth, int32_t alpha, int32_t beta);
