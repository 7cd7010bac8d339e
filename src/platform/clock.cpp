// Millisecond tick counter on the steady clock.
#include "platform/clock.h"

#include <chrono>

uint32_t steady_tick() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

TickSource tick_source = steady_tick;
