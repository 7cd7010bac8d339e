// Position analysis: every root candidate searched with a full window, deepened step by step.
#include "analysis/analysis.h"

#include <algorithm>
#include <climits>

#include "analysis/saved_brain.h"
#include "analysis/verdict.h"
#include "eval/score.h"
#include "platform/clock.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "search/alpha_beta.h"
#include "search/deepening.h"
#include "search/search_clock.h"

namespace {

// The first depth reported, and the step between depths: two plies, so that every depth ends
// on the same side's move, as the brain's iterations do.
constexpr int32_t FIRST_DEPTH = 2;
constexpr int32_t DEPTH_STEP = 2;
// The shallowest search a line's move is chosen by once the depth is used up: a forced line goes
// on to its five, an ordinary one stops.
constexpr int32_t LINE_FLOOR_DEPTH = 2;

// The root's moves for `side`: the threat rules' one cell, or the ranked candidates (the centre
// on a board without stones, which the rankings leave empty). Returns the rule; `decided_score`
// is set when the rule decides with a forced result.
ThreatRule root_moves(int32_t side, CandidateList& moves, int32_t& decided_score) {
    moves.count = 0;
    const ThreatVerdict verdict = apply_threat_rules(side, ROOT_MARGIN, moves);
    if (verdict.rule == ThreatRule::CANDIDATES) {
        if (moves.count == 0 && is_free_cell(game.board_width / 2, game.board_height / 2))
            moves.x[0] = game.board_width / 2, moves.y[0] = game.board_height / 2, moves.count = 1;
        return verdict.rule;
    }
    decided_score = threat_rule_score(verdict.rule);
    moves.x[0] = verdict.cell_x, moves.y[0] = verdict.cell_y, moves.count = 1;
    return verdict.rule;
}

bool rule_decides(ThreatRule rule) {
    return rule != ThreatRule::CANDIDATES && rule != ThreatRule::FORCED_REPLY;
}

// The move's score for `side`, its reply searched `depth` - 1 plies deep in the window that the
// parent's best so far leaves (SCORE_NO_MOVE: the full window).
int32_t search_move(int32_t side, int32_t x, int32_t y, int32_t depth, int32_t best_so_far) {
    set_cell(x, y, side);
    const int32_t v = alpha_beta(other_side(side), depth - 1, SCORE_NO_MOVE, -best_so_far);
    set_cell(x, y, CELL_EMPTY);
    return mate_step(v);
}

bool time_is_up() {
    if (!search_time_is_up()) return false;
    store_relaxed(game.stop_requested, 1);
    return true;
}

int32_t index_of(const CandidateList& moves, int32_t x, int32_t y) {
    for (int32_t i = 0; i < moves.count; ++i)
        if (moves.x[i] == x && moves.y[i] == y) return i;
    return -1;
}

// Puts the prover's line in the candidate's line.
void set_line(Candidate& c, const std::vector<ProverPoint>& line) {
    c.line_length = std::min<int32_t>(MAX_LINE_MOVES, static_cast<int32_t>(line.size()));
    for (int32_t i = 0; i < c.line_length; ++i) c.line_x[i] = line[i].x, c.line_y[i] = line[i].y;
}

// The prover's word on candidate i, asked once per analysis: the root's proof when the move is
// its first move, else a proof after the move.
const Verdict& verdict_of(Analysis& a, int32_t i) {
    if (!a.proved[i]) {
        const Verdict& root = a.root;
        if (root.kind == Verdict::WIN && !root.line.empty() && root.line[0].x == a.moves.x[i] &&
            root.line[0].y == a.moves.y[i])
            a.verdicts[i] = root;
        else
            a.verdicts[i] = prove_move(a.position, a.moves.x[i], a.moves.y[i]);
        a.proved[i] = true;
    }
    return a.verdicts[i];
}

} // namespace

bool is_decisive(int32_t score) {
    return score > SCORE_DECISIVE || score < -SCORE_DECISIVE;
}

std::string estimate_word(int32_t score, bool proven) {
    if (proven || !is_decisive(score)) return "";
    return score > 0 ? "win" : "loss";
}

int32_t ranking_score(int32_t score, bool proven) {
    if (proven || !is_decisive(score)) return score;
    return score > 0 ? SCORE_DECISIVE : -SCORE_DECISIVE;
}

void start_analysis_clock(int32_t time_ms) {
    store_relaxed(game.timeout_turn, time_ms > 0
                                         ? static_cast<int32_t>(std::min<int64_t>(
                                               int64_t{time_ms} + TURN_RESERVE_MS, INT32_MAX))
                                         : INT32_MAX);
    store_relaxed(game.time_left, INT32_MAX);
    store_relaxed(game.stop_requested, 0);
    start_search_clock();
}

std::string ending_words(int32_t score) {
    const int32_t size = score < 0 ? -score : score;
    if (size <= SCORE_DECISIVE || size > SCORE_FIVE) return "";
    const int32_t moves = std::max(1, (SCORE_FIVE - size + 1) / 2);
    return (score > 0 ? "win in " : "loss in ") + std::to_string(moves);
}

bool best_move(int32_t side, int32_t depth, MoveChoice& choice) {
    CandidateList moves;
    int32_t decided_score = 0;
    const ThreatRule rule = root_moves(side, moves, decided_score);
    if (moves.count == 0) return false;
    choice = {moves.x[0], moves.y[0], decided_score, rule != ThreatRule::CANDIDATES};
    if (rule_decides(rule)) return true;
    // As the brain's root: each move in the window that only a better score passes, and after a
    // win only a nearer win is looked for. A forced reply costs no depth, as in the search.
    int32_t best = SCORE_NO_MOVE;
    int32_t remaining = rule == ThreatRule::FORCED_REPLY ? depth + 1 : depth;
    for (int32_t i = 0; i < moves.count; ++i) {
        const int32_t s = search_move(side, moves.x[i], moves.y[i], remaining, best);
        if (time_is_up()) return false;
        if (s > best) best = s, choice.x = moves.x[i], choice.y = moves.y[i];
        if (s > SCORE_DECISIVE) remaining = std::min(remaining, depth_to_beat_win(s) + 1);
        if (remaining < 1) break;
    }
    choice.score = best;
    return true;
}

bool judge_move(int32_t px, int32_t py, int32_t last_depth, Judgement& out) {
    CandidateList moves;
    int32_t decided_score = 0;
    const ThreatRule rule = root_moves(CELL_OWN, moves, decided_score);
    if (moves.count > 0 && px < 0) px = moves.x[0], py = moves.y[0];
    if (moves.count == 0 || !is_free_cell(px, py)) return false;
    const bool decided = rule_decides(rule);
    bool any = false;
    deepen(FIRST_DEPTH, DEPTH_STEP, last_depth, [&](int32_t depth) {
        // A forced reply costs no depth, as in the search.
        const int32_t searched = rule == ThreatRule::FORCED_REPLY ? depth + 1 : depth;
        const bool rule_cell = decided && moves.x[0] == px && moves.y[0] == py;
        const int32_t played =
            rule_cell ? decided_score : search_move(CELL_OWN, px, py, searched, SCORE_NO_MOVE);
        if (time_is_up()) return false;
        Judgement j{depth, played, px, py, played};
        for (int32_t i = 0; i < moves.count; ++i) {
            if (moves.x[i] == px && moves.y[i] == py) continue;
            const int32_t s =
                decided ? decided_score
                        : search_move(CELL_OWN, moves.x[i], moves.y[i], searched, j.best_score);
            if (time_is_up()) return false;
            if (s > j.best_score) j.best_score = s, j.best_x = moves.x[i], j.best_y = moves.y[i];
        }
        out = j;
        any = true;
        return !(is_decisive(j.best_score) && is_decisive(j.played_score));
    });
    return any;
}

bool best_kept_move(int32_t depth, const std::function<bool(int32_t x, int32_t y)>& keep,
                    MoveChoice& choice) {
    CandidateList moves;
    int32_t decided_score = 0;
    const ThreatRule rule = root_moves(CELL_OWN, moves, decided_score);
    const bool decided = rule_decides(rule);
    const int32_t searched = rule == ThreatRule::FORCED_REPLY ? depth + 1 : depth;
    int32_t scores[MAX_CANDIDATES];
    int32_t order[MAX_CANDIDATES];
    for (int32_t i = 0; i < moves.count; ++i) {
        scores[i] = decided
                        ? decided_score
                        : search_move(CELL_OWN, moves.x[i], moves.y[i], searched, SCORE_NO_MOVE);
        if (time_is_up()) return false;
        order[i] = i;
    }
    std::stable_sort(order, order + moves.count,
                     [&](int32_t a, int32_t b) { return scores[a] > scores[b]; });
    for (int32_t k = 0; k < moves.count; ++k) {
        const int32_t i = order[k];
        if (!keep(moves.x[i], moves.y[i])) continue;
        choice = {moves.x[i], moves.y[i], scores[i], decided || rule == ThreatRule::FORCED_REPLY};
        return true;
    }
    return false;
}

// The line follows the engine's own decision at the depth left at each ply (one less per
// searched move), not a principal variation: the search keeps none, and its memo holds values,
// not moves. A forced line goes on at LINE_FLOOR_DEPTH once the depth is used up, so that it
// reaches its five; an ordinary line ends where the depth does.
bool walk_line(Candidate& candidate, int32_t side, int32_t depth) {
    candidate.line_x[0] = candidate.x, candidate.line_y[0] = candidate.y;
    candidate.line_length = 1;
    set_cell(candidate.x, candidate.y, side);
    const bool forced = candidate.score > SCORE_DECISIVE || candidate.score < -SCORE_DECISIVE;
    bool in_time = true;
    int32_t mover = other_side(side);
    for (int32_t left = depth - 1; candidate.line_length < MAX_LINE_MOVES;) {
        const int32_t last = candidate.line_length - 1;
        if (makes_five(candidate.line_x[last], candidate.line_y[last])) break;
        if (!forced && left < 1) break;
        MoveChoice choice{};
        if (!best_move(mover, forced ? std::max(left, LINE_FLOOR_DEPTH) : left, choice)) {
            in_time = load_relaxed(game.stop_requested) == 0;
            break;
        }
        candidate.line_x[candidate.line_length] = choice.x;
        candidate.line_y[candidate.line_length] = choice.y;
        ++candidate.line_length;
        set_cell(choice.x, choice.y, mover);
        mover = other_side(mover);
        if (!choice.free) --left;
    }
    for (int32_t i = candidate.line_length - 1; i >= 0; --i)
        set_cell(candidate.line_x[i], candidate.line_y[i], CELL_EMPTY);
    return in_time;
}

int32_t analysis_begin(Analysis& analysis, const Position& position, int32_t lines) {
    analysis = Analysis{};
    analysis.lines = lines < 1 || lines > MAX_CANDIDATES ? DEFAULT_LINES : lines;
    if (check_position(position) != PositionState::PLAYABLE) return 0;
    SavedBrain saved;
    save_brain(saved);
    set_up_position(position);
    const ThreatRule rule = root_moves(CELL_OWN, analysis.moves, analysis.decided_score);
    restore_brain(saved);
    analysis.decided = rule_decides(rule);
    analysis.forced_reply = rule == ThreatRule::FORCED_REPLY;
    analysis.position = position;
    analysis.root = prove_position(position);
    // A proven win the engine's list lacks joins it, in place of its last move when it is full.
    if (!analysis.decided && analysis.root.kind == Verdict::WIN && !analysis.root.line.empty()) {
        const ProverPoint m = analysis.root.line[0];
        if (index_of(analysis.moves, m.x, m.y) < 0) {
            const int32_t at = std::min(analysis.moves.count, MAX_CANDIDATES - 1);
            analysis.moves.x[at] = m.x, analysis.moves.y[at] = m.y;
            analysis.moves.count = at + 1;
        }
    }
    analysis.next_depth = FIRST_DEPTH;
    analysis.finished = analysis.moves.count == 0;
    return std::min(analysis.lines, analysis.moves.count);
}

bool analysis_step(Analysis& analysis, int32_t max_depth, int32_t time_ms, AnalysisReport& report) {
    if (analysis.finished) return false;
    const int32_t depth = std::min(analysis.next_depth, std::max(max_depth, 1));
    SavedBrain saved;
    save_brain(saved);
    set_up_position(analysis.position);
    start_analysis_clock(time_ms);
    Candidate all[MAX_CANDIDATES];
    bool completed = true;
    for (int32_t i = 0; completed && i < analysis.moves.count; ++i) {
        Candidate& c = all[i];
        c = Candidate{};
        c.x = analysis.moves.x[i], c.y = analysis.moves.y[i];
        c.search_score = analysis.decided ? analysis.decided_score
                                          : search_move(CELL_OWN, c.x, c.y,
                                                        analysis.forced_reply ? depth + 1 : depth,
                                                        SCORE_NO_MOVE);
        completed = !time_is_up();
    }
    if (!completed) {
        restore_brain(saved);
        analysis.finished = true;
        return false;
    }
    // What the prover settles: a move the search calls decisive, the prover's own winning move,
    // and every move of a position it proves lost.
    for (int32_t i = 0; i < analysis.moves.count; ++i) {
        Candidate& c = all[i];
        c.score = c.search_score;
        const bool root_move = analysis.root.kind == Verdict::WIN &&
                               analysis.root.line[0].x == c.x && analysis.root.line[0].y == c.y;
        if (!is_decisive(c.search_score) && !root_move && analysis.root.kind != Verdict::LOSS)
            continue;
        const Verdict& v = verdict_of(analysis, i);
        if (v.kind != Verdict::NONE) {
            c.score = proven_score(v);
            c.proven = true;
            set_line(c, v.line);
        } else if (v.has_defence && c.search_score > SCORE_DECISIVE) {
            c.has_defence = true, c.defence_x = v.defence.x, c.defence_y = v.defence.y;
        }
    }
    // Best first; equal scores keep the engine's order.
    std::stable_sort(all, all + analysis.moves.count, [](const Candidate& a, const Candidate& b) {
        return ranking_score(a.score, a.proven) > ranking_score(b.score, b.proven);
    });
    report.depth = depth;
    report.count = std::min(analysis.lines, analysis.moves.count);
    for (int32_t i = 0; i < report.count; ++i) report.candidates[i] = all[i];
    for (int32_t i = 0; completed && i < report.count; ++i)
        if (!report.candidates[i].proven)
            completed = walk_line(report.candidates[i], CELL_OWN, depth);
    restore_brain(saved);
    if (!completed) {
        analysis.finished = true;
        return false;
    }
    analysis.next_depth = depth + DEPTH_STEP;
    analysis.finished = depth >= max_depth || analysis.decided || report.candidates[0].proven;
    return true;
}
