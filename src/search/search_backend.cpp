// The two sets of search primitives.
#include "search/search_backend.h"

#include "eval/evaluation.h"
#include "eval/evaluation_reference.h"
#include "eval/ranking.h"
#include "eval/ranking_reference.h"
#include "threats/threat_finder_reference.h"

// Binds the search's six primitives into two interchangeable tables; the threat rules call through
// the live copy, so one assignment switches them all together.
const SearchBackend FAST_BACKEND = {find_threats,      rank_board_cells,  rank_complementary_cells,
                                    rank_listed_cells, evaluate_position, evaluate_after_move};

const SearchBackend REFERENCE_BACKEND = {
    find_threats_reference,      rank_board_cells_reference,  rank_complementary_cells_reference,
    rank_listed_cells_reference, evaluate_position_reference, evaluate_after_move_reference};

// A copy, not a reference: assigning another table here leaves both constants intact, so
// FAST_BACKEND can be assigned back afterwards.
SearchBackend search_backend = FAST_BACKEND;
