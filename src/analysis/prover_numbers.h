// The threat-space prover's proof-number search on its own, without the deepening search that
// `prove` runs first: for the tests, since the deepening search settles every small position
// before the proof-number search would start.
#pragma once

#include "analysis/prover.h"

ProofResult prove_by_numbers(const ProverBoard& board, int32_t attacker, bool attacker_to_move,
                             const ProverBudget& budget);
