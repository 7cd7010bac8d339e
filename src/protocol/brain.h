// The brain's main loop.
#pragma once

// Reads and answers commands until END or the end of input; returns the exit status.
int run_command_loop();
