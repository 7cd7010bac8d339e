// A brain run as a child process with its standard input and output on pipes.
#include "e2e/brain_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs a program as a child with pipes on its standard streams, feeds it bytes and collects its
// output under deadlines. brain_start fills a BrainProcess, brain_send writes to it, and the
// reading functions gather output in the shared `pending` buffer through read_more. brain_wait
// collects the exit status, and brain_kill ends whatever is left and closes the pipes. A child
// that reads to the end of its input finishes only after brain_close_input, so that call comes
// before brain_read_rest or brain_wait. Deadlines use the steady clock, which changes to the
// system time do not move.
int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads what is available within the time left; false on time-out or end of output.
bool read_more(BrainProcess& brain, int64_t deadline) {
    for (;;) {
        // Computed afresh on each pass, so interrupted calls do not lengthen the wait. With 0 ms
        // left, poll still runs once and picks up bytes that are already there.
        int left = static_cast<int>(deadline - now_ms());
        if (left < 0) return false;
        pollfd pfd{brain.from_child, POLLIN, 0};
        int ready = poll(&pfd, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        ssize_t n = read(brain.from_child, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        brain.pending.append(buffer, static_cast<size_t>(n));
        return true;
    }
}

// The words of the command that runs `path`: the replacement named by the environment for the
// brain and the bench, else the path itself.
std::vector<std::string> command_for(const std::string& path) {
    const char* replacement = nullptr;
    if (path == OMBRIX_BRAIN) replacement = std::getenv("OMBRIX_BRAIN_COMMAND");
    if (path == OMBRIX_BENCH) replacement = std::getenv("OMBRIX_BENCH_COMMAND");
    if (replacement == nullptr || *replacement == '\0') return {path};
    // Split at white space without any quoting: "runner -q prog" gives three words, and the
    // caller's arguments follow them.
    std::vector<std::string> words;
    std::istringstream in(replacement);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Turns every CR LF into LF.
std::string drop_crs(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Only a CR directly before LF goes: "a\r\nb\rc" becomes "a\nb\rc".
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

} // namespace

bool brain_writes_crlf() {
    const char* line_end = std::getenv("OMBRIX_LINE_END");
    return line_end != nullptr && std::strcmp(line_end, "crlf") == 0;
}

bool brain_start(BrainProcess& brain, const std::string& path, const std::vector<std::string>& args,
                 bool errors_to_output) {
    // Without this, writing to a child that has exited would kill the test process; now write
    // fails and brain_send returns. The setting holds for the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> command = command_for(path);
    command.insert(command.end(), args.begin(), args.end());
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0) return false;
    if (pipe(out_pipe) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        int error_fd = errors_to_output ? out_pipe[1] : open("/dev/null", O_WRONLY);
        if (error_fd >= 0) dup2(error_fd, 2);
        // If the child kept its copy of this write end, it would never see the end of its own
        // input.
        close(in_pipe[1]);
        close(out_pipe[0]);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails, so brain_start still returns true and the failure shows
        // as exit status 127. _exit skips the exit handlers and buffered output copied from the
        // parent.
        _exit(127);
    }
    close(in_pipe[0]);
    // While the parent held this end open, reading the child's output could never reach its end.
    close(out_pipe[1]);
    // Keeps children started later from inheriting these ends; a copy held there would keep this
    // child's input open after brain_close_input.
    fcntl(in_pipe[1], F_SETFD, FD_CLOEXEC);
    fcntl(out_pipe[0], F_SETFD, FD_CLOEXEC);
    brain.pid = pid;
    brain.to_child = in_pipe[1];
    brain.from_child = out_pipe[0];
    brain.pending.clear();
    brain.crlf = brain_writes_crlf();
    return true;
}

void brain_send(BrainProcess& brain, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(brain.to_child, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the child has gone; its output tells the rest
        done += static_cast<size_t>(n);
    }
}

void brain_close_input(BrainProcess& brain) {
    if (brain.to_child >= 0) close(brain.to_child);
    // Marks the end as closed, so the second call made through brain_kill does nothing.
    brain.to_child = -1;
}

bool brain_read_line(BrainProcess& brain, std::string& line, int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        // One read may bring several lines or part of one. The remainder stays in `pending` for
        // the next call, also after a time-out.
        size_t end = brain.pending.find('\n');
        if (end != std::string::npos) {
            line = brain.pending.substr(0, end);
            brain.pending.erase(0, end + 1);
            if (brain.crlf && !line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (!read_more(brain, deadline)) return false;
    }
}

bool brain_read_rest(BrainProcess& brain, std::string& rest, int timeout_ms) {
    bool ended = brain_read_raw(brain, rest, timeout_ms);
    if (brain.crlf) rest = drop_crs(rest);
    return ended;
}

bool brain_read_raw(BrainProcess& brain, std::string& rest, int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    while (read_more(brain, deadline)) {
    }
    // Includes what earlier line reads left over, and is set even when the time ran out.
    rest = brain.pending;
    brain.pending.clear();
    pollfd pfd{brain.from_child, POLLIN, 0};
    char byte;
    // At the end of output a read returns 0; anything else means the time ran out.
    return poll(&pfd, 1, 0) > 0 && read(brain.from_child, &byte, 1) == 0;
}

int brain_wait(BrainProcess& brain, int timeout_ms) {
    int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(brain.pid, &status, WNOHANG);
        if (done == brain.pid) {
            brain.pid = -1;
            // Death by a signal gives -1, as a time-out does, but only the time-out leaves `pid`
            // set for brain_kill.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (now_ms() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Covers tests that return early, such as on a failed ASSERT.
BrainProcess::~BrainProcess() {
    brain_kill(*this);
}

void brain_kill(BrainProcess& brain) {
    if (brain.pid > 0) {
        kill(brain.pid, SIGKILL);
        // Reaps the killed child so that no zombie remains.
        waitpid(brain.pid, nullptr, 0);
        brain.pid = -1;
    }
    brain_close_input(brain);
    if (brain.from_child >= 0) close(brain.from_child);
    brain.from_child = -1;
}

SessionResult run_brain_session(const std::string& path, const std::string& input, int timeout_ms) {
    SessionResult result;
    BrainProcess brain;
    if (!brain_start(brain, path)) return result;
    brain_send(brain, input);
    brain_close_input(brain);
    brain_read_rest(brain, result.output, timeout_ms);
    // The time limit starts anew here, so a session may take up to about twice `timeout_ms` after
    // sending.
    result.status = brain_wait(brain, timeout_ms);
    brain_kill(brain);
    return result;
}
