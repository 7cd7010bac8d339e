// The search clock: start tick, node count and the time test.
#pragma once

#include <cstdint>

#include "platform/clock.h"

// The time test runs after every child of every node, but the clock is read only once every
// TICK_NODES nodes: a clock read costs 20 ns natively and over 70 ns in the browser's module,
// a node about 500 ns. At a million nodes a second the tick the test compares is at most 64
// nodes, about 0.06 ms, stale; a stop request is still seen at the next test.
constexpr uint32_t TICK_NODES = 64;
static_assert((TICK_NODES & (TICK_NODES - 1)) == 0, "a power of two: a mask tests the count");

// Of the time per move, what is kept for everything outside the search: reading the request,
// waking the worker, writing the move, the manager's own delays.
constexpr int64_t TURN_RESERVE_MS = 100;

// Worker thread only, set up when a decision starts: the tick at the start, the last tick read
// and the nodes counted.
extern uint32_t search_start_tick;
extern uint32_t search_tick;
extern uint32_t search_node_count;

// Starts the search clock: one clock read for the start and the tick, no node counted.
void start_search_clock();

// Counts a node; the node whose count is a multiple of TICK_NODES reads the clock.
inline void count_search_node() {
    if ((++search_node_count & (TICK_NODES - 1)) == 0) search_tick = current_tick();
}

// Milliseconds since the decision started, as an unsigned 32-bit difference, read from the
// clock now.
uint32_t search_elapsed();

// min(timeout_turn - 100, time_left / 10), read afresh from the settings.
double time_budget();

// True when the budget is spent by the last tick read, or a stop was asked for.
bool search_time_is_up();

// Nodes per second since the decision started (a zero elapsed time counts as 1 ms).
int64_t search_speed();
