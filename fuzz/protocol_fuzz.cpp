// Fuzz target: arbitrary bytes as the manager's input, through the real line reader, command
// dispatcher, worker handshake and engine, with every reply and board change checked.
//
// The worker's requests are served one at a time, right after the command that started them has
// been checked: the worker thread runs handle_move_request only when the harness lets it, so a
// run is deterministic and replays.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "opening/opening.h"
#include "protocol/board_journal.h"
#include "protocol/commands.h"
#include "protocol/game_state.h"
#include "protocol/line_reader.h"
#include "protocol/output.h"
#include "protocol/text_scan.h"
#include "protocol/worker.h"
#include "search/decide_move.h"
#include "search/engine_tables.h"

namespace {

const uint8_t* input_data = nullptr;
size_t input_size = 0;
size_t input_at = 0;

int fuzz_input_char() {
    return input_at < input_size ? input_data[input_at++] : EOF;
}

// Lines of the main thread and of the worker, kept apart: the main thread is blocked while the
// worker runs, and the events order the flag's writes, so it needs no lock.
bool worker_running = false;
std::vector<std::string> main_lines;
std::vector<std::string> worker_lines;

void capture_line(const char* text, size_t length) {
    if (length == 0 || text[length - 1] != '\n') std::abort();
    std::string line(text, length - 1);
    (worker_running ? worker_lines : main_lines).push_back(line);
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "protocol_fuzz: %s %s\n", what, detail.c_str());
    std::fprintf(stderr, "  line: \"%s\"\n", game.command_line);
    for (const std::string& l : main_lines) std::fprintf(stderr, "  main> %s\n", l.c_str());
    for (const std::string& l : worker_lines) std::fprintf(stderr, "  worker> %s\n", l.c_str());
    std::abort();
}

// The detail is built only for a failure: the checks run hundreds of times per input.
void require(bool condition, const char* what, const char* detail = "") {
    if (!condition) fail(what, detail);
}
void require(bool condition, const char* what, const std::string& detail) {
    if (!condition) fail(what, detail);
}

// Lets the worker take one request. Never destroyed: the worker waits on it at exit.
Event& serve_event = *new Event;

// A thread of its own for the worker, as in the brain; created once, since a thread per request
// costs more than the request.
[[noreturn]] void harness_worker() {
    for (;;) {
        event_wait(serve_event);
        handle_move_request();
    }
}

// "x,y" and nothing else; the numbers are returned.
bool parse_move(const std::string& line, int32_t& x, int32_t& y) {
    int n = 0;
    return std::sscanf(line.c_str(), "%d,%d%n", &x, &y, &n) == 2 &&
           static_cast<size_t>(n) == line.size() &&
           line == std::to_string(x) + "," + std::to_string(y);
}

// "<prefix>[x,y]" exactly, with the coordinates returned.
bool parse_bracketed(const std::string& line, const char* prefix, int32_t& x, int32_t& y) {
    size_t length = std::strlen(prefix);
    if (line.compare(0, length, prefix) != 0 || line.size() < length + 2) return false;
    if (line[length] != '[' || line.back() != ']') return false;
    return parse_move(line.substr(length + 1, line.size() - length - 2), x, y);
}

// Which command the dispatcher must have taken for a line: the table's keywords, none of
// which is a prefix of another, so the first match is the only one.
std::string keyword_of(const char* line) {
    static const char* const KEYWORDS[] = {"info",  "start", "rectstart", "turn",  "play",
                                           "begin", "about", "end",       "board", "takeback"};
    for (const char* keyword : KEYWORDS)
        if (match_keyword(keyword, line)) return keyword;
    return "";
}

struct Snapshot {
    Board board;
    int32_t stone_count, width, height;
};

Snapshot snapshot() {
    return {game.board, game.stone_count, game.board_width, game.board_height};
}

int32_t stones(const Board& board) {
    int32_t count = 0;
    for (const BoardColumn& column : board)
        for (int32_t v : column) count += v == CELL_OWN || v == CELL_OPPONENT;
    return count;
}

void check_cell_values() {
    bool in_range = true;
    for (const BoardColumn& column : game.board)
        for (int32_t v : column) in_range &= v >= CELL_EMPTY && v <= CELL_WINLINE;
    require(in_range, "cell value outside 0 to 3");
}

// Every main-thread line is one of the front end's replies.
void check_main_line(const std::string& line, const std::string& keyword) {
    static const char* const FIXED[] = {
        "OK",
        "ERROR size of the board",
        "ERROR bad RECTSTART parameters",
        "ERROR bad coordinates",
        "ERROR x,y,who or DONE expected after BOARD",
        "UNKNOWN command",
        R"(name="Ombrix", author="Tarnwick", version="5.5", country="Corvania")"};
    for (const char* fixed : FIXED)
        if (line == fixed) return;
    int32_t x, y;
    if (parse_bracketed(line, "ERROR opponents's move ", x, y) ||
        parse_bracketed(line, "ERROR my move ", x, y) ||
        parse_bracketed(line, "ERROR winning move ", x, y)) {
        require(on_board(x, y), "error names a cell off the board", line);
        return;
    }
    if (keyword == "play" && parse_move(line, x, y)) {
        require(on_board(x, y) && game.board[x][y] != CELL_EMPTY, "PLAY echo", line);
        return;
    }
    fail("unexpected main-thread line", line);
}

// Checks the changes the main thread made for one command, and what it owes a new game.
void check_command(const Snapshot& before, const std::string& keyword, bool request_started) {
    const Snapshot after = snapshot();
    check_cell_values();
    bool said_ok = false;
    for (const std::string& line : main_lines) {
        check_main_line(line, keyword);
        said_ok |= line == "OK";
    }

    // These commands set up 20 x 20 (with its "OK") when no size is known; START and RECTSTART
    // store their sizes first, so for them a new game shows only as an "OK".
    const bool needs_board = keyword == "turn" || keyword == "play" || keyword == "begin" ||
                             keyword == "board" || keyword == "takeback";
    if (needs_board && before.width == 0) require(said_ok, "no OK when a 20 x 20 board is set up");
    const bool new_game = (needs_board && before.width == 0) ||
                          ((keyword == "start" || keyword == "rectstart") && said_ok);

    // Move requests come from TURN (with coordinates on the board), BEGIN and a finished BOARD.
    bool bad_coordinates = false;
    for (const std::string& line : main_lines) bad_coordinates |= line == "ERROR bad coordinates";
    const bool expect_request =
        keyword == "begin" || keyword == "board" || (keyword == "turn" && !bad_coordinates);
    require(request_started == expect_request, "move request started", keyword);

    int32_t gained = 0, emptied = 0;
    for (int32_t x = 0; x < BOARD_CAPACITY; ++x) {
        for (int32_t y = 0; y < BOARD_CAPACITY; ++y) {
            int32_t was = before.board[x][y], now = after.board[x][y];
            if (was == now) continue;
            if (now != CELL_EMPTY) require(on_board(x, y), "stone put off the board");
            if (new_game) continue;
            require(was == CELL_EMPTY || now == CELL_EMPTY, "stone replaced");
            gained += now == CELL_OWN || now == CELL_OPPONENT;
            emptied += now == CELL_EMPTY;
        }
    }
    if (keyword == "takeback")
        require(emptied <= 1, "takeback emptied more than one cell");
    else
        require(emptied == 0 || new_game, "cell emptied", keyword);
    if (keyword == "begin") {
        require(after.stone_count == 1, "stone count after BEGIN");
    } else if (new_game) {
        require(after.stone_count == 1 + stones(after.board), "stone count of a new game");
    } else {
        require(after.stone_count - before.stone_count == gained, "stone count", keyword);
    }
    if (keyword == "turn" || keyword == "play") require(gained <= 1, "more than one stone");
}

// Serves the pending request on a thread of its own and checks its lines and its one stone.
void serve_request() {
    require(event_is_set(game.start_event), "request pending without a wake-up");
    const Snapshot before = snapshot();
    // What the opening would name here, without spending its random draw.
    const uint32_t random_state = opening_random_state;
    int32_t opening_x = 0, opening_y = 0;
    const bool opening_named = opening_move(opening_x, opening_y);
    opening_random_state = random_state;
    const bool opening_plays = opening_named && is_free_cell(opening_x, opening_y);
    worker_lines.clear();
    worker_running = true;
    event_set(serve_event);
    event_wait(game.idle_event);
    worker_running = false;
    require(event_is_set(game.idle_event), "worker not idle after its move");
    require(!event_is_set(game.start_event), "wake-up not consumed");

    require(!worker_lines.empty(), "no move line");
    int32_t x, y;
    require(parse_move(worker_lines.back(), x, y), "last worker line is not a move",
            worker_lines.back());
    bool refused = false;
    for (size_t i = 0; i + 1 < worker_lines.size(); ++i) {
        const std::string& line = worker_lines[i];
        int32_t ex, ey;
        if (i + 2 == worker_lines.size() && parse_bracketed(line, "ERROR my move ", ex, ey)) {
            require(ex == x && ey == y, "error and move name different cells", line);
            refused = true;
            continue;
        }
        require(line.compare(0, 8, "MESSAGE ") == 0, "unexpected worker line", line);
    }
    const bool legal = on_board(x, y) && before.board[x][y] == CELL_EMPTY;
    require(refused == !legal, "move legality and its error line disagree");
    // A free opening cell is played as it is; any other goes to the move decision, which
    // reports before its move.
    if (opening_plays) {
        require(worker_lines.size() == 1 && x == opening_x && y == opening_y,
                "free opening cell not played", worker_lines.back());
    } else {
        require(worker_lines.front().compare(0, 8, "MESSAGE ") == 0,
                "opening cell not free and no move decision", worker_lines.back());
    }

    check_cell_values();
    // The search puts stones for a moment; only the move may stay.
    for (int32_t cx = 0; cx < BOARD_CAPACITY; ++cx)
        for (int32_t cy = 0; cy < BOARD_CAPACITY; ++cy) {
            int32_t expected = legal && cx == x && cy == y ? CELL_OWN : before.board[cx][cy];
            require(game.board[cx][cy] == expected, "board changed by the worker");
        }
    require(game.stone_count == before.stone_count + (legal ? 1 : 0), "stone count of a move");
}

// Back to the state of a fresh process, so that a finding replays on its own. The worker is
// idle here: it touches the caches only while it serves a request.
void reset_state() {
    reset_engine_caches();
    clear_board();
    game.board_width = game.board_height = 0;
    game.stone_count = 2;
    game.last_opponent_x = game.last_opponent_y = 0;
    store_relaxed(game.timeout_turn, 0);
    store_relaxed(game.time_left, DEFAULT_TIME_LEFT);
    store_relaxed(game.stop_requested, 0);
    init_handshake_events();
    opening_random_state = 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    init_engine_tables();
    input_source = fuzz_input_char;
    output_sink = capture_line;
    event_init(serve_event, false, false);
    std::thread(harness_worker).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_state();
    input_data = data;
    input_size = size;
    input_at = 0;
    // The command loop of the brain, one command at a time so each can be checked.
    while (read_line()) {
        const Snapshot before = snapshot();
        const std::string keyword = keyword_of(game.command_line);
        main_lines.clear();
        worker_lines.clear();
        const bool go_on = dispatch_command();
        // Every move must end at once: a budget of zero or less whatever INFO said.
        if (load_relaxed(game.timeout_turn) > 100) store_relaxed(game.timeout_turn, 0);
        const bool request_started = !event_is_set(game.idle_event);
        // The end of input inside a BOARD block ends the process before any request.
        if (!go_on && keyword == "board") {
            require(!request_started, "request at the end of input");
            break;
        }
        check_command(before, keyword, request_started);
        if (request_started) serve_request();
        if (!go_on) {
            require(keyword == "end", "loop ended by", keyword);
            break;
        }
    }
    return 0;
}
