// The worker thread that computes the engine's moves, and its handshake with the main thread.
#pragma once

#include <cstdint>

// Fills x and y with the engine's move when the opening declines. Tests replace it.
using MoveSource = int32_t (*)(int32_t& x, int32_t& y);
extern MoveSource move_source;

// Puts the two handshake events in their start state: no request waiting, the worker idle.
void init_handshake_events();

// Sets up the handshake events and starts the worker thread; false when the thread cannot
// start.
bool start_brain_worker();

// Waits for one move request, answers it and signals idle. The worker runs it for ever.
void handle_move_request();

// Asks a running computation to finish and waits until the worker is idle.
void stop_and_wait();

// Hands a move request to the idle worker.
void start_move_request();
