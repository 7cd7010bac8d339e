// Game review: positions scored at one budget, moves marked by the winning chance they lost.
#include "analysis/review.h"

#include <algorithm>
#include <cmath>

#include "analysis/saved_brain.h"
#include "eval/score.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"

namespace {

// The winning chance's scale: fitted by maximum likelihood to 150 self-play games (2937
// positions with ordinary scores), each position's score at the default budget against who won
// the game; docs/analysis.md has the fit.
constexpr double CHANCE_SCALE = 360.0;

// Drops of the mover's winning chance that mark a move: a tenth an inaccuracy, a fifth a
// mistake. A move that turns the game into a forced loss is a losing move whatever it drops.
constexpr double INACCURACY_DROP = 0.10;
constexpr double MISTAKE_DROP = 0.20;

bool is_win(int32_t score) {
    return score > SCORE_DECISIVE;
}
bool is_loss(int32_t score) {
    return score < -SCORE_DECISIVE;
}

// Scores the live board for CELL_OWN to move: deepening to the budget's depth, or within its
// time (the last depth completed counts). A five on the board is the end of the game.
void score_live_board(ReviewBudget budget, PositionScore& out) {
    out = PositionScore{};
    for (int32_t x = 0; x < game.board_width; ++x)
        for (int32_t y = 0; y < game.board_height; ++y)
            if (game.board[x][y] != CELL_EMPTY && makes_five(x, y)) {
                out.score = game.board[x][y] == CELL_OWN ? SCORE_FIVE : -SCORE_FIVE;
                return;
            }
    const int32_t last_depth = budget.depth > 0     ? budget.depth
                               : budget.time_ms > 0 ? MAX_ANALYSIS_DEPTH
                                                    : DEFAULT_REVIEW_DEPTH;
    start_analysis_clock(budget.depth > 0 ? 0 : budget.time_ms);
    for (int32_t depth = std::min(2, last_depth);; depth = std::min(depth + 2, last_depth)) {
        MoveChoice choice{};
        if (!best_move(CELL_OWN, depth, choice)) break;
        out.score = choice.score, out.depth = depth, out.has_best = true;
        out.best = Candidate{};
        out.best.x = choice.x, out.best.y = choice.y, out.best.score = choice.score;
        if (depth >= last_depth || is_win(choice.score) || is_loss(choice.score)) break;
    }
}

// The line of the best move of the live board, searched without a time limit at the depth that
// scored it.
void fill_line(PositionScore& scored) {
    if (!scored.has_best) return;
    start_analysis_clock(0);
    walk_line(scored.best, CELL_OWN, std::max(scored.depth, 1));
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

} // namespace

double winning_chance(int32_t score) {
    if (is_win(score)) return 1.0;
    if (is_loss(score)) return 0.0;
    return 1.0 / (1.0 + std::exp(-score / CHANCE_SCALE));
}

Mark review_mark(int32_t before, int32_t after) {
    if (is_win(before) && !is_win(after)) return Mark::MISSED_WIN;
    if (!is_loss(before) && is_loss(after)) return Mark::LOSING;
    const double drop = winning_chance(before) - winning_chance(after);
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
    SavedBrain saved;
    save_brain(saved);
    set_up_position(position);
    if (state != PositionState::FULL) {
        score_live_board(budget, out);
        fill_line(out);
    }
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

std::vector<MoveReview> review_game(const Game& g, ReviewBudget budget,
                                    const std::function<void()>& on_position) {
    std::vector<MoveReview> reviews(g.moves.size());
    if (g.moves.empty()) return reviews;
    SavedBrain saved;
    save_brain(saved);
    // 1. Every position scored for its side to move: before each move, and after the last.
    std::vector<PositionScore> scores(g.moves.size() + 1);
    for (size_t ply = 0; ply <= g.moves.size(); ++ply) {
        const int32_t to_move =
            ply < g.moves.size() ? g.moves[ply].colour : 3 - g.moves.back().colour;
        const Position p = position_at(g, ply, to_move);
        set_up_position(p);
        if (check_position(p) != PositionState::FULL) score_live_board(budget, scores[ply]);
        if (on_position) on_position();
    }
    // 2. Each move marked by the mover's score before it and after it; a marked move gets the
    // best move's line.
    for (size_t ply = 0; ply < g.moves.size(); ++ply) {
        MoveReview& r = reviews[ply];
        r.before = scores[ply].score;
        r.after = -scores[ply + 1].score;
        r.mark = review_mark(r.before, r.after);
        r.has_best = scores[ply].has_best;
        r.best = scores[ply].best;
        if (r.mark != Mark::NONE && r.has_best) {
            set_up_position(position_at(g, ply, g.moves[ply].colour));
            fill_line(scores[ply]);
            r.best = scores[ply].best;
        }
    }
    restore_brain(saved);
    return reviews;
}
