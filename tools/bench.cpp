// Fixed-depth benchmark: runs the move decision over fixed positions, counting nodes and time.
//
//   ombrix-bench [--no-memo] [DEPTH [FILE]]
//
// ombrix-bench-reference is the same tool on the straightforward threat finder, rankings and
// evaluation: the baseline that the fast forms are measured against.
// FILE holds one position a line, "W H x,y,c x,y,c ..." (c: 1 own, 2 opponent, 3 winline);
// blank lines and lines starting with '#' are skipped. Without FILE the positions of
// tools/bench-positions.txt, compiled in, are used. The caches of the threat finder and the
// evaluation, and the memo of searched positions, carry over from one position to the next, as
// in a game. --no-memo searches without the memo: the straightforward tree, whose node counts
// are the ones recorded in the conformance data.
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "protocol/output.h"
#include "search/decide_move.h"
#include "search/engine_tables.h"
#include "search/memo.h"
#include "search/search_backend.h"
#include "search/search_clock.h"

// The default positions: the text of tools/bench-positions.txt (generated source).
extern const char BENCH_POSITIONS[];

namespace {

constexpr int32_t DEFAULT_DEPTH = 8;
constexpr const char* USAGE = "usage: ombrix-bench [--no-memo] [DEPTH [FILE]]\n";

std::string last_message; // the decision's last MESSAGE line, without its prefix

void capture_message(const char* text, size_t length) {
    std::string line(text, length);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.rfind("MESSAGE ", 0) == 0) last_message = line.substr(8);
}

// Drops a trailing " S:<number>": the speed varies from run to run.
std::string without_speed(const std::string& message) {
    size_t at = message.rfind(" S:");
    if (at == std::string::npos) return message;
    return message.substr(0, at);
}

bool set_up_position(const std::string& line) {
    std::istringstream in(line);
    int32_t width = 0, height = 0;
    if (!(in >> width >> height) || width < 1 || width > BOARD_CAPACITY || height < 1 ||
        height > BOARD_CAPACITY)
        return false;
    clear_board();
    game.board_width = width;
    game.board_height = height;
    std::string stone;
    while (in >> stone) {
        int x, y, c;
        if (std::sscanf(stone.c_str(), "%d,%d,%d", &x, &y, &c) != 3 || x < 0 || x >= width ||
            y < 0 || y >= height || c < 1 || c > 3)
            return false;
        set_cell(x, y, c);
    }
    return true;
}

// The positions' text: the file named, or the compiled-in default. On failure, says which file
// could not be read and why.
bool read_positions(const char* path, std::string& text) {
    if (path == nullptr) {
        text = BENCH_POSITIONS;
        return true;
    }
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    bool read = file != nullptr;
    char buffer[4096];
    for (size_t n; read && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    if (read && std::ferror(file)) read = false; // a folder, say: it opens but cannot be read
    const int error = errno;
    if (file != nullptr) std::fclose(file);
    if (!read) {
        std::fprintf(stderr, "ombrix-bench: cannot read %s: %s\n", path,
                     error != 0 ? std::strerror(error) : "read error");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool memo = true;
    if (argc > 1 && std::strcmp(argv[1], "--no-memo") == 0) {
        memo = false;
        --argc;
        ++argv;
    }
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s\n"
                    "Runs the move decision to DEPTH (default %d) on each position of FILE\n"
                    "(default: the positions of tools/bench-positions.txt, compiled in; one\n"
                    "position a line: W H x,y,c ..., c = 1 own, 2 opponent, 3 winline) and\n"
                    "prints per position: move, score, nodes, last message; then total_nodes,\n"
                    "time_ms and nps. --no-memo searches without the memo of searched\n"
                    "positions (the straightforward tree: same moves, scores and endings, more\n"
                    "nodes).\n",
                    USAGE, DEFAULT_DEPTH);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("ombrix-bench %s\n", OMBRIX_VERSION);
        return 0;
    }
    const int32_t depth = argc > 1 ? std::atoi(argv[1]) : DEFAULT_DEPTH;
    if (depth < 1 || argc > 3) {
        std::fprintf(stderr, "%s", USAGE);
        return 2;
    }
    const char* path = argc > 2 ? argv[2] : nullptr;
    std::string text;
    if (!read_positions(path, text)) return 2;
    std::istringstream positions(text);
    init_engine_tables();
    output_sink = capture_message;
#ifdef OMBRIX_BENCH_REFERENCE
    search_backend = REFERENCE_BACKEND; // the straightforward forms, for comparison
#endif
    search_max_depth = depth;
    search_memo_enabled = memo;

    uint64_t total_nodes = 0;
    auto start = std::chrono::steady_clock::now();
    std::string line;
    for (int line_number = 1; std::getline(positions, line); ++line_number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
        if (!set_up_position(line)) {
            std::fprintf(stderr, "%s:%d: bad position\n", path ? path : "built-in positions",
                         line_number);
            return 2;
        }
        // No time limit: only the depth ends the search.
        store_relaxed(game.timeout_turn, INT32_MAX);
        store_relaxed(game.time_left, INT32_MAX);
        store_relaxed(game.stop_requested, 0);
        last_message.clear();
        int32_t x = 0, y = 0;
        int32_t score = decide_move(x, y);
        total_nodes += search_node_count;
        std::string last = last_message.empty() ? "-" : without_speed(last_message);
        std::printf("%d,%d %d %" PRIu32 " %s\n", x, y, score, search_node_count, last.c_str());
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    std::printf("total_nodes %" PRIu64 " time_ms %" PRId64 " nps %" PRIu64 "\n", total_nodes, ms,
                total_nodes * 1000 / static_cast<uint64_t>(ms > 0 ? ms : 1));
    return 0;
}
