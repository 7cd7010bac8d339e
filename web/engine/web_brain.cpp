// Entry of the browser build: the brain's command loop driven by chunks of input lines, with
// every move request computed on the calling thread (the page's Web Worker).
//
// The native brain reads standard input on its main thread and searches on a worker thread.
// Here the Web Worker is already off the page's main thread, so the search runs right where
// the command that asked for it was read: the output is the same line for line, since a
// move request always finishes before the next command is read (the page waits for the
// move; a manager that sends a stopping command at once gets the same move at a budget of
// zero or less).
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "analysis/analysis.h"
#include "analysis/report_json.h"
#include "analysis/review.h"
#include "analysis/review_text.h"
#include "analysis/sgf.h"
#include "protocol/commands.h"
#include "protocol/game_state.h"
#include "protocol/line_reader.h"
#include "protocol/worker.h"
#include "search/engine_tables.h"
#include "search/threat_rules.h"

namespace {

// The chunk being read: set by ombrix_feed, consumed by the line reader.
const unsigned char* chunk_next = nullptr;
const unsigned char* chunk_end = nullptr;

int chunk_char() {
    if (chunk_next == chunk_end) return EOF;
    return *chunk_next++;
}

// True while a move request handed to the worker has not been answered: start_move_request
// resets the idle event before it wakes the worker.
bool move_request_pending() {
    return !event_is_set(game.idle_event);
}

bool ended = false;

// The page's codes for the threat rules, kept apart from the enum's order.
enum RootRule : int32_t {
    ROOT_CANDIDATES = 0,
    ROOT_OWN_FOUR = 1,
    ROOT_FORCED_REPLY = 2,
    ROOT_DOUBLE_FOUR_LOSS = 3,
    ROOT_OWN_THREE = 4,
    ROOT_DOUBLE_THREE_LOSS = 5,
};

RootRule root_rule(ThreatRule rule) {
    switch (rule) {
    case ThreatRule::OWN_FOUR:
        return ROOT_OWN_FOUR;
    case ThreatRule::FORCED_REPLY:
        return ROOT_FORCED_REPLY;
    case ThreatRule::DOUBLE_FOUR_LOSS:
        return ROOT_DOUBLE_FOUR_LOSS;
    case ThreatRule::OWN_THREE:
        return ROOT_OWN_THREE;
    case ThreatRule::DOUBLE_THREE_LOSS:
        return ROOT_DOUBLE_THREE_LOSS;
    case ThreatRule::CANDIDATES:
        break;
    }
    return ROOT_CANDIDATES;
}

// The root candidates' answer: rule, count, then count (x, y) pairs.
int32_t root_report[2 + 2 * MAX_CANDIDATES];

// Every threat rule, for the table of their scores.
constexpr ThreatRule THREAT_RULES[] = {
    ThreatRule::CANDIDATES,       ThreatRule::OWN_FOUR,  ThreatRule::FORCED_REPLY,
    ThreatRule::DOUBLE_FOUR_LOSS, ThreatRule::OWN_THREE, ThreatRule::DOUBLE_THREE_LOSS,
};

// The brain's "MESSAGE THR:" codes (decide_move.cpp) and the rule each one reports.
struct ThreatCode {
    const char* code;
    ThreatRule rule;
};
constexpr ThreatCode THREAT_CODES[] = {
    {"M4", ThreatRule::OWN_FOUR},        {"O4=1", ThreatRule::FORCED_REPLY},
    {"O4>1I", ThreatRule::FORCED_REPLY}, {"O4>1", ThreatRule::DOUBLE_FOUR_LOSS},
    {"M3", ThreatRule::OWN_THREE},       {"O3>1", ThreatRule::DOUBLE_THREE_LOSS},
};

std::string threat_rules_text;

// The live analysis, and the text the last analysis call returned (kept until the next call).
Analysis live_analysis;
std::string analysis_text;

// A position handed over as `count` triples (x, y, c) of the module's memory; false when the
// triples cannot be read (a null pointer, a count out of range).
bool read_position(int32_t width, int32_t height, const int32_t* stones, int32_t count,
                   Position& position) {
    position = Position{};
    if (count < 0 || count > BOARD_CELLS || (count > 0 && stones == nullptr)) return false;
    position.width = width, position.height = height;
    for (int32_t i = 0; i < count; ++i)
        position.stones.push_back({stones[3 * i], stones[3 * i + 1], stones[3 * i + 2]});
    return true;
}

} // namespace

// Builds the tables and sets up the handshake events as the native start-up does, without
// starting a thread.
extern "C" EMSCRIPTEN_KEEPALIVE void ombrix_init() {
    init_engine_tables();
    init_handshake_events();
    input_source = chunk_char;
}

// Reads and answers every line of the chunk (`length` bytes; each line ends with a line feed,
// and a BOARD block comes whole). Replies go to standard output line by line. Returns 0 once
// the brain has ended (END, or the chunk ended inside a BOARD block, as the end of input
// does), else 1.
extern "C" EMSCRIPTEN_KEEPALIVE int ombrix_feed(const unsigned char* text, int length) {
    chunk_next = text;
    chunk_end = text + length;
    while (!ended && read_line()) {
        if (!dispatch_command()) ended = true;
        // The worker's part of the handshake: wait for the request (already signalled), answer
        // it and signal idle.
        if (move_request_pending()) handle_move_request();
    }
    return ended ? 0 : 1;
}

// The moves the search would start from for `player` (1: the engine's own stones, 2: the
// opponent's) on the board as it stands, best first: the engine's own root ranking. Returns
// {rule, count, x0, y0, x1, y1, ...} with a RootRule code; when a threat rule decides, the one
// entry is its cell. Between move requests only; the board is left as found.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* ombrix_root_candidates(int32_t player) {
    root_report[0] = ROOT_CANDIDATES;
    root_report[1] = 0;
    if (game.board_width == 0 || move_request_pending() ||
        (player != CELL_OWN && player != CELL_OPPONENT))
        return root_report;
    CandidateList candidates;
    candidates.count = 0;
    const ThreatVerdict verdict = apply_threat_rules(player, ROOT_MARGIN, candidates);
    root_report[0] = root_rule(verdict.rule);
    if (verdict.rule != ThreatRule::CANDIDATES) {
        root_report[1] = 1;
        root_report[2] = verdict.cell_x;
        root_report[3] = verdict.cell_y;
        return root_report;
    }
    root_report[1] = candidates.count;
    for (int32_t i = 0; i < candidates.count; ++i) {
        root_report[2 + 2 * i] = candidates.x[i];
        root_report[3 + 2 * i] = candidates.y[i];
    }
    return root_report;
}

// The threat rules' scores and report codes, for the page and the package to read instead of
// keeping copies: {"scores": [score or null, by RootRule code], "codes": {"M4": RootRule code,
// ...}}. A score is the rule's forced result (threat_rule_score); null where the rule leaves the
// move to a search.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ombrix_threat_rules() {
    std::string scores[std::size(THREAT_RULES)];
    for (ThreatRule rule : THREAT_RULES) {
        const int32_t score = threat_rule_score(rule);
        scores[root_rule(rule)] = score != 0 ? std::to_string(score) : "null";
    }
    threat_rules_text = "{\"scores\": [";
    for (size_t i = 0; i < std::size(scores); ++i)
        threat_rules_text += (i > 0 ? ", " : "") + scores[i];
    threat_rules_text += "], \"codes\": {";
    for (size_t i = 0; i < std::size(THREAT_CODES); ++i)
        threat_rules_text += std::string(i > 0 ? ", " : "") + "\"" + THREAT_CODES[i].code +
                             "\": " + std::to_string(root_rule(THREAT_CODES[i].rule));
    threat_rules_text += "}}";
    return threat_rules_text.c_str();
}

// Sets up the live analysis of a position for its side to move (stones: `count` triples x, y, c
// with c 1 for the side to move, 2 for the other side), up to `lines` candidates (1 to 10; 0
// gives 5). Returns the number of candidates, 0 when there is nothing to analyse: a bad or full
// position, one already won, or a move request pending. The brain's game is not touched.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t ombrix_analysis_begin(int32_t width, int32_t height,
                                                              const int32_t* stones, int32_t count,
                                                              int32_t lines) {
    live_analysis = Analysis{};
    Position position;
    if (move_request_pending() || !read_position(width, height, stones, count, position)) return 0;
    for (const PositionStone& s : position.stones)
        if (s.c != CELL_OWN && s.c != CELL_OPPONENT) return 0;
    return analysis_begin(live_analysis, position, lines == 0 ? DEFAULT_LINES : lines);
}

// Searches the next depth of the live analysis (within time_ms when above 0) and returns its
// report as JSON, or "" when nothing more will come: the time ran out (the cut depth is not
// reported), the depth limit was reached, or the result is final.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ombrix_analysis_step(int32_t time_ms) {
    analysis_text.clear();
    AnalysisReport report;
    if (!move_request_pending() &&
        analysis_step(live_analysis, MAX_ANALYSIS_DEPTH, time_ms, report))
        analysis_text = analysis_json(report, live_analysis.position.height);
    return analysis_text.c_str();
}

// Scores one position of a game for its side to move as the review does, at `depth` or within
// `time_ms` (neither above 0: the review's default budget). Returns
// {"score", "chance", "ending", "best"} as JSON, or "" for a bad position or a move request
// pending.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ombrix_review_position(int32_t width, int32_t height,
                                                                   const int32_t* stones,
                                                                   int32_t count, int32_t depth,
                                                                   int32_t time_ms) {
    analysis_text.clear();
    Position position;
    PositionScore scored;
    if (move_request_pending() || !read_position(width, height, stones, count, position))
        return analysis_text.c_str();
    for (const PositionStone& s : position.stones)
        if (s.c != CELL_OWN && s.c != CELL_OPPONENT) return analysis_text.c_str();
    ReviewBudget budget;
    if (depth > 0)
        budget.depth = std::min(depth, MAX_ANALYSIS_DEPTH);
    else if (time_ms > 0)
        budget.time_ms = time_ms;
    if (review_position(position, budget, scored))
        analysis_text = position_score_json(scored, height);
    return analysis_text.c_str();
}

// The mark an ordinary move earns from the mover's score before it and after it, by the winning
// chance lost: "", "inaccuracy" or "mistake" (a decisive score counts as the engine's estimate;
// losing moves and missed wins need the game's proofs: ombrix_review_game_begin).
extern "C" EMSCRIPTEN_KEEPALIVE const char* ombrix_review_mark(int32_t score_before,
                                                               int32_t score_after) {
    analysis_text = mark_name(chance_mark(score_before, false, score_after, false));
    return analysis_text.c_str();
}

namespace {

// The budget of a review call: `depth`, else `time_ms`, else the review's default.
ReviewBudget budget_of(int32_t depth, int32_t time_ms) {
    ReviewBudget budget;
    if (depth > 0)
        budget.depth = std::min(depth, MAX_ANALYSIS_DEPTH);
    else if (time_ms > 0)
        budget.time_ms = time_ms;
    return budget;
}

std::string progress_json(size_t done, size_t total) {
    return "{\"done\": " + std::to_string(done) + ", \"total\": " + std::to_string(total) + "}";
}

// The game under review, one position a call.
GameReviewRun game_run;
bool game_run_active = false;
size_t game_run_done = 0, game_run_total = 0;

// The collection under review: its records, the game being reviewed, and what is done.
struct CollectionRun {
    std::vector<SgfRecord> records;
    ReviewBudget budget;
    size_t index = 0;
    bool in_game = false;
    Game game;
    std::vector<SgfNode*> move_nodes;
    GameReviewRun run;
    size_t done = 0, total = 0;
    std::string sgf, games, errors;
    bool active = false;
} collection;

} // namespace

// Sets up the review of a game: `count` (x, y, colour) triples in move order, colour 1 Black and
// 2 White, on a board `width` x `height`; the first `assigned` moves are kept and not judged.
// Each move is judged within one search of its position, forced results proven. Returns the
// number of positions to search, 0 for a game that cannot be reviewed or a move request pending.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t ombrix_review_game_begin(int32_t width, int32_t height,
                                                                 const int32_t* stones,
                                                                 int32_t count, int32_t assigned,
                                                                 int32_t depth, int32_t time_ms) {
    game_run_active = false;
    if (move_request_pending() || count < 1 || count > BOARD_CELLS || stones == nullptr) return 0;
    Game g;
    g.width = width, g.height = height;
    g.assigned = std::max(0, assigned);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t colour = stones[3 * i + 2];
        if (colour != 1 && colour != 2) return 0;
        g.moves.push_back({stones[3 * i], stones[3 * i + 1], colour});
    }
    if (!check_game(g).empty()) return 0;
    game_run_total = review_begin(game_run, g, budget_of(depth, time_ms));
    game_run_done = 0;
    game_run_active = true;
    return static_cast<int32_t>(std::max<size_t>(game_run_total, 1));
}

// Searches the next position of the game under review: {"done": k, "total": n}, and once every
// position is done the game's review as ombrix-analyse review --json writes it (its "file" "",
// its "game" 1); "" when no review is under way.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ombrix_review_game_step() {
    analysis_text.clear();
    if (!game_run_active || move_request_pending()) return analysis_text.c_str();
    if (review_step(game_run)) {
        analysis_text = progress_json(++game_run_done, game_run_total);
    } else {
        game_run_active = false;
        analysis_text = game_json("", 1, game_run.game, review_finish(game_run));
    }
    return analysis_text.c_str();
}

// Sets up the review of an SGF collection (`length` bytes of text), as ombrix-analyse review
// reviews a file. Returns the number of games read (readable or not), 0 when there is none or a
// move request is pending.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t ombrix_sgf_review_begin(const char* text, int32_t length,
                                                                int32_t depth, int32_t time_ms) {
    collection = CollectionRun{};
    if (move_request_pending() || text == nullptr || length < 0) return 0;
    collection.records = read_sgf(std::string(text, static_cast<size_t>(length)));
    collection.budget = budget_of(depth, time_ms);
    for (SgfRecord& r : collection.records) {
        Game g;
        std::vector<SgfNode*> nodes;
        if (r.error.empty() && sgf_game(r.tree, g, nodes).empty())
            collection.total +=
                g.moves.size() + 1 -
                static_cast<size_t>(std::min<int64_t>(g.assigned, int64_t(g.moves.size())));
    }
    collection.active = !collection.records.empty();
    return static_cast<int32_t>(collection.records.size());
}

// Searches the next position of the collection under review: {"done": k, "total": n}; once
// every game is done {"sgf": the reviewed collection as ombrix-analyse writes it, "games": [each
// game's review as --json writes it], "errors": ["game N: reason", ...]}; "" when no review is
// under way.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ombrix_sgf_review_step() {
    analysis_text.clear();
    CollectionRun& c = collection;
    if (!c.active || move_request_pending()) return analysis_text.c_str();
    while (c.index < c.records.size()) {
        SgfRecord& record = c.records[c.index];
        const int32_t number = static_cast<int32_t>(c.index + 1);
        if (!c.in_game) {
            const std::string why = open_sgf_game(record, 0, c.game, c.move_nodes);
            if (!why.empty()) {
                if (record.error.empty()) c.sgf += write_sgf(record.tree) + "\n";
                if (!c.errors.empty()) c.errors += ", ";
                c.errors += json_string("game " + std::to_string(number) + ": " + why);
                ++c.index;
                continue;
            }
            review_begin(c.run, c.game, c.budget);
            c.in_game = true;
        }
        if (review_step(c.run)) {
            analysis_text = progress_json(++c.done, c.total);
            return analysis_text.c_str();
        }
        std::string sgf, json;
        close_sgf_game(record, c.move_nodes, c.game, review_finish(c.run), c.budget, "", number,
                       sgf, json);
        c.sgf += sgf + "\n";
        if (!c.games.empty()) c.games += ", ";
        c.games += json;
        c.in_game = false;
        ++c.index;
    }
    c.active = false;
    analysis_text = "{\"sgf\": " + json_string(c.sgf) + ", \"games\": [" + c.games +
                    "], \"errors\": [" + c.errors + "]}";
    return analysis_text.c_str();
}
