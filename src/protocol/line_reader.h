// The line reader of the main thread.
#pragma once

// Source of input characters (a byte value, or EOF); tests replace it.
using InputSource = int (*)();
extern InputSource input_source;

// Reads the next line into game.command_line, cut to 255 characters, line feed and a
// trailing carriage return removed. Returns false at the end of input (a partial line is
// dropped).
bool read_line();
