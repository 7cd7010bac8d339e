// Line output shared by both threads: one formatted line, a newline and a flush, as a unit.
#pragma once

#include <cstddef>

// Where finished lines go (text with its newline); tests replace it to capture output.
using OutputSink = void (*)(const char* text, size_t length);
extern OutputSink output_sink;

// Writes to standard output and flushes, so the manager sees the line at once.
void stdout_sink(const char* text, size_t length);

// Formats one line printf-style and hands it, with "\n", to the sink under one lock.
void print_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
