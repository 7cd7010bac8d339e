// Line output shared by both threads.
#include "protocol/output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex output_mutex; // lines of the two threads never interleave
}

void stdout_sink(const char* text, size_t length) {
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}

OutputSink output_sink = stdout_sink;

void print_line(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (length < 0) length = 0;
    // A longer line is cut; none of the engine's lines comes near the limit.
    if (length > static_cast<int>(sizeof line) - 2) length = static_cast<int>(sizeof line) - 2;
    line[length] = '\n';
    std::lock_guard lock(output_mutex);
    output_sink(line, static_cast<size_t>(length) + 1);
}
