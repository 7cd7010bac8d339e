// The line reader of the main thread.
#include "protocol/line_reader.h"

#include <cstdio>

#include "protocol/game_state.h"

namespace {
int stdin_char() {
    return std::getchar();
}
} // namespace

InputSource input_source = stdin_char;

bool read_line() {
    char* line = game.command_line;
    int stored = 0;
    for (;;) {
        int c = input_source();
        if (c == EOF) return false;
        // Characters past the buffer are read and dropped: a long line is cut, never spilled.
        if (stored < COMMAND_LINE_SIZE) line[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // The last stored character is the line feed, or the 256th character of a long line.
    line[stored - 1] = '\0';
    if (stored >= 2 && line[stored - 2] == '\r') line[stored - 2] = '\0';
    return true;
}
