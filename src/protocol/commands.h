// The manager's commands: the table that recognises them and the bodies that answer them.
#pragma once

#include <cstdint>

// A command body gets the parameter text; it returns false when the process must end.
using CommandBody = bool (*)(const char* parameter);

struct Command {
    const char* keyword;     // matched as a case-insensitive prefix of the line
    bool stops_worker_first; // stop_and_wait before the body runs
    CommandBody body;
};

// Interprets game.command_line and answers it. Returns false when the process must end
// (END, or the end of input inside a BOARD block).
bool dispatch_command();

// Sets up a 20 x 20 game when no board size is known yet, and says "OK".
void ensure_board();

bool command_info(const char* parameter);
bool command_start(const char* parameter);
bool command_rectstart(const char* parameter);
bool command_turn(const char* parameter);
bool command_play(const char* parameter);
bool command_begin(const char* parameter);
bool command_about(const char* parameter);
bool command_end(const char* parameter);
bool command_board(const char* parameter);
bool command_takeback(const char* parameter);
