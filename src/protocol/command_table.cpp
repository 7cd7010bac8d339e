// The command table: keywords in the order they are tried, and whether each stops the worker.
#include "protocol/commands.h"
#include "protocol/game_state.h"
#include "protocol/output.h"
#include "protocol/text_scan.h"
#include "protocol/worker.h"

namespace {

// First match wins: "INFORMATION" is INFO, "ENDGAME" is END. RECTSTART stops the worker
// itself, only once its parameter has been read.
const Command COMMANDS[] = {
    {"info", false, command_info},
    {"start", true, command_start},
    {"rectstart", false, command_rectstart},
    {"turn", true, command_turn},
    {"play", true, command_play},
    {"begin", true, command_begin},
    {"about", false, command_about},
    {"end", true, command_end},
    {"board", true, command_board},
    {"takeback", true, command_takeback},
};

} // namespace

bool dispatch_command() {
    for (const Command& command : COMMANDS) {
        const char* parameter = match_keyword(command.keyword, game.command_line);
        if (!parameter) continue;
        if (command.stops_worker_first) stop_and_wait();
        return command.body(parameter);
    }
    print_line("UNKNOWN command");
    return true;
}
