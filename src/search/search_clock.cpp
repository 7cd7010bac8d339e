// The search clock: start tick, node count and the time test.
#include "search/search_clock.h"

#include <algorithm>

#include "protocol/game_state.h"

uint32_t search_start_tick = 0;
uint32_t search_tick = 0;
uint32_t search_node_count = 0;

void start_search_clock() {
    search_node_count = 0;
    search_start_tick = search_tick = current_tick();
}

uint32_t search_elapsed() {
    return current_tick() - search_start_tick;
}

namespace {

// One move may use the time left in the match divided by this: a tenth, so that the clock lasts.
constexpr double MATCH_TIME_DIVISOR = 10.0;

} // namespace

double time_budget() {
    // In 64 bits: a timeout_turn near the lower limit must not wrap into a huge budget.
    double per_turn =
        static_cast<double>(int64_t{load_relaxed(game.timeout_turn)} - TURN_RESERVE_MS);
    double per_match = load_relaxed(game.time_left) / MATCH_TIME_DIVISOR;
    return std::min(per_turn, per_match);
}

bool search_time_is_up() {
    return static_cast<double>(search_tick - search_start_tick) >= time_budget() ||
           load_relaxed(game.stop_requested) != 0;
}

int64_t search_speed() {
    uint32_t elapsed = std::max<uint32_t>(search_elapsed(), 1);
    return static_cast<int64_t>(uint64_t{search_node_count} * 1000 / elapsed);
}
