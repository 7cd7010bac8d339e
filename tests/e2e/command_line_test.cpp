// The programs started by hand: --help and --version answer and exit; no argument, as managers
// start the brain, leaves the protocol as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/brain_process.h"

namespace {

struct CommandLineCase {
    const char* program;
    std::string argument;
    std::string first_line; // the start of the first output line
};

TEST(E2eCommandLine, HelpAndVersionAnswerAndExit) {
    // clang-format off
    const CommandLineCase cases[] = {
        {OMBRIX_BRAIN, "--version", "Ombrix " OMBRIX_VERSION},
        {OMBRIX_BRAIN, "--help",    "usage: pbrain-ombrix"},
        {OMBRIX_BRAIN, "-h",        "usage: pbrain-ombrix"},
        {OMBRIX_BENCH, "--version", "ombrix-bench " OMBRIX_VERSION},
        {OMBRIX_BENCH, "--help",    "usage: ombrix-bench"},
        {OMBRIX_ANALYSE, "--version", "ombrix-analyse " OMBRIX_VERSION},
        {OMBRIX_ANALYSE, "--help",    "usage: ombrix-analyse"},
    };
    // clang-format on
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.argument);
        BrainProcess process;
        ASSERT_TRUE(brain_start(process, c.program, {c.argument}));
        // Input stays open: an answer that waited for commands would time out here.
        std::string output;
        EXPECT_TRUE(brain_read_rest(process, output, 10000)) << "no exit: " << output;
        EXPECT_EQ(output.rfind(c.first_line, 0), 0u) << output;
        EXPECT_EQ(brain_wait(process, 10000), 0);
    }
}

// A mistyped option gets the usage on standard error and status 2, not a brain waiting for
// commands nor an option silently ignored.
TEST(E2eCommandLine, UnknownOptionsExitWithTheUsage) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {OMBRIX_BRAIN, {"--versoin"}},
        {OMBRIX_BRAIN, {"--bogus"}},
        {OMBRIX_BRAIN, {"--no-memo", "--bogus"}},
        {OMBRIX_BRAIN, {"--help", "extra"}},
        {OMBRIX_BENCH, {"--bogus"}},
        {OMBRIX_ANALYSE, {"--versoin"}},
        {OMBRIX_ANALYSE, {"review", "--bogus", "x.sgf"}},
    };
    for (const auto& [program, args] : cases) {
        SCOPED_TRACE(std::string(program) + " " + args[0]);
        BrainProcess process;
        ASSERT_TRUE(brain_start(process, program, args, true));
        std::string output;
        EXPECT_TRUE(brain_read_rest(process, output, 10000)) << "no exit: " << output;
        EXPECT_NE(output.find("usage: "), std::string::npos) << output;
        EXPECT_EQ(brain_wait(process, 10000), 2);
    }
}

// The project's version and the identification line a manager shows must not drift apart.
TEST(E2eCommandLine, VersionMatchesAbout) {
    SessionResult session = run_brain_session(OMBRIX_BRAIN, "ABOUT\n");
    EXPECT_EQ(session.output, R"(name="Ombrix", author="Tarnwick", version=")" OMBRIX_VERSION
                              R"(", country="Corvania")"
                              "\n");
    EXPECT_EQ(session.status, 0);
}

} // namespace
