// Win32-style events on the standard library.
#include "platform/event.h"

// Keeps both flags under the event's mutex, while event_wait sleeps on the condition variable
// until event_set raises the signal.
void event_init(Event& event, bool manual_reset, bool signalled) {
    std::lock_guard lock(event.mutex);
    event.manual_reset = manual_reset;
    event.signalled = signalled;
}

void event_set(Event& event) {
    {
        std::lock_guard lock(event.mutex);
        event.signalled = true;
    }
    event.changed.notify_all();
}

void event_reset(Event& event) {
    std::lock_guard lock(event.mutex);
    event.signalled = false;
}

void event_wait(Event& event) {
    std::unique_lock lock(event.mutex);
    // The test lets an earlier signal pass at once and ignores spurious wake-ups.
    event.changed.wait(lock, [&] { return event.signalled; });
    // Still locked, so one waiter alone consumes an auto-reset signal.
    if (!event.manual_reset) event.signalled = false;
}

bool event_is_set(Event& event) {
    std::lock_guard lock(event.mutex);
    return event.signalled;
}
