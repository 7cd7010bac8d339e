// Runs ombrix-analyse as a child process: a collection reviewed whole with a broken game in it,
// the same review from one process and from two, positions as JSON, and bad command lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "e2e/brain_process.h"

namespace {

namespace fs = std::filesystem;

// Sanitizer builds review many times slower than the optimised one.
constexpr int REVIEW_TIMEOUT_MS = 600000;

#ifdef OMBRIX_CROSS_CHECKS
// The engine that checks itself is about a thousand times slower: the collection is reviewed at
// depth 4 there (the marks of the hand game come from threat rules, found at any depth).
const std::vector<std::string> REVIEW_BUDGET = {"--depth", "4"};
constexpr const char* REVIEW_DEPTH = "depth 4";
#else
const std::vector<std::string> REVIEW_BUDGET = {};
constexpr const char* REVIEW_DEPTH = "depth 12"; // the default budget
#endif

// The arguments with the review's budget after the command word.
std::vector<std::string> with_budget(std::vector<std::string> args) {
    args.insert(args.begin() + 1, REVIEW_BUDGET.begin(), REVIEW_BUDGET.end());
    return args;
}

struct ToolRun {
    std::string output; // standard output and standard error together
    int status = -1;
};

ToolRun run_analyse(const std::vector<std::string>& args, const std::string& input = "") {
    ToolRun run;
    BrainProcess tool;
    if (!brain_start(tool, OMBRIX_ANALYSE, args, true)) return run;
    brain_send(tool, input);
    brain_close_input(tool);
    if (brain_read_rest(tool, run.output, REVIEW_TIMEOUT_MS)) run.status = brain_wait(tool, 10000);
    brain_kill(tool);
    return run;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The moves of an SGF text in order, ";B[hh]" and so on. (No std::regex: GCC 12 warns inside it
// in the debug build.)
std::vector<std::string> moves_of(const std::string& sgf) {
    std::vector<std::string> moves;
    for (size_t at = sgf.find(';'); at != std::string::npos; at = sgf.find(';', at + 1)) {
        if (at + 2 >= sgf.size() || (sgf[at + 1] != 'B' && sgf[at + 1] != 'W') ||
            sgf[at + 2] != '[')
            continue;
        const size_t end = sgf.find(']', at);
        if (end != std::string::npos) moves.push_back(sgf.substr(at, end + 1 - at));
    }
    return moves;
}

// The comment of the node of `move` (";W[oo]"), and the properties that follow it up to the
// next node.
struct NodeText {
    std::string comment, rest;
};
NodeText node_text(const std::string& sgf, const std::string& move) {
    NodeText node;
    size_t at = sgf.find(move + "C[");
    if (at == std::string::npos) return node;
    at += move.size() + 2;
    for (; at < sgf.size() && sgf[at] != ']'; ++at) {
        if (sgf[at] == '\\') ++at;
        node.comment += sgf[at];
    }
    const size_t next = sgf.find_first_of(";()", at);
    node.rest = sgf.substr(at + 1, next - at - 1);
    return node;
}

bool starts_with(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// Game 1: Black's open three h8 i8 j8 left open by White (move 6, a losing move) and not
// turned into an open four by Black (move 7, a missed win). Game 2: a move on a taken point.
// Game 3: a short game, reviewed.
const std::string COLLECTION = "(;GM[4]FF[4]SZ[15]PB[black]PW[white]RE[W+]C[a hand game]"
                               ";B[hh];W[aa];B[ih];W[ao];B[jh];W[oo]C[not the block];B[dm];W[kh])\n"
                               "(;GM[4]FF[4]SZ[15];B[hh];W[hh])\n"
                               "(;GM[4]FF[4]SZ[15:12]AB[ff]AW[gg];B[hh];W[ii])\n";

struct TempFiles {
    fs::path folder;
    TempFiles() {
        folder = fs::temp_directory_path() / ("ombrix-analyse-test-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    ~TempFiles() { fs::remove_all(folder); }
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }
};

TEST(E2eAnalyse, ReviewWritesEveryReadableGameBackAndReportsTheBrokenOne) {
    TempFiles files;
    const fs::path games = files.write("games.sgf", COLLECTION);
    const fs::path out = files.folder / "reviewed.sgf";
    const ToolRun run =
        run_analyse(with_budget({"review", "-j", "2", "-o", out.string(), games.string()}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, games.string() + ": game 2: move 2 on a taken point\n");

    // One game after another, each on its own line but for the line breaks of its comments.
    const std::string reviewed = read_text(out);
    std::vector<std::string> written;
    for (size_t at = 0; at < reviewed.size();) {
        size_t end = reviewed.find(")\n(;", at);
        end = end == std::string::npos ? reviewed.size() - 1 : end + 1;
        written.push_back(reviewed.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(written.size(), 3u) << reviewed;
    std::istringstream original(COLLECTION);
    for (const std::string& game : written) {
        std::string line;
        std::getline(original, line);
        EXPECT_EQ(moves_of(game), moves_of(line)) << game;
    }
    // The broken game as it was; the others with a comment on every move and their summary.
    EXPECT_EQ(written[1], "(;GM[4]FF[4]SZ[15];B[hh];W[hh])");
    // The review's paragraph comes first in a comment, the record's own text after it.
    EXPECT_NE(written[0].find(std::string("C[Review by ombrix-analyse at ") + REVIEW_DEPTH +
                              " (every move searched to " + REVIEW_DEPTH + " or more)"),
              std::string::npos)
        << written[0];
    EXPECT_NE(written[0].find("Black: 1 missed wins, 0 losing moves,"), std::string::npos);
    EXPECT_NE(written[0].find("White: 0 missed wins, 1 losing moves,"), std::string::npos);
    EXPECT_NE(written[0].find("inaccuracies.\n\na hand game]"), std::string::npos);
    // The losing move and the missed win, each with the best move (one end of the open three).
    const NodeText losing = node_text(written[0], ";W[oo]");
    const NodeText missed = node_text(written[0], ";B[dm]");
    EXPECT_TRUE(starts_with(losing.comment, "Losing. White o1: ")) << losing.comment;
    EXPECT_EQ(losing.comment.substr(losing.comment.find("\n\n")), "\n\nnot the block");
    EXPECT_TRUE(starts_with(missed.comment, "Missed-win. Black d3: win in 2 before, "))
        << missed.comment;
    for (const NodeText* node : {&losing, &missed}) {
        EXPECT_TRUE(node->comment.find("Best g8, line g8 ") != std::string::npos ||
                    node->comment.find("Best k8, line k8 ") != std::string::npos)
            << node->comment;
        // The mark, then the scores for machines: before and after, the depth, the best move.
        EXPECT_TRUE(starts_with(node->rest, "BM[2]OXB[")) << node->rest;
        EXPECT_TRUE(node->rest.find("OXM[g8]") != std::string::npos ||
                    node->rest.find("OXM[k8]") != std::string::npos)
            << node->rest;
    }
    EXPECT_NE(missed.rest.find("OXB[W2]"), std::string::npos) << missed.rest;
    EXPECT_EQ(moves_of(written[2]).size(), 2u);
    EXPECT_NE(written[2].find("SZ[15:12]AB[ff]AW[gg]"), std::string::npos);

    // One process or two: the same review.
    const fs::path alone = files.folder / "alone.sgf";
    EXPECT_EQ(run_analyse(with_budget({"review", "-o", alone.string(), games.string()})).status, 1);
    EXPECT_EQ(read_text(alone), reviewed);
}

TEST(E2eAnalyse, ReviewAsJsonAndAnOutputThatCannotBeWritten) {
    TempFiles files;
    const fs::path games = files.write("one.sgf", "(;GM[4]SZ[15];B[hh];W[ii];B[hi])");
    const ToolRun json = run_analyse({"review", "--depth", "4", "--json", games.string()});
    EXPECT_EQ(json.status, 0);
    EXPECT_TRUE(starts_with(json.output, "{\"file\": \"" + games.string() +
                                             "\", \"game\": 1, \"depth\": 4, \"assigned\": 0, "
                                             "\"moves\": [{\"colour\": \"B\", \"x\": 7, \"y\": 7, "
                                             "\"move\": \"h8\", \"before\": "))
        << json.output;
    EXPECT_EQ(json.output.find('\n'), json.output.size() - 1) << "one line";
    EXPECT_NE(json.output.find("], \"summary\": {\"B\": {\"inaccuracy\": "), std::string::npos);
    const ToolRun unwritable = run_analyse(
        {"review", "--depth", "2", "-o", "/nonexistent/folder/out.sgf", games.string()});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.output.rfind("/nonexistent/folder/out.sgf: cannot write: ", 0), 0u)
        << unwritable.output;
    const ToolRun missing = run_analyse({"review", (files.folder / "none.sgf").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("none.sgf: cannot read: "), std::string::npos);
}

// What a person expects of the files: the output's mode as the umask or the replaced file gives
// it, nothing written when no game could be read, a reviewed file reviewed again the same, the
// assigned moves left alone, and an error message with its control bytes escaped.
TEST(E2eAnalyse, ReviewFilesAsAPersonExpects) {
    TempFiles files;
    const mode_t old_mask = umask(022);
    const std::string game = "(;GM[4]SZ[15];B[hh];W[ii];B[hi];W[gg])";
    const fs::path games = files.write("games.sgf", game);
    const fs::path out = files.folder / "out.sgf";
    ASSERT_EQ(run_analyse({"review", "--depth", "2", "-o", out.string(), games.string()}).status,
              0);
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    // Reviewed in place: the file keeps its mode, and a second review replaces the first.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string first = read_text(out);
    ASSERT_EQ(run_analyse({"review", "--depth", "2", "-o", out.string(), out.string()}).status, 0);
    EXPECT_EQ(read_text(out), first);
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    umask(old_mask);

    // A missing input: an error, and no output file.
    const fs::path none = files.folder / "none-out.sgf";
    const ToolRun missing =
        run_analyse({"review", "-o", none.string(), (files.folder / "none.sgf").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(fs::exists(none));

    // From move 3: the first two moves carry no comment.
    const ToolRun from =
        run_analyse({"review", "--depth", "2", "--from-move", "3", games.string()});
    EXPECT_EQ(from.status, 0);
    EXPECT_NE(from.output.find(";B[hh];W[ii];B[hi]C[Black h7: "), std::string::npos) << from.output;
    EXPECT_NE(from.output.find("The first 2 moves were assigned"), std::string::npos);

    // A NUL byte in a broken game is shown, not the end of the message.
    const fs::path broken = files.write("broken.sgf", std::string("(;SZ[15];B[h\0h])", 17));
    const ToolRun nul = run_analyse({"review", broken.string()});
    EXPECT_EQ(nul.status, 1);
    EXPECT_NE(nul.output.find("bad point B[h\\x00h]"), std::string::npos) << nul.output;
}

TEST(E2eAnalyse, PositionsFromStandardInputAsJson) {
    // A forced win on 10 x 10, a bad line, and the empty 15 x 15 board.
    const ToolRun run = run_analyse({"position", "--depth", "4", "--lines", "2", "--json"},
                                    "10 10 4,4,1 5,5,2 4,5,1 5,4,2 3,6,1 6,3,2 5,6,1\n"
                                    "15 15 3,3,7\n"
                                    "# a comment\n"
                                    "15 15\n");
    EXPECT_EQ(run.status, 1);
    std::istringstream out(run.output);
    std::string win, bad, empty, more;
    std::getline(out, win), std::getline(out, bad), std::getline(out, empty);
    EXPECT_FALSE(std::getline(out, more)) << run.output;
    EXPECT_TRUE(starts_with(win, "{\"depth\": ")) << win;
    EXPECT_NE(win.find(", \"score\": 99999"), std::string::npos) << win;
    EXPECT_NE(win.find(", \"ending\": \"win in "), std::string::npos) << win;
    EXPECT_EQ(bad, "-:2: bad position");
    EXPECT_TRUE(starts_with(empty, "{\"depth\": 4, \"candidates\": [{\"x\": 7, \"y\": 7, "
                                   "\"move\": \"h8\", "))
        << empty;
}

TEST(E2eAnalyse, BadCommandLinesExitWithStatusTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"review"},
        {"review", "--depth", "0", "x.sgf"},
        {"review", "--depth", "4", "--time", "100", "x.sgf"},
        {"review", "-j", "many", "x.sgf"},
        {"position", "--lines", "11"},
        {"position", "-o", "out"},
        {"position", "a", "b"},
        {"review", "--frobnicate", "x.sgf"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        const ToolRun run = run_analyse(args);
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_NE(run.output.find("usage: ombrix-analyse"), std::string::npos) << line;
    }
}

} // namespace
