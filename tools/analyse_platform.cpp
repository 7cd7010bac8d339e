// What ombrix-analyse needs from the operating system: worker processes over pipes on POSIX,
// the terminal test and the whole-file write.
#include "analyse_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Runs every job here, one after the other.
void run_here(int32_t count, const Job& job,
              const std::function<void(int32_t, bool, const std::string&)>& on_result,
              const std::function<void()>& on_progress) {
    for (int32_t i = 0; i < count; ++i) on_result(i, true, job(i, on_progress));
}

} // namespace

#ifdef _WIN32

bool stderr_is_terminal() {
    return _isatty(_fileno(stderr)) != 0;
}

bool write_file_whole(const std::string& path, const std::string& text, std::string& error) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file != nullptr && std::fclose(file) != 0) ok = false;
    // Windows renames onto no existing file: the old one goes first.
    if (ok) std::remove(path.c_str());
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        error = std::strerror(errno);
        std::remove(temporary.c_str());
    }
    return ok;
}

void run_jobs(int32_t count, int32_t, const Job& job,
              const std::function<void(int32_t, bool, const std::string&)>& on_result,
              const std::function<void()>& on_progress) {
    run_here(count, job, on_result, on_progress);
}

#else

bool stderr_is_terminal() {
    return isatty(STDERR_FILENO) != 0;
}

bool write_file_whole(const std::string& path, const std::string& text, std::string& error) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private: it gets the mode of the file it replaces, or the one the
    // umask gives a new file.
    struct stat existing {};
    mode_t mode = 0;
    if (stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        error = std::strerror(errno);
        unlink(temporary.c_str());
    }
    return ok;
}

namespace {

// The messages from a worker: 'P' a progress step; 'R', the job's index and the result's
// length (native integers), then the result.
bool write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n, size -= static_cast<size_t>(n);
    }
    return true;
}

// A worker: takes job indices from `jobs` until -1 (or the end), answers on `results`.
[[noreturn]] void worker_loop(int jobs, int results, const Job& job) {
    int32_t index;
    while (read_all(jobs, &index, sizeof index) && index >= 0) {
        const std::string result = job(index, [results] { write_all(results, "P", 1); });
        const uint64_t length = result.size();
        if (!write_all(results, "R", 1) || !write_all(results, &index, sizeof index) ||
            !write_all(results, &length, sizeof length) ||
            !write_all(results, result.data(), result.size()))
            break;
    }
    _exit(0);
}

struct Worker {
    pid_t pid;
    int jobs, results;
    int32_t current; // the job it works on, -1 when none
};

} // namespace

void run_jobs(int32_t count, int32_t workers, const Job& job,
              const std::function<void(int32_t, bool, const std::string&)>& on_result,
              const std::function<void()>& on_progress) {
    if (workers > count) workers = count;
    if (workers <= 1) {
        run_here(count, job, on_result, on_progress);
        return;
    }
    // A worker that has gone must not end this process when a job is written to it.
    signal(SIGPIPE, SIG_IGN);
    std::fflush(nullptr);
    std::vector<Worker> pool;
    for (int32_t w = 0; w < workers; ++w) {
        int to_worker[2], from_worker[2];
        if (pipe(to_worker) != 0) break;
        if (pipe(from_worker) != 0) {
            close(to_worker[0]), close(to_worker[1]);
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(to_worker[1]), close(from_worker[0]);
            for (const Worker& other : pool) close(other.jobs), close(other.results);
            worker_loop(to_worker[0], from_worker[1], job);
        }
        close(to_worker[0]), close(from_worker[1]);
        if (pid < 0) {
            close(to_worker[1]), close(from_worker[0]);
            break;
        }
        pool.push_back({pid, to_worker[1], from_worker[0], -1});
    }
    if (pool.empty()) {
        run_here(count, job, on_result, on_progress);
        return;
    }
    int32_t next = 0, done = 0;
    auto hand_out = [&](Worker& w) {
        int32_t index = next < count ? next++ : -1;
        w.current = index;
        if (!write_all(w.jobs, &index, sizeof index) && index >= 0) {
            on_result(index, false, "");
            ++done;
            w.current = -1;
        }
    };
    for (Worker& w : pool) hand_out(w);
    std::vector<pollfd> polled;
    while (done < count) {
        polled.clear();
        for (const Worker& w : pool) polled.push_back({w.current >= 0 ? w.results : -1, POLLIN, 0});
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t i = 0; i < pool.size(); ++i) {
            Worker& w = pool[i];
            if (w.current < 0 || polled[i].revents == 0) continue;
            char kind = 0;
            int32_t index = -1;
            uint64_t length = 0;
            std::string result;
            bool ok = read_all(w.results, &kind, 1);
            if (ok && kind == 'P') {
                on_progress();
                continue;
            }
            ok = ok && kind == 'R' && read_all(w.results, &index, sizeof index) &&
                 index == w.current && read_all(w.results, &length, sizeof length);
            if (ok) {
                result.resize(length);
                ok = read_all(w.results, result.data(), length);
            }
            on_result(w.current, ok, ok ? result : "");
            ++done;
            if (ok) {
                hand_out(w);
            } else {
                // A worker that broke off takes no more jobs; the others go on.
                w.current = -1;
                kill(w.pid, SIGKILL);
            }
        }
        // Jobs left with no worker alive to take them: run them here.
        bool any = false;
        for (const Worker& w : pool) any = any || w.current >= 0;
        if (!any && next < count) {
            for (; next < count; ++next, ++done) on_result(next, true, job(next, on_progress));
        }
    }
    for (Worker& w : pool) {
        int32_t quit = -1;
        if (w.current >= 0) write_all(w.jobs, &quit, sizeof quit);
        close(w.jobs), close(w.results);
        waitpid(w.pid, nullptr, 0);
    }
}

#endif
