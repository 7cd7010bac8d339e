// The search clock: start tick, node count and the time test.
#pragma once

#include <cstdint>

// Worker thread only, set up when a decision starts.
extern uint32_t search_start_tick;
extern uint32_t search_node_count;

// Milliseconds since the decision started, as an unsigned 32-bit difference.
uint32_t search_elapsed();

// min(timeout_turn - 100, time_left / 10), read afresh from the settings.
double time_budget();

// True when the budget is spent or a stop was asked for.
bool search_time_is_up();

// Nodes per second since the decision started (a zero elapsed time counts as 1 ms).
int64_t search_speed();
