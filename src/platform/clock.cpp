// Millisecond tick counter on the steady clock.
#include "platform/clock.h"

#include <chrono>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

uint32_t steady_tick() {
#ifdef __EMSCRIPTEN__
    // The browser's monotonic clock in milliseconds, read with one call out to JavaScript; the
    // standard clock would make the same call and convert through a timespec.
    return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
#endif
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

TickSource tick_source = steady_tick;
