// The brain's main loop.
#include "protocol/brain.h"

#include "protocol/commands.h"
#include "protocol/line_reader.h"

int run_command_loop() {
    while (read_line())
        if (!dispatch_command()) break;
    return 0;
}
