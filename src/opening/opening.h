// Fixed moves for the first stones of a game.
#pragma once

#include <cstdint>

// Generator state of the third stone's random bit: 1 at start, never reseeded.
extern uint32_t opening_random_state;

// One draw of the linear congruential generator, 0 .. 32767.
int32_t opening_random();

// Sets x, y to the opening's move and returns true, or returns false to let the search decide.
bool opening_move(int32_t& x, int32_t& y);
