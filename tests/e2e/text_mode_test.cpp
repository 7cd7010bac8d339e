// Line ends of the real brain: LF on Linux; on Windows standard input and output are in text mode.
#include <gtest/gtest.h>

#include "e2e/brain_process.h"

namespace {

// Runs a session and returns the output bytes exactly as the brain wrote them.
std::string raw_session(const std::string& input, int& status) {
    BrainProcess brain;
    EXPECT_TRUE(brain_start(brain, OMBRIX_BRAIN));
    brain_send(brain, input);
    brain_close_input(brain);
    std::string output;
    EXPECT_TRUE(brain_read_raw(brain, output, 20000));
    status = brain_wait(brain, 20000);
    brain_kill(brain);
    return output;
}

// Every line, from the main thread (OK) and from the worker (the move), ends in the platform's
// line end: a stray CR on Linux or a bare LF on Windows fails here, where the comparisons of the
// other tests, which drop the CR, cannot see it.
TEST(E2eTextMode, OutputLinesEndInThePlatformLineEnd) {
    std::string end = brain_writes_crlf() ? "\r\n" : "\n";
    int status = -1;
    std::string output = raw_session("START 15\r\nBEGIN\nEND\n", status);
    EXPECT_EQ(output, "OK" + end + "7,7" + end);
    EXPECT_EQ(status, 0);
}

// Byte 0x1A is end of input for a text-mode reader on Windows; elsewhere it is an ordinary
// character that spoils the command it starts.
TEST(E2eTextMode, CtrlZIsTheEndOfInputOnlyInTextMode) {
    int status = -1;
    std::string output = raw_session("START 15\n\x1a"
                                     "BEGIN\nEND\n",
                                     status);
    if (brain_writes_crlf())
        EXPECT_EQ(output, "OK\r\n");
    else
        EXPECT_EQ(output, "OK\nUNKNOWN command\n");
    EXPECT_EQ(status, 0);
}

} // namespace
