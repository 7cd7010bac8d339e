// Win32-style events (auto-reset and manual-reset) built on a mutex and a condition variable.
#pragma once

#include <condition_variable>
#include <mutex>

// An event is signalled or not. A wait on an auto-reset event consumes the signal; a
// manual-reset event lets every wait pass until it is reset. Waits have no time limit.
struct Event {
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
    bool manual_reset = false;
};

void event_init(Event& event, bool manual_reset, bool signalled);
void event_set(Event& event);
void event_reset(Event& event);
void event_wait(Event& event);
// Whether the event is signalled now, without waiting or consuming the signal.
bool event_is_set(Event& event);
