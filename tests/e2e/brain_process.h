// A brain (or tool) run as a child process with its standard input and output on pipes.
//
// Two environment variables let the same tests drive another build of the programs, such as the
// Windows exe under Wine: OMBRIX_BRAIN_COMMAND (and OMBRIX_BENCH_COMMAND) replace the brain
// (the bench) by a command of words separated by spaces, and OMBRIX_LINE_END=crlf says that the
// program ends its lines with CR LF; lines are then compared without their CR.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Owns the child: whatever ends the test (a failed ASSERT included), the destructor kills a
// child that still runs and closes the pipes.
struct BrainProcess {
    BrainProcess() = default;
    BrainProcess(const BrainProcess&) = delete;
    BrainProcess& operator=(const BrainProcess&) = delete;
    ~BrainProcess();

    pid_t pid = -1;
    int to_child = -1;   // the child's standard input
    int from_child = -1; // the child's standard output
    std::string pending; // bytes read but not yet returned as lines
    bool crlf = false;   // the program writes CR LF line ends (OMBRIX_LINE_END=crlf)
};

// True when the programs under test are expected to end their lines with CR LF.
bool brain_writes_crlf();

// Starts `path` (or the command that replaces it) with the given arguments; standard error goes
// to /dev/null, or joins the output when `errors_to_output` is set.
bool brain_start(BrainProcess& brain, const std::string& path,
                 const std::vector<std::string>& args = {}, bool errors_to_output = false);
// Writes raw bytes to the child's input.
void brain_send(BrainProcess& brain, const std::string& bytes);
// Closes the child's input (end of input).
void brain_close_input(BrainProcess& brain);
// Reads one output line without its "\n" (nor its "\r" when the program writes CR LF); false
// on time-out or end of output.
bool brain_read_line(BrainProcess& brain, std::string& line, int timeout_ms);
// Reads all remaining output until the child closes it, CR LF turned into LF when the program
// writes CR LF; false on time-out.
bool brain_read_rest(BrainProcess& brain, std::string& rest, int timeout_ms);
// The same, with the bytes exactly as written.
bool brain_read_raw(BrainProcess& brain, std::string& rest, int timeout_ms);
// Waits for the child to exit; returns its exit status, or -1 on time-out or a signal.
int brain_wait(BrainProcess& brain, int timeout_ms);
// Kills the child if it still runs and closes the pipes.
void brain_kill(BrainProcess& brain);

// Runs a whole session at once: writes `input`, closes it, collects the output (as
// brain_read_rest gives it) and the status.
struct SessionResult {
    std::string output;
    int status = -1;
};
SessionResult run_brain_session(const std::string& path, const std::string& input,
                                int timeout_ms = 20000);
