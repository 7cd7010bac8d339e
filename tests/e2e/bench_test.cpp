// Runs ombrix-bench as a child process: its node counts against the recorded conformance data,
// and the stability of its default run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/brain_process.h"

namespace {

namespace fs = std::filesystem;

// Sanitizer builds run the benchmark many times slower than the optimised one.
constexpr int BENCH_TIMEOUT_MS = 850000;

#ifdef OMBRIX_CROSS_CHECKS
// The debug build checks every incremental step against a full recount, about a thousand times
// slower than the release build: only the depth-6 run fits the test time limit there.
constexpr bool CROSS_CHECKED_ENGINE = true;
#else
constexpr bool CROSS_CHECKED_ENGINE = false;
#endif

struct BenchRun {
    std::vector<std::string> positions; // one line per position
    std::string total_nodes;            // "total_nodes N" without the time fields
    int status = -1;
};

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

BenchRun run_bench(const std::vector<std::string>& args) {
    BenchRun run;
    BrainProcess bench;
    if (!brain_start(bench, OMBRIX_BENCH, args)) return run;
    brain_close_input(bench);
    std::string output;
    bool ended = brain_read_rest(bench, output, BENCH_TIMEOUT_MS);
    run.status = ended ? brain_wait(bench, 10000) : -1;
    brain_kill(bench);
    std::vector<std::string> lines = split_lines(output);
    if (lines.empty()) return run;

    // The last line: total_nodes N time_ms T nps R, with R = N * 1000 / max(T, 1).
    std::string last = lines.back();
    lines.pop_back();
    run.positions = lines;
    std::istringstream total(last);
    std::string key_nodes, key_ms, key_nps;
    uint64_t nodes = 0, ms = 0, nps = 0;
    total >> key_nodes >> nodes >> key_ms >> ms >> key_nps >> nps;
    if (!total || key_nodes != "total_nodes" || key_ms != "time_ms" || key_nps != "nps") {
        ADD_FAILURE() << "bad total line: " << last;
        return run;
    }
    EXPECT_EQ(nps, nodes * 1000 / std::max<uint64_t>(ms, 1)) << last;
    run.total_nodes = "total_nodes " + std::to_string(nodes);

    // Every position line is "x,y score nodes last", and the nodes add up to the total.
    uint64_t sum = 0;
    for (const std::string& line : run.positions) {
        int x = 0, y = 0, score = 0;
        unsigned long long position_nodes = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%d,%d %d %llu %n", &x, &y, &score, &position_nodes, &used) ==
                4 &&
            used > 0 && static_cast<size_t>(used) < line.size())
            sum += position_nodes;
        else
            ADD_FAILURE() << "bad position line: " << line;
    }
    EXPECT_EQ(sum, nodes);
    return run;
}

std::vector<std::string> read_lines(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return split_lines(text.str());
}

class E2eBenchConformance : public testing::TestWithParam<int> {};

TEST_P(E2eBenchConformance, ReproducesTheRecordedNodeCounts) {
    fs::path dir = fs::path(OMBRIX_DATA_DIR) / "conformance";
    std::string depth = std::to_string(GetParam());
    if (CROSS_CHECKED_ENGINE && GetParam() > 6) GTEST_SKIP() << "too slow with cross-checks";
    std::vector<std::string> expected = read_lines(dir / ("bench-expected-depth" + depth + ".txt"));
    ASSERT_FALSE(expected.empty());
    std::string expected_total = expected.back();
    expected.pop_back();

    // The recorded node counts are those of the straightforward tree.
    BenchRun run = run_bench({"--no-memo", depth, (dir / "bench-positions.txt").string()});
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.positions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(run.positions[i], expected[i]) << "position " << i + 1;
    EXPECT_EQ(run.total_nodes, expected_total);
}

INSTANTIATE_TEST_SUITE_P(Depths, E2eBenchConformance, testing::Values(6, 8),
                         [](const auto& info) { return "depth" + std::to_string(info.param); });

// Positions of a bench file: lines that are neither blank nor comments.
size_t count_positions(const fs::path& path) {
    size_t count = 0;
    for (const std::string& line : read_lines(path))
        if (line.find_first_not_of(" \t\r") != std::string::npos && line[0] != '#') ++count;
    return count;
}

// The compiled-in default positions are the shipped file's, and a run repeats exactly.
TEST(E2eBench, DefaultRunIsTheShippedFileEveryTime) {
    if (CROSS_CHECKED_ENGINE) GTEST_SKIP() << "too slow with cross-checks";
    fs::path shipped = fs::path(OMBRIX_DATA_DIR) / ".." / ".." / "tools" / "bench-positions.txt";
    BenchRun first = run_bench({});
    BenchRun second = run_bench({});
    BenchRun from_file = run_bench({"8", shipped.string()});
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    ASSERT_EQ(from_file.status, 0);
    EXPECT_EQ(first.positions.size(), count_positions(shipped));
    EXPECT_EQ(first.positions, second.positions);
    EXPECT_EQ(first.total_nodes, second.total_nodes);
    EXPECT_EQ(first.positions, from_file.positions);
    EXPECT_EQ(first.total_nodes, from_file.total_nodes);
}

// A position line without its node count: "x,y score last-message".
std::string without_nodes(const std::string& line) {
    std::istringstream in(line);
    std::string move, score, nodes;
    in >> move >> score >> nodes;
    std::string rest;
    std::getline(in, rest);
    return move + " " + score + rest;
}

// The memo changes the work, never the decision: the same move, score and ending for every
// position of both files, with fewer nodes in all.
TEST(E2eBench, MemoDecidesAsTheStraightforwardTree) {
    if (CROSS_CHECKED_ENGINE) GTEST_SKIP() << "too slow with cross-checks";
    fs::path files[] = {fs::path(OMBRIX_DATA_DIR) / ".." / ".." / "tools" / "bench-positions.txt",
                        fs::path(OMBRIX_DATA_DIR) / "conformance" / "bench-positions.txt"};
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        BenchRun plain = run_bench({"--no-memo", "8", file.string()});
        BenchRun memo = run_bench({"8", file.string()});
        ASSERT_EQ(plain.status, 0);
        ASSERT_EQ(memo.status, 0);
        ASSERT_EQ(memo.positions.size(), plain.positions.size());
        for (size_t i = 0; i < plain.positions.size(); ++i)
            EXPECT_EQ(without_nodes(memo.positions[i]), without_nodes(plain.positions[i]))
                << "position " << i + 1;
        EXPECT_LT(std::stoull(memo.total_nodes.substr(12)),
                  std::stoull(plain.total_nodes.substr(12)));
    }
}

// Arguments it cannot use: one line on what is wrong (the system's reason after the file's
// name, in its own words), status 2, no position run.
TEST(E2eBench, BadArgumentsSayWhatIsWrong) {
    const std::string usage = "usage: ombrix-bench [--no-memo] [DEPTH [FILE]]";
    struct {
        std::vector<std::string> args;
        std::string line_start;
    } cases[] = {
        {{"4", "/nonexistent"}, "ombrix-bench: cannot read /nonexistent: "},
        {{"4", "/"}, "ombrix-bench: cannot read /: "},
        {{"0"}, usage},
        {{"4", "a", "b"}, usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        BrainProcess bench;
        ASSERT_TRUE(brain_start(bench, OMBRIX_BENCH, c.args, true));
        brain_close_input(bench);
        std::string output;
        EXPECT_TRUE(brain_read_rest(bench, output, 10000));
        EXPECT_EQ(output.rfind(c.line_start, 0), 0u) << output;
        EXPECT_GT(output.size(), c.line_start.size()) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_EQ(brain_wait(bench, 10000), 2);
        brain_kill(bench);
    }
}

} // namespace
