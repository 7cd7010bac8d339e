// Process entry of the brain: start the worker, then answer the manager until the end.
#include <cstdio>
#include <cstdlib>

#include "eval/window_codes.h"
#include "protocol/brain.h"
#include "protocol/worker.h"
#include "threats/threat_tables.h"

int main() {
    init_window_tables();
    init_threat_tables();
    if (!start_brain_worker()) std::_Exit(1);
    int status = run_command_loop();
    // Leave at once: the worker may still be running (end of input) or waiting on its event,
    // and nothing it uses may be torn down under it.
    std::fflush(stdout);
    std::_Exit(status);
}
