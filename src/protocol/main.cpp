// Process entry of the brain: start the worker, then answer the manager until the end.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/brain.h"
#include "protocol/game_state.h"
#include "protocol/worker.h"
#include "search/engine_tables.h"
#include "search/memo.h"

namespace {

// A person who runs the brain by hand with --help or --version gets an answer instead of a
// silent wait for commands. Managers start it with no arguments; --no-memo searches without the
// memo of searched positions (the same moves; the straightforward tree, for comparisons);
// other arguments are ignored.
bool answer_command_line(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--no-memo") == 0) {
        search_memo_enabled = false;
        --argc;
        ++argv;
    }
    if (argc < 2) return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("Ombrix %s\n", OMBRIX_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::printf(
            "usage: pbrain-ombrix [--no-memo] [--help | --version]\n"
            "\n"
            "Ombrix %s, a gomoku (five in a row) brain. A game manager starts it with no\n"
            "arguments and sends one command a line on standard input (START 15, INFO\n"
            "timeout_turn 1000, BEGIN, TURN x,y, BOARD ... DONE, ABOUT, END); it answers on\n"
            "standard output. Coordinates are 0-based, x first. Without INFO timeout_turn a\n"
            "move may take up to %d seconds. END or the end of input stops it.\n"
            "--no-memo searches without the memo of searched positions: the same moves,\n"
            "more nodes.\n",
            OMBRIX_VERSION, DEFAULT_TIMEOUT_TURN / 1000);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (answer_command_line(argc, argv)) return 0;
    init_engine_tables();
    if (!start_brain_worker()) std::_Exit(1);
    int status = run_command_loop();
    // Leave at once: the worker may still be running (end of input) or waiting on its event,
    // and nothing it uses may be torn down under it.
    std::fflush(stdout);
    std::_Exit(status);
}
