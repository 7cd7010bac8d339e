// Analysis from the command line: every candidate of a position scored, or whole games reviewed.
//
//   ombrix-analyse position [--depth D | --time MS] [--lines K] [--json] [FILE]
//   ombrix-analyse review [--depth D | --time MS] [-j N] [-o OUT] [--json] FILE.sgf ...
//
// Positions are in the benchmark's format, one a line ("W H x,y,c ...", c = 1 for the side to
// move); games are SGF files or collections of gomoku records (GM[4]). The review writes the
// games back with its comments and marks (or one JSON object a line with --json) to OUT, written
// whole and then renamed, or to standard output. A game that cannot be read is reported as
// "FILE: game N: reason" and the others are still reviewed; the exit status is then 1.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analyse_platform.h"
#include "analysis/analysis.h"
#include "analysis/report_json.h"
#include "analysis/review.h"
#include "analysis/review_text.h"
#include "analysis/sgf.h"
#include "eval/score.h"
#include "search/engine_tables.h"

namespace {

// Runs the two commands of the tool, which share one option parser and one Options value. A
// position run takes its input line by line, deepens the analysis one step at a time and prints
// the last report completed. A review first loads the games of all its files into memory, counts
// the positions to search, and hands one job per game to run_jobs. Each job returns its result
// packed as a string, because it may have run in another process, and the parent unpacks it into a
// slot kept for that game. Output and errors therefore follow input order, whichever job ends
// first. The engine tables must be set up before either command starts.
constexpr const char* USAGE =
    "usage: ombrix-analyse position [--depth D | --time MS] [--lines K] [--json] [FILE]\n"
    "       ombrix-analyse review [--depth D | --time MS] [--from-move N] [-j N] [-o OUT] "
    "[--json]\n"
    "                             FILE.sgf ...\n";

// Printed after USAGE by --help; a bad command line prints USAGE without it. The defaults and
// limits are typed into this text, so a change to DEFAULT_LINES, MAX_CANDIDATES or
// DEFAULT_REVIEW_DEPTH has to be made here as well.
constexpr const char* HELP =
    "\n"
    "position: analyses each position of FILE (default: standard input), one a line in the\n"
    "  benchmark's format \"W H x,y,c ...\" (c = 1 for the side to move, 2 for the other side):\n"
    "  every candidate of the engine's own root list searched to the same depth, and the best K\n"
    "  printed (default 5, at most 10), with the score for the side to move and the line. A "
    "forced\n"
    "  result reads \"win in 3\" / \"loss in 2\" only where the threat-space prover proves it; one "
    "the\n"
    "  search claims but the prover cannot confirm reads \"win (estimate)\". --json prints one\n"
    "  object a line: {\"depth\": D, \"candidates\": [{\"x\", \"y\", \"move\", \"score\", "
    "\"ending\",\n"
    "  \"proven\", \"estimate\", \"line\"}]}.\n"
    "review: judges every move of every game of the SGF files within one search of its position\n"
    "  (the best move's score before, the played move's after) and marks it: BM[2] a missed win\n"
    "  or a losing move (proven), BM[1] a mistake, DO[] an inaccuracy, with a comment C[] on each\n"
    "  move, the scores as OXB[] and OXA[] and the depth as OXD[], and a summary C[] per game.\n"
    "  Moves marked C[opening move], or before --from-move N, are assigned and not judged. A file\n"
    "  reviewed before gets a fresh review. Writes the games to OUT (whole, then renamed; nothing\n"
    "  when no game could be read) or standard output; --json writes one object a line per game.\n"
    "  -j N reviews N games at once in N processes. A progress bar goes to standard error when it\n"
    "  is a terminal.\n"
    "The budget: a depth (default 12) or a time per position in milliseconds.\n"
    "Exit status: 0, or 1 when a position, a game or a file failed (each reported on standard\n"
    "error as FILE: game N: reason), 2 for a bad command line.\n";

// Filled by read_options and not changed afterwards. A from_move of 0 means that the option was
// not given, and an empty output means standard output. The lines field matters to position;
// workers, from_move and output matter to review.
struct Options {
    ReviewBudget budget;
    int32_t lines = DEFAULT_LINES;
    int32_t workers = 1;
    int32_t from_move = 0;
    bool json = false;
    std::string output;
    std::vector<std::string> files;
};

// Accepts a whole decimal number within low..high and leaves value untouched on failure. With a
// range of 1 to 60, "12" gives 12, while "12x" stops at the x and "" has no digits, so both are
// refused.
bool read_number(const char* text, int32_t low, int32_t high, int32_t& value) {
    char* end = nullptr;
    // strtol reports a number too big for long through errno and does not clear it on success, so
    // an old error would make a good number fail.
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || n < low || n > high) return false;
    value = static_cast<int32_t>(n);
    return true;
}

// Reads the options after the command word; false (with a message) for a bad command line.
bool read_options(int argc, char** argv, bool review, Options& options) {
    // Starts at 2 because argv[1] is the command word. When an option is repeated, the last value
    // wins.
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        const bool has_value = i + 1 < argc;
        // Reports the option itself, not its value, since word stays the same when i moves on to
        // the value. It returns false so that a caller can report and leave in one statement.
        auto bad = [&](const char* why) {
            std::fprintf(stderr, "ombrix-analyse: %s: %s\n%s", word.c_str(), why, USAGE);
            return false;
        };
        if (word == "--json") {
            options.json = true;
        } else if (word == "--depth" || word == "--time" || word == "--lines" ||
                   (review && (word == "-j" || word == "-o" || word == "--from-move"))) {
            if (!has_value) return bad("needs a value");
            // Takes the next argument whatever it looks like, so "-o --json" names an output file
            // "--json" and does not turn JSON on.
            const char* value = argv[++i];
            if (word == "-o") {
                options.output = value;
            } else if (word == "--depth") {
                if (!read_number(value, 1, MAX_ANALYSIS_DEPTH, options.budget.depth))
                    return bad("a depth from 1 to 60");
            } else if (word == "--time") {
                if (!read_number(value, 1, 86400000, options.budget.time_ms))
                    return bad("a time in milliseconds, 1 or more");
            } else if (word == "--from-move") {
                if (!read_number(value, 1, 400, options.from_move))
                    return bad("a move number, 1 or more");
            } else if (word == "--lines") {
                if (!read_number(value, 1, MAX_CANDIDATES, options.lines))
                    return bad("a number of lines from 1 to 10");
            } else if (!read_number(value, 1, 256, options.workers)) {
                // Just -j can reach this branch: the other options that take a value are handled
                // above.
                return bad("a number of processes from 1 to 256");
            }
        } else if (word.size() > 1 && word[0] == '-') {
            // The review options also end up here under the position command. A lone "-" is one
            // character long, so it passes as a file name.
            return bad("unknown option");
        } else {
            options.files.push_back(word);
        }
    }
    // A budget field above 0 counts as given. The commands rely on at most one of the two being
    // set.
    if (options.budget.depth > 0 && options.budget.time_ms > 0) {
        std::fprintf(stderr, "ombrix-analyse: --depth or --time, not both\n%s", USAGE);
        return false;
    }
    if (review && options.files.empty()) {
        std::fprintf(stderr, "ombrix-analyse: review needs an SGF file\n%s", USAGE);
        return false;
    }
    if (!review && options.files.size() > 1) {
        std::fprintf(stderr, "ombrix-analyse: position reads one file\n%s", USAGE);
        return false;
    }
    return true;
}

// Reads in binary so that the bytes arrive unchanged; callers deal with carriage returns
// themselves. An empty file succeeds with an empty text.
bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    return !in.bad();
}

// 1. Position analysis

int run_position(const Options& options) {
    std::string text;
    const std::string name = options.files.empty() ? "-" : options.files[0];
    if (options.files.empty()) {
        std::ostringstream whole;
        whole << std::cin.rdbuf();
        text = whole.str();
    } else if (!read_file(name, text)) {
        std::fprintf(stderr, "ombrix-analyse: %s: cannot read: %s\n", name.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // With a time budget the depth is capped at the largest allowed, so that the clock normally
    // ends the search; with no budget at all the default depth applies.
    const int32_t last_depth = options.budget.depth > 0     ? options.budget.depth
                               : options.budget.time_ms > 0 ? MAX_ANALYSIS_DEPTH
                                                            : DEFAULT_REVIEW_DEPTH;
    int status = 0;
    std::istringstream lines(text);
    std::string line;
    // The number goes up for skipped lines too, so the one printed is the line's place in the
    // file.
    for (int32_t number = 1; std::getline(lines, line); ++number) {
        // getline leaves the carriage return of a CRLF file on the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
        Position position;
        // A bad line sets the exit status, and the positions after it are still analysed.
        if (!parse_position(line, position) || check_position(position) == PositionState::BAD) {
            std::fflush(stdout); // the error after the results before it
            std::fprintf(stderr, "%s:%d: bad position\n", name.c_str(), number);
            status = 1;
            continue;
        }
        Analysis analysis;
        AnalysisReport report, last;
        analysis_begin(analysis, position, options.lines);
        // With a time, each depth gets what is left of it; the last depth completed counts.
        const auto start = std::chrono::steady_clock::now();
        // Each turn asks for one more step. Without a time budget the loop ends when analysis_step
        // returns false.
        for (;;) {
            int32_t left = 0;
            if (options.budget.time_ms > 0) {
                const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count();
                // With --time 1000 and 640 ms spent, the next step gets 360. The test below must
                // come before the call, because a left of 0 is what a run without a time limit
                // passes.
                left = static_cast<int32_t>(options.budget.time_ms - spent);
                if (left <= 0) break;
            }
            if (!analysis_step(analysis, last_depth, left, report)) break;
            // Copied after a successful step, so a step that fails cannot spoil the report that
            // gets printed.
            last = report;
        }
        if (options.json) {
            std::printf("%s\n", analysis_json(last, position.height).c_str());
            continue;
        }
        std::printf("line %d: depth %d\n", number, last.depth);
        if (last.count == 0) std::printf("  nothing to analyse\n");
        for (int32_t i = 0; i < last.count; ++i) {
            const Candidate& c = last.candidates[i];
            std::printf("  %2d. %-4s %2d,%-2d %11s  %s\n", i + 1,
                        point_name(c.x, c.y, position.height).c_str(), c.x, c.y,
                        score_text(c.score, c.proven).c_str(),
                        line_text(c, position.height).c_str());
            if (c.has_defence)
                std::printf("      not proven: %s holds against the win the search sees\n",
                            point_name(c.defence_x, c.defence_y, position.height).c_str());
        }
    }
    return status;
}

// 2. Game review

// A game of the files, with where it came from.
struct GameInput {
    std::string file;
    int32_t number; // 1-based within its file
    SgfRecord record;
};

// A reviewed game's result, carried from a worker as text: the SGF to write (empty when the
// game could not be read), its JSON, and the error line.
struct GameResult {
    std::string sgf, json, error;
};

// Writes each part as its length in decimal, a newline, then its bytes. An sgf of "(;)" with the
// other two empty becomes "3\n(;)0\n0\n". The parts may hold newlines themselves, since the reader
// goes by length.
std::string pack(const GameResult& r) {
    std::string out;
    for (const std::string* part : {&r.sgf, &r.json, &r.error}) {
        out += std::to_string(part->size()) + '\n';
        out += *part;
    }
    return out;
}

// Reads back what pack wrote, in the same order of parts. It returns false for text that is cut
// short or has bytes left over, and r may then be partly filled, so the caller must reset it. The
// empty text of a failed job is refused as well.
bool unpack(const std::string& text, GameResult& r) {
    size_t at = 0;
    for (std::string* part : {&r.sgf, &r.json, &r.error}) {
        const size_t newline = text.find('\n', at);
        if (newline == std::string::npos) return false;
        const size_t length = std::strtoull(text.c_str() + at, nullptr, 10);
        at = newline + 1;
        // Comparing with what remains, rather than adding length to at, cannot overflow on a huge
        // length.
        if (length > text.size() - at) return false;
        *part = text.substr(at, length);
        at += length;
    }
    return at == text.size();
}

// Runs inside a job, so with several workers its changes to input stay in the worker's copy of the
// game. Whatever the parent needs has to be in the returned result.
GameResult review_one(GameInput& input, const Options& options,
                      const std::function<void()>& progress) {
    GameResult result;
    const std::string where = input.file + ": game " + std::to_string(input.number) + ": ";
    Game game;
    std::vector<SgfNode*> move_nodes;
    const std::string why = open_sgf_game(input.record, options.from_move, game, move_nodes);
    if (!why.empty()) {
        // A game that reads is written back as it was read: the output keeps every game it could.
        if (input.record.error.empty()) result.sgf = write_sgf(input.record.tree);
        // The JSON stays empty here, so with --json a game that fails to open gives an error line
        // and no object.
        result.error = where + why;
        return result;
    }
    const GameReview review = review_game(game, options.budget, progress);
    close_sgf_game(input.record, move_nodes, game, review, options.budget, input.file, input.number,
                   result.sgf, result.json);
    return result;
}

// The progress bar on standard error: games and positions done, and the time left.
struct Progress {
    // The one field without a default: the struct is built from the terminal test alone. When
    // false, draw and finish do nothing.
    bool shown;
    int32_t games = 0, games_done = 0;
    int64_t positions = 0, positions_done = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point drawn{};

    // Redraws at most once in 200 ms unless now is true, so that quick progress steps don't flood
    // the terminal.
    void draw(bool now) {
        if (!shown) return;
        const auto at = std::chrono::steady_clock::now();
        if (!now && at - drawn < std::chrono::milliseconds(200)) return;
        drawn = at;
        const double seconds = std::chrono::duration<double>(at - start).count();
        // With no positions to search the bar counts as full, which also avoids dividing by zero.
        const double part = positions > 0 ? double(positions_done) / double(positions) : 1.0;
        constexpr int32_t WIDTH = 30;
        // For 45 of 180 positions, part is 0.25 and the bar gets 7 signs (7.5 cut down), then
        // spaces up to 30.
        std::string bar(static_cast<size_t>(WIDTH * part), '=');
        bar.resize(WIDTH, ' ');
        std::string left = "--:--";
        if (positions_done > 0) {
            // Assumes that the remaining positions take as long on average as those done: 45 of
            // 180 in 60 seconds leaves 60 * 135 / 45 = 180 seconds, shown as 3:00. Hours are not
            // split off, so 3900 seconds reads 65:00.
            const int64_t s = static_cast<int64_t>(seconds * double(positions - positions_done) /
                                                   double(positions_done));
            char text[32];
            std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64, s / 60, s % 60);
            left = text;
        }
        // The carriage return draws over the previous bar. The space at the end wipes the old last
        // letter when the line gets one character shorter, as from 10:00 to 9:59.
        std::fprintf(stderr, "\r[%s] games %d/%d, positions %" PRId64 "/%" PRId64 ", %s left ",
                     bar.c_str(), games_done, games, positions_done, positions, left.c_str());
        std::fflush(stderr);
    }
    void finish() {
        if (shown) std::fprintf(stderr, "\n");
    }
};

int run_review(const Options& options) {
    int status = 0;
    std::vector<GameInput> games;
    for (const std::string& file : options.files) {
        std::string text;
        if (!read_file(file, text)) {
            std::fprintf(stderr, "%s: cannot read: %s\n", file.c_str(), std::strerror(errno));
            status = 1;
            continue;
        }
        std::vector<SgfRecord> records = read_sgf(text);
        if (records.empty()) {
            std::fprintf(stderr, "%s: no game\n", file.c_str());
            status = 1;
        }
        // The number restarts at 1 in each file, to match the "FILE: game N" of the error lines.
        for (size_t i = 0; i < records.size(); ++i)
            games.push_back({file, static_cast<int32_t>(i + 1), std::move(records[i])});
    }
    Progress progress{stderr_is_terminal()};
    progress.games = static_cast<int32_t>(games.size());
    // Opens each game once beforehand to find the bar's total. A game of 30 moves has 31
    // positions; with 3 assigned moves and --from-move 10, the larger of 3 and 9 is taken off,
    // leaving 22. The amount taken off stops at the number of moves, so a large --from-move still
    // leaves one position.
    for (GameInput& g : games) {
        Game game;
        std::vector<SgfNode*> nodes;
        if (g.record.error.empty() && sgf_game(g.record.tree, game, nodes).empty())
            progress.positions += static_cast<int64_t>(game.moves.size()) + 1 -
                                  std::min<int64_t>(std::max(game.assigned, options.from_move - 1),
                                                    static_cast<int64_t>(game.moves.size()));
    }
    // Sized before the jobs start, so each result goes into its game's slot in whatever order the
    // jobs finish.
    std::vector<GameResult> results(games.size());
    run_jobs(
        static_cast<int32_t>(games.size()), options.workers,
        [&](int32_t index, const std::function<void()>& step) {
            // The returned string is all that crosses from a worker process, hence the packing.
            return pack(review_one(games[static_cast<size_t>(index)], options, step));
        },
        [&](int32_t index, bool ok, const std::string& text) {
            GameResult& r = results[static_cast<size_t>(index)];
            if (!ok || !unpack(text, r)) {
                const GameInput& g = games[static_cast<size_t>(index)];
                // Clears the parts that a failed unpack may have filled, so that no half result is
                // written out.
                r = GameResult{};
                r.error = g.file + ": game " + std::to_string(g.number) +
                          ": the review's process ended without a result";
            }
            ++progress.games_done;
            progress.draw(true);
        },
        [&] {
            // Counts one position per progress call, so the bar and the time left are right as
            // long as the review makes one call for each position counted above.
            ++progress.positions_done;
            progress.draw(false);
        });
    // Ends the bar's line first, so that the error lines below start on a line of their own.
    progress.finish();
    std::string out;
    int32_t written = 0;
    for (const GameResult& r : results) {
        if (!r.error.empty()) {
            std::fprintf(stderr, "%s\n", r.error.c_str());
            status = 1;
        }
        const std::string& text = options.json ? r.json : r.sgf;
        // A game can have both an error and a text: one that parsed but could not be opened is
        // written back unreviewed, and counts as written.
        if (!text.empty()) out += text + "\n", ++written;
    }
    // Returns before the output is touched, so an existing OUT file keeps its contents.
    if (written == 0) {
        std::fprintf(stderr, "ombrix-analyse: no game could be read; nothing written\n");
        return 1;
    }
    // Everything was read into memory and reviewed before this point, so -o may name one of the
    // input files.
    if (options.output.empty()) {
        std::fwrite(out.data(), 1, out.size(), stdout);
    } else if (std::string error; !write_file_whole(options.output, out, error)) {
        std::fprintf(stderr, "%s: cannot write: %s\n", options.output.c_str(), error.c_str());
        status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Without arguments the command is empty, matches nothing below and ends in the usage text
    // with status 2.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        std::printf("%s%s", USAGE, HELP);
        return 0;
    }
    if (command == "--version") {
        std::printf("ombrix-analyse %s\n", OMBRIX_VERSION);
        return 0;
    }
    if (command != "position" && command != "review") {
        std::fprintf(stderr, "%s", USAGE);
        return 2;
    }
    Options options;
    if (!read_options(argc, argv, command == "review", options)) return 2;
    // Has to come before run_review, whose workers are forked from this process and inherit the
    // tables already filled.
    init_engine_tables();
    return command == "review" ? run_review(options) : run_position(options);
}
