// Entry of the browser build: the brain's command loop driven by chunks of input lines, with
// every move request computed on the calling thread (the page's Web Worker).
//
// The native brain reads standard input on its main thread and searches on a worker thread.
// Here the Web Worker is already off the page's main thread, so the search runs right where
// the command that asked for it was read: the output is the same line for line, since a
// move request always finishes before the next command is read (the page waits for the
// move; a manager that sends a stopping command at once gets the same move at a budget of
// zero or less).
#include <cstdio>

#include <emscripten/emscripten.h>

#include "protocol/commands.h"
#include "protocol/game_state.h"
#include "protocol/line_reader.h"
#include "protocol/worker.h"
#include "search/engine_tables.h"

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
