// Proven verdicts: what the threat-space prover settles about a position or a move, in the
// analysis's terms (the side to move's view, forced results counted in the winner's moves).
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/position.h"
#include "analysis/prover.h"

struct Verdict {
    enum Kind { NONE, WIN, LOSS } kind = NONE;
    int32_t moves = 0;             // the winner's moves, its five included
    std::vector<ProverPoint> line; // the proof's line (for a move: the move first)
    bool has_defence = false;      // a defence that refutes a claimed win of the move
    ProverPoint defence{};
    int64_t nodes = 0;
};

// The prover's budget for one question: fours and threes, nodes and time.
ProverBudget proof_budget(int64_t nodes);

// The default nodes of one question, and of the walk back over a game's turning point.
constexpr int64_t PROOF_NODES = 20000;
constexpr int64_t DEEP_PROOF_NODES = 100000;

// Whether the side to move (CELL_OWN) of a playable position has a proven forced win, or a
// proven forced loss (the opponent threatens and no defence holds).
Verdict prove_position(const Position& position, int64_t nodes = PROOF_NODES);

// The prover's raw answer to whether the side to move forces a win (fours and threes, its move
// first): WIN, NO_WIN (no such sequence at all) or UNKNOWN, which is also the answer for a
// position that is not playable (a five on the board, a full board). `used` gets the nodes.
Proof side_to_move_wins(const Position& position, int64_t nodes, int64_t& used);

// The same for the side to move's move (x, y): after it, a proven win of the mover (the move
// counted) or a proven loss. When the mover's win is refuted, the defence that refutes it.
Verdict prove_move(const Position& position, int32_t x, int32_t y, int64_t nodes = PROOF_NODES);

// The score of a proven result on the engine's scale: a win in N moves scores as the search
// scores it, SCORE_FIVE + 1 - 2N; a loss its negation; 0 for none.
int32_t proven_score(const Verdict& verdict);
