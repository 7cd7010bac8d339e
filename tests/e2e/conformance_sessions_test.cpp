// Plays the recorded manager sessions through the real brain and compares every line.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <tuple>

#include "e2e/brain_process.h"
#include "e2e/line_match.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR and other bytes as recorded. A file that cannot be opened reads as an empty
// string, with no error here.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Input lines with their line ends as they are in the file.
std::vector<std::string> split_keeping_ends(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a line feed is kept as it is: "START 15\nEND" gives "START 15\n" and
        // "END".
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::vector<std::string> session_names() {
    std::vector<std::string> names;
    for (const auto& entry :
         fs::directory_iterator(fs::path(OMBRIX_DATA_DIR) / "conformance" / "sessions"))
        if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the generated tests stable.
    std::sort(names.begin(), names.end());
    return names;
}

// Each session with the memo (as managers run the brain) and without it (--no-memo).
class ConformanceSession : public testing::TestWithParam<std::tuple<std::string, bool>> {};

TEST_P(ConformanceSession, MatchesLineForLine) {
    const auto& [name, memo] = GetParam();
    fs::path dir = fs::path(OMBRIX_DATA_DIR) / "conformance" / "sessions";
    std::vector<std::string> input = split_keeping_ends(read_file(dir / (name + ".in")));
    std::istringstream expected(read_file(dir / (name + ".out")));

    // Each marker closes a segment: feed the input up to its line count, then read the
    // segment's lines, so replies and moves cannot overtake each other.
    struct Segment {
        std::vector<std::string> lines;
        size_t input_lines;
    };
    std::vector<Segment> segments;
    std::vector<std::string> lines;
    for (std::string want; std::getline(expected, want);) {
        if (want.rfind("#SYNC ", 0) == 0) {
            // The count starts after the six characters of "#SYNC "; std::stoul throws if no
            // number follows.
            segments.push_back({lines, std::stoul(want.substr(6))});
            lines.clear();
        } else {
            lines.push_back(want);
        }
    }
    // Lines without a closing marker belong to no segment and would never be compared.
    ASSERT_TRUE(lines.empty()) << "expected lines after the last marker";

    BrainProcess brain;
    std::vector<std::string> arguments;
    if (!memo) arguments.push_back("--no-memo");
    ASSERT_TRUE(brain_start(brain, OMBRIX_BRAIN, arguments));
    size_t sent = 0;
    for (const Segment& segment : segments) {
        // `sent` carries on across segments, so each line goes out once; the second bound stops a
        // marker that counts past the end of the input.
        for (; sent < segment.input_lines && sent < input.size(); ++sent)
            brain_send(brain, input[sent]);
        for (const std::string& want : segment.lines) {
            std::string got;
            // Fatal, since later lines could not be paired with their replies; a mismatch below is
            // not, so one run reports every differing line.
            ASSERT_TRUE(brain_read_line(brain, got, 20000))
                << "no line after input line " << sent << ", expected: " << want;
            EXPECT_TRUE(line_matches(want, got)) << "after input line " << sent << ": expected \""
                                                 << want << "\", got \"" << got << "\"";
        }
    }
    // Input after the last marker must produce no output, as the check on `rest` demands.
    for (; sent < input.size(); ++sent) brain_send(brain, input[sent]);
    brain_close_input(brain);
    std::string rest;
    EXPECT_TRUE(brain_read_rest(brain, rest, 20000));
    EXPECT_EQ(rest, "") << "unexpected output after the last expected line";
    EXPECT_EQ(brain_wait(brain, 20000), 0);
    brain_kill(brain);
}

INSTANTIATE_TEST_SUITE_P(Recorded, ConformanceSession,
                         testing::Combine(testing::ValuesIn(session_names()), testing::Bool()),
                         [](const auto& info) {
                             // Test names must be unique, so the run without the memo gets a
                             // suffix; the file stem may hold only letters, digits and
                             // underscores.
                             return "session_" + std::get<0>(info.param) +
                                    (std::get<1>(info.param) ? "" : "_no_memo");
                         });

} // namespace
