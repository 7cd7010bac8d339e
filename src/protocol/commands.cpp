// The bodies of the manager's commands.
#include "protocol/commands.h"

#include <atomic>
#include <cstring>

#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "protocol/line_reader.h"
#include "protocol/output.h"
#include "protocol/text_scan.h"
#include "protocol/worker.h"

namespace {

// A new game: empty board of the given size, first stone next. Managers reuse one process for
// many games, so stones of the previous game must not carry over.
void new_game(int32_t width, int32_t height) {
    clear_board();
    game.board_width = width;
    game.board_height = height;
    game.stone_count = 1;
}

bool size_in_range(int32_t size) {
    return size >= MIN_BOARD_SIZE && size <= BOARD_CAPACITY;
}

// Replies to the sizes just stored by START or RECTSTART.
void answer_board_size() {
    ensure_board();
    if (!size_in_range(game.board_width) || !size_in_range(game.board_height)) {
        print_line("ERROR size of the board");
        // A size above the capacity must never reach a coordinate test: forget it, so the
        // next command that needs a board sets up 20 x 20.
        if (game.board_width > BOARD_CAPACITY || game.board_height > BOARD_CAPACITY)
            game.board_width = game.board_height = 0;
        return;
    }
    new_game(game.board_width, game.board_height);
    print_line("OK");
}

// Reads "x,y" from the parameter; true when both numbers are there and on the board.
bool read_cell(const char* parameter, int32_t& x, int32_t& y) {
    int32_t xy[2];
    if (scan_numbers(parameter, "%d,%d", xy, 2) != 2) return false;
    x = xy[0];
    y = xy[1];
    return on_board(x, y);
}

bool equals_ignoring_case(const char* text, const char* word) {
    const char* rest = match_keyword(word, text);
    return rest == text + std::strlen(word) && *rest == '\0';
}

// Puts a stone of `value` (CELL_OWN, CELL_OPPONENT or CELL_WINLINE) on (x, y), which is on
// the board; a taken cell is refused with the error line of that kind of stone. Only the two
// sides' stones are counted, and the opponent's is remembered for the opening.
void place_stone(int32_t x, int32_t y, int32_t value) {
    if (game.board[x][y] != CELL_EMPTY) {
        static const char* const KINDS[] = {"", "my move", "opponents's move", "winning move"};
        print_line("ERROR %s [%d,%d]", KINDS[value], x, y);
        return;
    }
    set_cell(x, y, value);
    if (value == CELL_WINLINE) return;
    game.stone_count++;
    if (value == CELL_OPPONENT) {
        game.last_opponent_x = x;
        game.last_opponent_y = y;
    }
}

// One line of a BOARD block; false when the line ends the block.
bool board_line(const char* line) {
    int32_t v[3];
    if (scan_numbers(line, "%d,%d,%d", v, 3) != 3 || !on_board(v[0], v[1])) return false;
    if (v[2] < CELL_OWN || v[2] > CELL_WINLINE) return false;
    place_stone(v[0], v[1], v[2]);
    return true;
}

} // namespace

void ensure_board() {
    if (game.board_width != 0) return;
    new_game(BOARD_CAPACITY, BOARD_CAPACITY);
    print_line("OK");
}

bool command_info(const char* parameter) {
    // Keys tried in this order; the first that the parameter begins with takes it. Only the
    // time settings are used, the others are accepted and ignored.
    static const struct {
        const char* key;
        std::atomic<int32_t>* setting;
    } KEYS[] = {
        {"max_memory", nullptr},
        {"timeout_match", nullptr},
        {"timeout_turn", &game.timeout_turn},
        {"time_left", &game.time_left},
        {"game_type", nullptr},
        {"rule", nullptr},
        {"folder", nullptr},
    };
    for (const auto& [key, setting] : KEYS) {
        const char* value = match_keyword(key, parameter);
        if (!value) continue;
        if (setting) store_relaxed(*setting, parse_clamped_int(value));
        break;
    }
    return true;
}

bool command_start(const char* parameter) {
    int32_t sizes[2];
    int32_t count = scan_numbers(parameter, "%d %d", sizes, 2);
    if (count == 2) {
        game.board_width = sizes[0];
        game.board_height = sizes[1];
    } else if (count == 1) {
        game.board_width = game.board_height = sizes[0];
    }
    answer_board_size();
    return true;
}

bool command_rectstart(const char* parameter) {
    int32_t sizes[2];
    if (scan_numbers(parameter, "%d ,%d", sizes, 2) != 2) {
        print_line("ERROR bad RECTSTART parameters");
        return true;
    }
    stop_and_wait();
    game.board_width = sizes[0];
    game.board_height = sizes[1];
    answer_board_size();
    return true;
}

bool command_turn(const char* parameter) {
    ensure_board();
    int32_t x, y;
    if (!read_cell(parameter, x, y)) {
        print_line("ERROR bad coordinates");
        return true;
    }
    place_stone(x, y, CELL_OPPONENT);
    start_move_request();
    return true;
}

bool command_play(const char* parameter) {
    ensure_board();
    int32_t x, y;
    if (!read_cell(parameter, x, y)) {
        print_line("ERROR bad coordinates");
        return true;
    }
    place_stone(x, y, CELL_OWN);
    print_line("%d,%d", x, y);
    return true;
}

bool command_begin(const char*) {
    game.stone_count = 1;
    ensure_board();
    start_move_request();
    return true;
}

bool command_about(const char*) {
    print_line(R"(name="Ombrix", author="Tarnwick", version="5.5", country="Corvania")");
    return true;
}

bool command_end(const char*) {
    return false;
}

bool command_board(const char*) {
    ensure_board();
    for (;;) {
        if (!read_line()) return false;
        if (!board_line(game.command_line)) break;
    }
    if (!equals_ignoring_case(game.command_line, "done"))
        print_line("ERROR x,y,who or DONE expected after BOARD");
    start_move_request();
    return true;
}

bool command_takeback(const char* parameter) {
    ensure_board();
    int32_t x, y;
    if (read_cell(parameter, x, y) && game.board[x][y] != CELL_EMPTY) {
        set_cell(x, y, CELL_EMPTY);
        print_line("OK");
    } else {
        print_line("ERROR bad coordinates");
    }
    return true;
}
