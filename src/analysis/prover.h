// The threat-space prover: whether a side can force five in a row by a sequence of fours
// (VCF) or of fours and threes (VCT), whatever the other side does. Five or more in a row
// wins; a full board is a draw. It works on its own copy of the position, never on the
// brain's board, and the brain does not link it.
//
// Every defence counts. Against a four: its one cell, or the defender's own five. Against a
// three (any move after which the attacker has a move that makes two fives at once): every
// cell that leaves the attacker without such a move, and every four the defender can make
// first, which gains a tempo; the defender's fours are followed move by move, so its own VCF
// is always in the tree. A defence outside that set loses to the attacker's double threat on
// the next move, which is why the set is complete.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/position.h"

enum class Proof {
    WIN,     // proven: the attacker wins against every defence
    NO_WIN,  // proven: there is no such sequence (of fours for VCF, of fours and threes for VCT)
    UNKNOWN, // the budget ran out first
};

struct ProverBudget {
    bool threes = true; // VCT; false: fours only (VCF)
    int64_t max_nodes = 200000;
    int32_t max_moves = 30; // the longest sequence looked for, in the attacker's moves
    int32_t time_ms = 0;    // above 0: a time limit as well
};

struct ProverPoint {
    int32_t x, y;
};

struct ProofResult {
    Proof proof = Proof::UNKNOWN;
    // For WIN: the attacker's moves up to and including the five, and the line played against
    // the longest defence (both sides' moves, from the position given).
    int32_t moves = 0;
    std::vector<ProverPoint> line;
    // For NO_WIN with the defender to move: a defence after which the attack fails.
    bool has_refutation = false;
    ProverPoint refutation{};
    int64_t nodes = 0;
};

// The prover's board: cells 0 empty, 1 and 2 the sides, 3 a point no side may use.
struct ProverBoard {
    int32_t width = 0, height = 0;
    int8_t cell[20][20] = {};
};

// The board of a position: CELL_OWN stones as side 1, CELL_OPPONENT as side 2.
ProverBoard prover_board(const Position& position);

// Proves or refutes that `attacker` (1 or 2) forces a five. With `attacker_to_move` the
// attacker moves first; otherwise the defender moves first, and the attacker must already
// threaten (a four, or a move that makes two fives): without a threat the defender is free and
// the answer is NO_WIN. A position where a five is already on the board is not asked about.
ProofResult prove(const ProverBoard& board, int32_t attacker, bool attacker_to_move,
                  const ProverBudget& budget);

// True when the stone of `side` at (x, y), played on `board`, makes five or more in a row.
bool prover_makes_five(const ProverBoard& board, int32_t x, int32_t y, int32_t side);
