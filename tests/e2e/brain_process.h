// A brain (or tool) run as a child process with its standard input and output on pipes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct BrainProcess {
    pid_t pid = -1;
    int to_child = -1;   // the child's standard input
    int from_child = -1; // the child's standard output
    std::string pending; // bytes read but not yet returned as lines
};

// Starts `path` with the given arguments; standard error goes to /dev/null.
bool brain_start(BrainProcess& brain, const std::string& path,
                 const std::vector<std::string>& args = {});
// Writes raw bytes to the child's input.
void brain_send(BrainProcess& brain, const std::string& bytes);
// Closes the child's input (end of input).
void brain_close_input(BrainProcess& brain);
// Reads one output line without its "\n"; false on time-out or end of output.
bool brain_read_line(BrainProcess& brain, std::string& line, int timeout_ms);
// Reads all remaining output until the child closes it; false on time-out.
bool brain_read_rest(BrainProcess& brain, std::string& rest, int timeout_ms);
// Waits for the child to exit; returns its exit status, or -1 on time-out or a signal.
int brain_wait(BrainProcess& brain, int timeout_ms);
// Kills the child if it still runs and closes the pipes.
void brain_kill(BrainProcess& brain);

// Runs a whole session at once: writes `input`, closes it, collects the output and the status.
struct SessionResult {
    std::string output;
    int status = -1;
};
SessionResult run_brain_session(const std::string& path, const std::string& input,
                                int timeout_ms = 20000);
