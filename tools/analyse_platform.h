// What ombrix-analyse needs from the operating system, kept in one place: worker processes,
// whether standard error is a terminal, and a file replaced whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

bool stderr_is_terminal();

// Writes `text` to a temporary file beside `path` and renames it over `path`, so that a reader
// never sees half a file. On failure, `error` says why.
bool write_file_whole(const std::string& path, const std::string& text, std::string& error);

// A job: computes job `index`'s result text, calling `progress` as it goes.
using Job = std::function<std::string(int32_t index, const std::function<void()>& progress)>;

// Runs jobs 0 .. count - 1 in `workers` processes, each job handed to the next free worker
// (POSIX; elsewhere, and with one worker, in this process). Each result comes back through
// `on_result` (ok false when its worker ended without giving one), each progress call through
// `on_progress`, both in this process.
void run_jobs(
    int32_t count, int32_t workers, const Job& job,
    const std::function<void(int32_t index, bool ok, const std::string& result)>& on_result,
    const std::function<void()>& on_progress);
