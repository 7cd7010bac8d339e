// Exports of the engine module for the JavaScript package (web/package/): the move decision on a
// position handed over whole, at a fixed depth or within a time, as the benchmark runs it; and how
// the brain's command loop would take a line, for the package's protocol sessions.
//
// A call starts from a fresh process's caches, so that its answer depends on the position and
// the budget alone: the same move, score, nodes and report as `ombrix-bench` on that one
// position. The package gives the brain's text protocol a module instance of its own, so nothing
// here has a game to keep.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include <emscripten/emscripten.h>

#include "analysis/analysis.h"
#include "analysis/position.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "protocol/output.h"
#include "protocol/text_scan.h"
#include "protocol/worker.h"
#include "search/decide_move.h"
#include "search/engine_tables.h"
#include "search/memo.h"
#include "search/search_clock.h"

namespace {

std::string last_message; // the decision's last MESSAGE line, without its prefix
std::string answer_text;  // what the last call returned, kept until the next call

void capture_message(const char* text, size_t length) {
    std::string line(text, length);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.rfind("MESSAGE ", 0) == 0) last_message = line.substr(8);
}

// The report without its speed field " S:<number>", which varies from run to run.
std::string without_speed(const std::string& message) {
    const size_t at = message.rfind(" S:");
    return at == std::string::npos ? message : message.substr(0, at);
}

// The depth of the search's last iteration: the one its report names ("AB: D:8 ..."), 0 for a
// threat rule's move, which searched nothing. A search that ran to the depth limit reports
// nothing: its last iteration is the deepest that the deepening of decide_move.cpp (from 6, two
// plies at a time) reaches within the limit.
int32_t last_depth(const std::string& message, int32_t limit) {
    int depth = 0;
    if (std::sscanf(message.c_str(), "AB: D:%d", &depth) == 1) return depth;
    if (!message.empty()) return 0;
    return limit <= 6 ? 6 : 6 + (limit - 6) / 2 * 2;
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

// The brain's move for the side to move of a position (stones: `count` triples x, y, c, with c 1
// for the side to move, 2 for the other side, 3 a mark of neither), searched to `depth` when it is
// above 0, else within `time_ms` as a move request with that much time for the search. `memo` 0
// searches without the memo of searched positions. `fresh` 0 keeps the caches the last call left,
// as the benchmark goes from one position to the next, so that its positions asked in its order
// give its lines. Returns {"x", "y", "move", "score", "ending", "depth", "nodes", "report"} as
// JSON, or "" for a position that is not playable (bad, full or already won) or a move request
// pending.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ombrix_best_move(int32_t width, int32_t height,
                                                             const int32_t* stones, int32_t count,
                                                             int32_t depth, int32_t time_ms,
                                                             int32_t memo, int32_t fresh) {
    answer_text.clear();
    Position position;
    if (!event_is_set(game.idle_event) || count < 0 || count > BOARD_CELLS ||
        (count > 0 && stones == nullptr))
        return answer_text.c_str();
    position.width = width, position.height = height;
    for (int32_t i = 0; i < count; ++i)
        position.stones.push_back({stones[3 * i], stones[3 * i + 1], stones[3 * i + 2]});
    if (check_position(position) != PositionState::PLAYABLE) return answer_text.c_str();

    // The board as the benchmark sets it up, on the caches of a fresh process unless asked to keep
    // them.
    clear_board();
    game.board_width = width;
    game.board_height = height;
    if (fresh != 0) reset_engine_caches();
    for (const PositionStone& s : position.stones) set_cell(s.x, s.y, s.c);

    const OutputSink sink = output_sink;
    const bool memo_was = search_memo_enabled;
    const int32_t max_depth_was = search_max_depth;
    output_sink = capture_message;
    search_memo_enabled = memo != 0;
    if (depth > 0) search_max_depth = depth;
    const int64_t turn = depth > 0 || time_ms <= 0 ? INT32_MAX : time_ms + TURN_RESERVE_MS;
    store_relaxed(game.timeout_turn, static_cast<int32_t>(turn < INT32_MAX ? turn : INT32_MAX));
    store_relaxed(game.time_left, INT32_MAX);
    store_relaxed(game.stop_requested, 0);
    last_message.clear();
    int32_t x = 0, y = 0;
    const int32_t score = decide_move(x, y);
    const int32_t limit = search_max_depth;
    output_sink = sink;
    search_memo_enabled = memo_was;
    search_max_depth = max_depth_was;

    const std::string report = without_speed(last_message);
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  "{\"x\": %d, \"y\": %d, \"score\": %d, \"depth\": %d, \"nodes\": %u, ", x, y,
                  score, last_depth(report, limit), search_node_count);
    // ending_words leaves out the score of a move played with no search (-2000000).
    const std::string ending = ending_words(score);
    answer_text = numbers;
    answer_text += "\"move\": " + json_string(point_name(x, y, height)) +
                   ", \"ending\": " + json_string(ending) + ", \"report\": " + json_string(report) +
                   "}";
    return answer_text.c_str();
}

// How the brain would take `line` (NUL-terminated, without its line end) at this point of its
// input: 1 a BOARD command, which opens a block; 2, inside a block, a stone line x,y,who that the
// block reads on; 0 anything else (a block's DONE or the line that ends it with an error). The
// package reads a chunk's end inside a block as the end of the brain's input, as the brain does, so
// it holds an open block back until the line that ends it comes.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t ombrix_protocol_line_kind(const char* line) {
    if (match_keyword("BOARD", line) != nullptr) return 1;
    int32_t v[3];
    // The board a BOARD block sets up when no game has started (ensure_board).
    const int32_t width = game.board_width != 0 ? game.board_width : BOARD_CAPACITY;
    const int32_t height = game.board_width != 0 ? game.board_height : BOARD_CAPACITY;
    if (scan_numbers(line, "%d,%d,%d", v, 3) == 3 && v[0] >= 0 && v[0] < width && v[1] >= 0 &&
        v[1] < height && v[2] >= CELL_OWN && v[2] <= CELL_WINLINE)
        return 2;
    return 0;
}
