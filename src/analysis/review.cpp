// Game review: each move judged in one search of its position, forced results proven, and the
// marks placed by what the prover and the winning chance show.
#include "analysis/review.h"

#include <algorithm>
#include <cmath>

#include "analysis/saved_brain.h"
#include "analysis/verdict.h"
#include "eval/score.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"

namespace {

// The winning chance's scale: fitted by maximum likelihood to 150 self-play games (2937
// positions with ordinary scores), each position's score at the default budget against who won
// the game; docs/analysis.md has the fit.
constexpr double CHANCE_SCALE = 360.0;

// Drops of the mover's winning chance that mark a move: a tenth an inaccuracy, a fifth a
// mistake. Forced results are marked only where proven: a losing move or a missed win.
constexpr double INACCURACY_DROP = 0.10;
constexpr double MISTAKE_DROP = 0.20;

bool is_win(int32_t score) {
    return score > SCORE_DECISIVE;
}

int32_t last_depth_of(ReviewBudget budget) {
    return budget.depth > 0     ? budget.depth
           : budget.time_ms > 0 ? MAX_ANALYSIS_DEPTH
                                : DEFAULT_REVIEW_DEPTH;
}

int64_t proof_nodes_of(ReviewBudget budget) {
    return budget.proof_nodes > 0 ? budget.proof_nodes : PROOF_NODES;
}

// The position before move `ply` (or after the last move), from the view of `to_move`.
Position position_at(const Game& g, size_t ply, int32_t to_move) {
    Position p;
    p.width = g.width, p.height = g.height;
    auto add = [&](const GameStone& s) {
        p.stones.push_back({s.x, s.y, s.colour == to_move ? CELL_OWN : CELL_OPPONENT});
    };
    for (const GameStone& s : g.setup) add(s);
    for (size_t i = 0; i < ply; ++i) add(g.moves[i]);
    return p;
}

// The side to move at position `ply`: the mover of that move, or after the last move the other.
int32_t mover_at(const Game& g, size_t ply) {
    return ply < g.moves.size() ? g.moves[ply].colour : 3 - g.moves.back().colour;
}

// The line of CELL_OWN's move (x, y) on the live board, as the analysis walks it.
Candidate line_of(int32_t x, int32_t y, int32_t score, int32_t depth) {
    Candidate c{};
    c.x = x, c.y = y, c.score = score, c.search_score = score;
    start_analysis_clock(0);
    walk_line(c, CELL_OWN, std::max(depth, 1));
    return c;
}

} // namespace

double winning_chance(int32_t score, bool proven) {
    if (!proven && is_decisive(score))
        score = score > 0 ? ESTIMATE_CHANCE_SCORE : -ESTIMATE_CHANCE_SCORE;
    if (score > SCORE_DECISIVE) return 1.0;
    if (score < -SCORE_DECISIVE) return 0.0;
    return 1.0 / (1.0 + std::exp(-score / CHANCE_SCALE));
}

Mark chance_mark(int32_t before, bool before_proven, int32_t after, bool after_proven) {
    const double drop = winning_chance(before, before_proven) - winning_chance(after, after_proven);
    if (drop >= MISTAKE_DROP) return Mark::MISTAKE;
    if (drop >= INACCURACY_DROP) return Mark::INACCURACY;
    return Mark::NONE;
}

const char* mark_name(Mark mark) {
    switch (mark) {
    case Mark::NONE:
        break;
    case Mark::INACCURACY:
        return "inaccuracy";
    case Mark::MISTAKE:
        return "mistake";
    case Mark::LOSING:
        return "losing";
    case Mark::MISSED_WIN:
        return "missed-win";
    }
    return "";
}

bool review_position(const Position& position, ReviewBudget budget, PositionScore& out) {
    out = PositionScore{};
    const PositionState state = check_position(position);
    if (state == PositionState::BAD) return false;
    if (state == PositionState::WON) {
        // A five on the board: the side to move has lost (or, with a five of its own, won).
        Position mine{position.width, position.height, {}};
        for (const PositionStone& t : position.stones)
            if (t.c == CELL_OWN) mine.stones.push_back(t);
        out.score = check_position(mine) == PositionState::WON ? SCORE_FIVE : -SCORE_FIVE;
        out.proven = true;
        return true;
    }
    if (state != PositionState::PLAYABLE) return true;
    SavedBrain saved;
    save_brain(saved);
    set_up_position(position);
    const Verdict proof = prove_position(position, proof_nodes_of(budget));
    start_analysis_clock(budget.depth > 0 ? 0 : budget.time_ms);
    Judgement j;
    if (judge_move(-1, -1, last_depth_of(budget), j)) {
        out.score = j.best_score, out.depth = j.depth, out.has_best = true;
        out.best = line_of(j.best_x, j.best_y, out.score, out.depth);
    }
    if (proof.kind != Verdict::NONE) {
        out.score = proven_score(proof), out.proven = true;
        if (proof.kind == Verdict::WIN) {
            out.has_best = true;
            out.best = Candidate{};
            out.best.x = proof.line[0].x, out.best.y = proof.line[0].y;
            out.best.score = out.score, out.best.proven = true;
            out.best.line_length = std::min<int32_t>(MAX_LINE_MOVES, int32_t(proof.line.size()));
            for (int32_t i = 0; i < out.best.line_length; ++i)
                out.best.line_x[i] = proof.line[i].x, out.best.line_y[i] = proof.line[i].y;
        }
    }
    out.best.proven = out.proven;
    restore_brain(saved);
    return true;
}

std::string check_game(const Game& g) {
    if (g.width < MIN_BOARD_SIZE || g.width > BOARD_CAPACITY || g.height < MIN_BOARD_SIZE ||
        g.height > BOARD_CAPACITY)
        return "board size " + std::to_string(g.width) + "x" + std::to_string(g.height) +
               " (5 to 20 are played)";
    Board cells{};
    bool over = false;
    auto place = [&](const GameStone& s, const std::string& what) -> std::string {
        if (over) return what + " after five in a row";
        if (!on_grid({g.width, g.height}, s.x, s.y)) return what + " off the board";
        if (cells[s.x][s.y] != CELL_EMPTY) return what + " on a taken point";
        cells[s.x][s.y] = s.colour;
        return "";
    };
    for (const GameStone& s : g.setup)
        if (std::string e = place(s, "set-up stone"); !e.empty()) return e;
    Position p;
    p.width = g.width, p.height = g.height;
    for (const GameStone& s : g.setup) p.stones.push_back({s.x, s.y, s.colour});
    if (check_position(p) == PositionState::WON) return "five in a row among the set-up stones";
    for (size_t i = 0; i < g.moves.size(); ++i) {
        const GameStone& m = g.moves[i];
        if (std::string e = place(m, "move " + std::to_string(i + 1)); !e.empty()) return e;
        p.stones.push_back({m.x, m.y, m.colour});
        over = check_position(p) == PositionState::WON;
    }
    return "";
}

size_t review_begin(GameReviewRun& run, const Game& game, ReviewBudget budget) {
    run = GameReviewRun{};
    run.game = game;
    run.budget = budget;
    run.positions.resize(game.moves.empty() ? 0 : game.moves.size() + 1);
    run.next =
        std::min<size_t>(static_cast<size_t>(std::max(game.assigned, 0)), run.positions.size());
    return run.positions.size() - run.next;
}

bool review_step(GameReviewRun& run) {
    const Game& g = run.game;
    if (run.next >= run.positions.size()) return false;
    const size_t ply = run.next++;
    JudgedPosition& at = run.positions[ply];
    const Position p = position_at(g, ply, mover_at(g, ply));
    const PositionState state = check_position(p);
    at.five = state == PositionState::WON;
    at.full = state == PositionState::FULL;
    if (state != PositionState::PLAYABLE) return true;
    at.proof = prove_position(p, proof_nodes_of(run.budget));
    if (ply < g.moves.size()) {
        SavedBrain saved;
        save_brain(saved);
        set_up_position(p);
        start_analysis_clock(run.budget.depth > 0 ? 0 : run.budget.time_ms);
        at.searched =
            judge_move(g.moves[ply].x, g.moves[ply].y, last_depth_of(run.budget), at.judgement);
        restore_brain(saved);
    }
    return true;
}

namespace {

// The prover's nodes, in questions of the larger budget, that the walk back's search for a move
// that holds may use at one position, and that the questions after the game's positions (the
// walk back, the missed wins) may use in all: a game of points each slow to prove must not
// stall the review (the page gives one call a minute).
constexpr int64_t SWEEP_QUESTIONS = 10;
constexpr int64_t WALK_QUESTIONS = 30;

// The depth that orders the opponent's replies tried against a win that may have been missed.
constexpr int32_t REFUTATION_DEPTH = 2;

int64_t deep_nodes_of(ReviewBudget budget) {
    return budget.proof_nodes > 0 ? 5 * budget.proof_nodes : DEEP_PROOF_NODES;
}

// The side to move's proven result at `ply` (asked again with the larger budget when `deep`
// and not yet settled), as a Verdict kind.
Verdict::Kind proven_at(GameReviewRun& run, size_t ply, bool deep) {
    JudgedPosition& at = run.positions[ply];
    if (at.five) return Verdict::LOSS; // the side to move faces a five
    if (at.full) return Verdict::NONE;
    if (deep && at.proof.kind == Verdict::NONE && !at.deep) {
        at.deep = true;
        at.proof = prove_position(position_at(run.game, ply, mover_at(run.game, ply)),
                                  deep_nodes_of(run.budget));
    }
    return at.proof.kind;
}

// Whether `colour` is proven lost at position `ply`.
bool lost_at(GameReviewRun& run, size_t ply, int32_t colour, bool deep) {
    const Verdict::Kind k = proven_at(run, ply, deep);
    return mover_at(run.game, ply) == colour ? k == Verdict::LOSS : k == Verdict::WIN;
}

// What the walk back finds at a position where the mover is not proven lost and its move played
// leads to a proven loss: a move that holds, or that the position is lost whatever it plays.
// OPEN: no answer (the position was not searched, or the sweep used up its nodes).
enum class Hold { MOVE, LOST, OPEN };

// The move that holds at position m: the judging search's best when that is another move and
// the prover does not show it lost (asked with the larger budget), else the best root candidate
// at the judging depth that it does not show lost, else any other point it does not show lost.
// The move's score is the search's at the judging depth. When every point is proven lost, that
// is a proof of the position's loss (its longest loss, `played_moves` long for the move played):
// it becomes the position's proof. The brain's state is left as it was.
Hold holding_move(GameReviewRun& run, size_t m, int32_t played_moves, int32_t& x, int32_t& y,
                  int32_t& score) {
    JudgedPosition& at = run.positions[m];
    if (!at.searched) return Hold::OPEN;
    const GameStone& played = run.game.moves[m];
    const Position p = position_at(run.game, m, played.colour);
    const int64_t nodes = deep_nodes_of(run.budget);
    const Judgement& j = at.judgement;
    // The points asked about, so that the sweep over the board does not ask twice, and the
    // longest loss among them.
    bool asked[BOARD_CAPACITY][BOARD_CAPACITY] = {};
    asked[played.x][played.y] = true;
    Verdict longest;
    longest.kind = Verdict::LOSS, longest.moves = played_moves;
    longest.line = {{played.x, played.y}};
    int64_t spent = 0;
    const int64_t most = std::min(SWEEP_QUESTIONS * nodes, run.walk_nodes);
    auto holds = [&](int32_t cx, int32_t cy) {
        if (asked[cx][cy] || spent >= most) return false;
        asked[cx][cy] = true;
        Verdict v = prove_move(p, cx, cy, nodes);
        spent += v.nodes;
        if (v.kind != Verdict::LOSS) return true;
        if (v.moves > longest.moves) longest = std::move(v);
        return false;
    };
    if (holds(j.best_x, j.best_y)) {
        run.walk_nodes -= spent;
        x = j.best_x, y = j.best_y, score = j.best_score;
        return Hold::MOVE;
    }
    SavedBrain saved;
    save_brain(saved);
    set_up_position(p);
    start_analysis_clock(0);
    MoveChoice choice{};
    Hold hold = Hold::LOST;
    if (best_kept_move(std::max(j.depth, 1), holds, choice)) {
        x = choice.x, y = choice.y, score = choice.score;
        hold = Hold::MOVE;
    }
    // Beyond the engine's candidates: every other point.
    for (int32_t cx = 0; hold == Hold::LOST && cx < p.width; ++cx)
        for (int32_t cy = 0; cy < p.height; ++cy) {
            if (!is_free_cell(cx, cy) || !holds(cx, cy)) continue;
            Judgement alone;
            start_analysis_clock(0);
            hold = judge_move(cx, cy, std::max(j.depth, 1), alone) ? Hold::MOVE : Hold::OPEN;
            x = cx, y = cy, score = alone.played_score;
            break;
        }
    restore_brain(saved);
    run.walk_nodes -= spent;
    if (hold == Hold::LOST && spent >= most) return Hold::OPEN;
    if (hold == Hold::LOST) at.proof = longest, at.deep = true;
    return hold;
}

bool best_is_played(const JudgedPosition& at, const GameStone& move) {
    return at.searched && at.judgement.best_x == move.x && at.judgement.best_y == move.y;
}

// The proven score, from the side to move's view, of a settled position.
int32_t settled_score(const JudgedPosition& at) {
    if (at.five) return -SCORE_FIVE;
    return proven_score(at.proof);
}

// Whether the opponent, to move after move `ply`, has a reply after which the prover shows the
// mover without any forced win and the search, at the judging depth, sees none either: the reply
// played first, then the opponent's root candidates (best first at a shallow depth). The brain's
// state is left as it was.
bool win_refuted(GameReviewRun& run, size_t ply) {
    const Game& g = run.game;
    const int32_t mover = g.moves[ply].colour;
    const int64_t nodes = deep_nodes_of(run.budget);
    const int32_t depth = std::max(run.positions[ply].judgement.depth, 1);
    // Each question's nodes come out of what the walk back has left.
    auto no_win = [&](const Position& p) {
        if (run.walk_nodes <= 0) return false;
        int64_t used = 0;
        const bool none = side_to_move_wins(p, nodes, used) == Proof::NO_WIN;
        run.walk_nodes -= used;
        return none;
    };
    if (ply + 2 < run.positions.size()) {
        const JudgedPosition& reply = run.positions[ply + 2];
        if (reply.five) return true; // the reply made five
        if (no_win(position_at(g, ply + 2, mover)))
            return !(reply.searched && is_win(reply.judgement.best_score));
    }
    const Position after = position_at(g, ply + 1, mover);
    const ProverBoard board = prover_board(after);
    auto answered = [&](int32_t x, int32_t y) {
        Position q = after;
        q.stones.push_back({x, y, CELL_OPPONENT});
        return q;
    };
    auto refutes = [&](int32_t x, int32_t y) {
        return prover_makes_five(board, x, y, 2) || no_win(answered(x, y));
    };
    SavedBrain saved;
    save_brain(saved);
    set_up_position(position_at(g, ply + 1, 3 - mover));
    start_analysis_clock(0);
    MoveChoice choice{};
    bool refuted = best_kept_move(REFUTATION_DEPTH, refutes, choice);
    if (refuted && !prover_makes_five(board, choice.x, choice.y, 2)) {
        set_up_position(answered(choice.x, choice.y));
        start_analysis_clock(0);
        Judgement j;
        refuted = judge_move(-1, -1, depth, j) && !is_win(j.best_score);
    }
    restore_brain(saved);
    return refuted;
}

// The walk back proved `colour` lost at position q, earlier than the scores were read: the move
// played there and the move before it read the proven result, and the loss is dated from q.
void settle_lost(GameReview& review, const GameReviewRun& run, size_t q, int32_t colour) {
    const JudgedPosition& at = run.positions[q];
    const int32_t score = at.five ? -SCORE_FIVE : proven_score(at.proof);
    if (q < review.moves.size() && review.moves[q].judged)
        review.moves[q].before = score, review.moves[q].before_proven = true;
    if (q >= 1 && review.moves[q - 1].judged)
        review.moves[q - 1].after = -score, review.moves[q - 1].after_proven = true;
    review.lost_from[colour] = std::min(review.lost_from[colour], static_cast<int32_t>(q));
}

} // namespace

GameReview review_finish(GameReviewRun& run) {
    const Game& g = run.game;
    GameReview review;
    review.moves.resize(g.moves.size());
    if (g.moves.empty()) return review;
    SavedBrain saved;
    save_brain(saved);
    const size_t first =
        static_cast<size_t>(std::min<int32_t>(std::max(g.assigned, 0), int32_t(g.moves.size())));
    run.walk_nodes = WALK_QUESTIONS * deep_nodes_of(run.budget);
    // 1. Scores: the proven result where there is one, else the judging search's.
    for (size_t ply = first; ply < g.moves.size(); ++ply) {
        MoveReview& r = review.moves[ply];
        const JudgedPosition& at = run.positions[ply];
        const JudgedPosition& next = run.positions[ply + 1];
        r.judged = true;
        r.depth = at.judgement.depth;
        if (at.searched) {
            r.before = at.judgement.best_score, r.after = at.judgement.played_score;
            r.has_best = true;
            r.best = Candidate{};
            r.best.x = at.judgement.best_x, r.best.y = at.judgement.best_y;
            r.best.score = r.before;
            // The depth reached: the shallowest search that did not stop at a forced result.
            const bool stopped_early =
                is_decisive(at.judgement.best_score) && is_decisive(at.judgement.played_score);
            if (!stopped_early)
                review.depth = review.depth == 0 ? r.depth : std::min(review.depth, r.depth);
        }
        if (at.proof.kind != Verdict::NONE) {
            r.before = proven_score(at.proof), r.before_proven = true;
            if (at.proof.kind == Verdict::WIN) {
                r.has_best = true;
                r.best = Candidate{};
                r.best.x = at.proof.line[0].x, r.best.y = at.proof.line[0].y;
                r.best.score = r.before, r.best.proven = true;
            }
        }
        if (next.five || next.proof.kind != Verdict::NONE) {
            r.after = -settled_score(next), r.after_proven = true;
            if (next.five) r.after = SCORE_FIVE;
        } else if (next.full) {
            r.after = 0, r.after_proven = false;
        }
    }
    // 2. Losing moves: where a side is first proven lost, walk back to the last move of its
    // own that was not already lost, and mark it with a move there that the prover does not
    // show lost (the engine's own choice may be proven to lose; then another candidate is).
    for (int32_t colour : {1, 2}) {
        bool lost = false;
        for (size_t k = first; k < run.positions.size(); ++k) {
            const bool now = lost_at(run, k, colour, false);
            if (now && !lost && review.lost_from[colour] < 0) {
                review.lost_from[colour] = static_cast<int32_t>(k);
                review.loss_unmarked[colour] = true;
            }
            if (now && !lost) {
                // The last move of `colour` before position k.
                int64_t j = static_cast<int64_t>(k) - 1;
                if (j >= 0 && g.moves[size_t(j)].colour != colour) --j;
                for (int32_t steps = 0; steps < 8; ++steps) {
                    if (j < static_cast<int64_t>(first)) {
                        review.lost_in_opening[colour] = true;
                        review.loss_unmarked[colour] = false;
                        break;
                    }
                    const size_t m = static_cast<size_t>(j);
                    if (lost_at(run, m, colour, true)) {
                        settle_lost(review, run, m, colour);
                        j -= 2; // already lost before this move: the loss began earlier
                        continue;
                    }
                    if (m >= 1 && lost_at(run, m - 1, colour, true)) {
                        settle_lost(review, run, m - 1, colour);
                        j -= 2; // the opponent was proven winning before it
                        continue;
                    }
                    // The length of the loss the move played leads to, in the winner's moves.
                    const JudgedPosition& after = run.positions[m + 1];
                    int32_t loss_moves = after.five ? 1 : after.proof.moves;
                    if (!lost_at(run, m + 1, colour, false) && m + 2 < run.positions.size()) {
                        const JudgedPosition& reply = run.positions[m + 2];
                        loss_moves = (reply.five ? 1 : reply.proof.moves) + 1;
                    }
                    int32_t hx = -1, hy = -1, held = 0;
                    const Hold hold = holding_move(run, m, loss_moves, hx, hy, held);
                    if (hold == Hold::MOVE) {
                        MoveReview& r = review.moves[m];
                        r.mark = Mark::LOSING;
                        review.loss_unmarked[colour] = false;
                        if (!r.before_proven) {
                            r.before = held;
                            r.has_best = true;
                            r.best = Candidate{};
                            r.best.x = hx, r.best.y = hy, r.best.score = held;
                        }
                        if (!r.after_proven)
                            r.after = -(SCORE_FIVE + 1 - 2 * loss_moves), r.after_proven = true;
                        break;
                    }
                    if (hold == Hold::LOST) {
                        // Lost whatever it played: the loss began earlier.
                        settle_lost(review, run, m, colour);
                        j -= 2;
                        continue;
                    }
                    break; // no answer: nothing is marked
                }
            }
            lost = now;
        }
    }
    // 3. Missed wins, once the walk back has settled what it could: a proven win before; after
    // the move none proven (asked again with the larger budget), and a reply after which the
    // prover shows the mover without any forced win and the search sees none. A move after which
    // the win is merely not proven is not marked: it may well still win.
    for (size_t ply = first; ply < g.moves.size(); ++ply) {
        MoveReview& r = review.moves[ply];
        if (r.mark == Mark::LOSING) continue; // from a proven win to a proven loss
        if (!(r.before_proven && is_win(r.before)) || (r.after_proven && is_win(r.after))) continue;
        if (proven_at(run, ply + 1, true) == Verdict::LOSS) {
            r.after = -settled_score(run.positions[ply + 1]), r.after_proven = true;
            continue;
        }
        if (win_refuted(run, ply)) r.mark = Mark::MISSED_WIN;
    }
    // 4. A side already proven lost loses no game again: a later losing mark of its own stands only
    // after a missed win of the opponent's gave the game back.
    for (int32_t colour : {1, 2}) {
        bool lost = false;
        for (size_t ply = first; ply < g.moves.size(); ++ply) {
            MoveReview& r = review.moves[ply];
            if (g.moves[ply].colour != colour) {
                if (r.mark == Mark::MISSED_WIN) lost = false;
                continue;
            }
            if (r.mark != Mark::LOSING) continue;
            if (lost) r.mark = Mark::NONE;
            lost = true;
        }
    }
    // 5. Mistakes and inaccuracies: the winning chance an ordinary move lost, against the best
    // move of the same search; never the engine's best, nor a move that changed no result.
    for (size_t ply = first; ply < g.moves.size(); ++ply) {
        MoveReview& r = review.moves[ply];
        const JudgedPosition& at = run.positions[ply];
        if (r.mark != Mark::NONE || !at.searched || best_is_played(at, g.moves[ply])) continue;
        if (r.after >= r.before) continue;
        if (r.before_proven && !is_win(r.before)) continue; // lost whatever it played
        if (r.after_proven && is_win(r.after)) continue;    // still a proven win
        r.mark = chance_mark(r.before, r.before_proven, r.after, r.after_proven);
    }
    // 6. A marked move's better move, with its line.
    for (size_t ply = first; ply < g.moves.size(); ++ply) {
        MoveReview& r = review.moves[ply];
        if (r.mark == Mark::NONE || !r.has_best) continue;
        const JudgedPosition& at = run.positions[ply];
        if (r.best.proven && at.proof.kind == Verdict::WIN) {
            r.best.line_length =
                std::min<int32_t>(MAX_LINE_MOVES, static_cast<int32_t>(at.proof.line.size()));
            for (int32_t i = 0; i < r.best.line_length; ++i)
                r.best.line_x[i] = at.proof.line[i].x, r.best.line_y[i] = at.proof.line[i].y;
            continue;
        }
        set_up_position(position_at(g, ply, g.moves[ply].colour));
        r.best = line_of(r.best.x, r.best.y, r.best.score, std::max(r.depth, 1));
    }
    if (review.depth == 0)
        for (const MoveReview& r : review.moves) review.depth = std::max(review.depth, r.depth);
    restore_brain(saved);
    return review;
}

GameReview review_game(const Game& game, ReviewBudget budget,
                       const std::function<void()>& on_position) {
    GameReviewRun run;
    review_begin(run, game, budget);
    while (review_step(run))
        if (on_position) on_position();
    return review_finish(run);
}
