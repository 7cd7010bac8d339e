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
// memo of searched positions (the same moves; the straightforward tree, for comparisons). Any
// other argument is a mistyped option: the usage, and status 2, rather than a brain that
// silently ignores what it was asked.
constexpr const char* USAGE = "usage: pbrain-ombrix [--no-memo] [--help | --version]\n";

// Returns -1 to go on as a brain, else the exit status.
int answer_command_line(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--no-memo") == 0) {
        search_memo_enabled = false;
        --argc;
        ++argv;
    }
    if (argc < 2) return -1;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Ombrix %s\n", OMBRIX_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "%s"
            "\n"
            "Ombrix %s, a gomoku (five in a row) brain. A game manager starts it with no\n"
            "arguments and sends one command a line on standard input (START 15, INFO\n"
            "timeout_turn 1000, BEGIN, TURN x,y, BOARD ... DONE, ABOUT, END); it answers on\n"
            "standard output. Coordinates are 0-based, x first. Without INFO timeout_turn a\n"
            "move may take up to %d seconds. END or the end of input stops it.\n"
            "--no-memo searches without the memo of searched positions: the same moves,\n"
            "more nodes.\n",
            USAGE, OMBRIX_VERSION, DEFAULT_TIMEOUT_TURN / 1000);
        return 0;
    }
    std::fprintf(stderr, "pbrain-ombrix: unknown option %s\n%s", argv[1], USAGE);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (const int status = answer_command_line(argc, argv); status >= 0) return status;
    init_engine_tables();
    if (!start_brain_worker()) std::_Exit(1);
    int status = run_command_loop();
    // Leave at once: the worker may still be running (end of input) or waiting on its event,
    // and nothing it uses may be torn down under it.
    std::fflush(stdout);
    std::_Exit(status);
}
