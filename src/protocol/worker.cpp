// The worker thread that computes the engine's moves, and its handshake with the main thread.
#include "protocol/worker.h"

#include <system_error>
#include <thread>

#include "opening/opening.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "protocol/output.h"
#include "search/decide_move.h"

MoveSource move_source = decide_move;

namespace {
[[noreturn]] void brain_worker() {
    for (;;) handle_move_request();
}
} // namespace

void init_handshake_events() {
    event_init(game.start_event, false, false);
    event_init(game.idle_event, true, true);
}

bool start_brain_worker() {
    init_handshake_events();
    try {
        // Never joined: the process ends under it.
        std::thread(brain_worker).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void handle_move_request() {
    event_wait(game.start_event);
    int32_t x = 0, y = 0;
    // The opening reads only the counters, never the board: a cell it names that is off the
    // board or taken (a handed-over position, a board that still holds stones) is not a move.
    if (!opening_move(x, y) || !is_free_cell(x, y)) move_source(x, y);
    // Whatever the source said, only a free cell on the board is played.
    if (is_free_cell(x, y)) {
        game.stone_count++;
        set_cell(x, y, CELL_OWN);
    } else {
        print_line("ERROR my move [%d,%d]", x, y);
    }
    print_line("%d,%d", x, y);
    event_set(game.idle_event);
}

void stop_and_wait() {
    store_relaxed(game.stop_requested, 1);
    event_wait(game.idle_event);
}

void start_move_request() {
    // Idle is reset before the wake-up, so a following stop_and_wait waits for this move.
    store_relaxed(game.stop_requested, 0);
    event_reset(game.idle_event);
    event_set(game.start_event);
}
