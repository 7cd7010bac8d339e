// Proven verdicts: the prover asked for each side, on the position or after a move.
#include "analysis/verdict.h"

#include "eval/score.h"
#include "protocol/game_state.h"

namespace {

constexpr int32_t SIDE_TO_MOVE = 1;
// Cell values on the prover's board as well as the sides handed to prove; 0 marks an empty cell.
constexpr int32_t OTHER_SIDE = 2;

bool board_full(const ProverBoard& b) {
    for (int32_t x = 0; x < b.width; ++x)
        for (int32_t y = 0; y < b.height; ++y)
            if (b.cell[x][y] == 0) return false;
    return true;
}

} // namespace

ProverBudget proof_budget(int64_t nodes) {
    ProverBudget budget;
    budget.threes = true;
    budget.max_nodes = nodes;
    return budget;
}

Verdict prove_position(const Position& position, int64_t nodes) {
    Verdict v;
    const ProverBoard b = prover_board(position);
    if (board_full(b)) return v;
    const ProverBudget budget = proof_budget(nodes);
    ProofResult r = prove(b, SIDE_TO_MOVE, true, budget);
    v.nodes = r.nodes;
    if (r.proof == Proof::WIN) {
        v.kind = Verdict::WIN, v.moves = r.moves, v.line = r.line;
        return v;
    }
    // The third argument tells whether the side asked about moves first, so it is false here. Each
    // question gets the full budget, and v.nodes sums both.
    r = prove(b, OTHER_SIDE, false, budget);
    v.nodes += r.nodes;
    if (r.proof == Proof::WIN) v.kind = Verdict::LOSS, v.moves = r.moves, v.line = r.line;
    return v;
}

Proof side_to_move_wins(const Position& position, int64_t nodes, int64_t& used) {
    used = 0;
    if (check_position(position) != PositionState::PLAYABLE) return Proof::UNKNOWN;
    const ProofResult r = prove(prover_board(position), SIDE_TO_MOVE, true, proof_budget(nodes));
    used = r.nodes;
    return r.proof;
}

Verdict prove_move(const Position& position, int32_t x, int32_t y, int64_t nodes) {
    Verdict v;
    ProverBoard b = prover_board(position);
    if (x < 0 || y < 0 || x >= b.width || y >= b.height || b.cell[x][y] != 0) return v;
    // Tested while the cell is still empty: a five ends the game, so no proof is run and nodes
    // stays 0.
    if (prover_makes_five(b, x, y, SIDE_TO_MOVE)) {
        v.kind = Verdict::WIN, v.moves = 1, v.line = {{x, y}};
        return v;
    }
    b.cell[x][y] = SIDE_TO_MOVE;
    if (board_full(b)) return v;
    const ProverBudget budget = proof_budget(nodes);
    // With the stone placed the turn has passed, so the flags are the reverse of those in
    // prove_position.
    ProofResult r = prove(b, SIDE_TO_MOVE, false, budget);
    v.nodes = r.nodes;
    if (r.proof == Proof::WIN) {
        v.kind = Verdict::WIN, v.moves = r.moves + 1;
        v.line.push_back({x, y});
        v.line.insert(v.line.end(), r.line.begin(), r.line.end());
        return v;
    }
    // The defence stays set even if the next proof turns the verdict into a loss.
    if (r.proof == Proof::NO_WIN && r.has_refutation)
        v.has_defence = true, v.defence = r.refutation;
    r = prove(b, OTHER_SIDE, true, budget);
    v.nodes += r.nodes;
    if (r.proof == Proof::WIN) {
        // No + 1 here: moves counts the opponent's moves, although the line starts with the
        // mover's.
        v.kind = Verdict::LOSS, v.moves = r.moves;
        v.line.push_back({x, y});
        v.line.insert(v.line.end(), r.line.begin(), r.line.end());
    }
    return v;
}

int32_t proven_score(const Verdict& verdict) {
    if (verdict.kind == Verdict::NONE) return 0;
    // Quicker wins score higher: N = 1 gives SCORE_FIVE - 1, N = 3 gives SCORE_FIVE - 5. Negated,
    // a slower loss scores better than a quick one.
    const int32_t score = SCORE_FIVE + 1 - 2 * verdict.moves;
    return verdict.kind == Verdict::WIN ? score : -score;
}
