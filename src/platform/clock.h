// Millisecond tick counter that wraps at 2^32, like a system tick count.
#pragma once

#include <cstdint>

// Source of the tick; tests replace it to make time-outs deterministic.
using TickSource = uint32_t (*)();
extern TickSource tick_source;

// Milliseconds of a steady clock, modulo 2^32.
uint32_t steady_tick();

inline uint32_t current_tick() {
    return tick_source();
}
