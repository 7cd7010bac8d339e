// The real brain ending while its worker searches: END waits for the move, end of input does not.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "e2e/brain_process.h"
#include "support/board_blocks.h"

namespace {

// The quiet middle game with a budget of 999900 ms: the search would run for minutes unless it
// is stopped.
const std::string LONG_SEARCH = "INFO timeout_turn 1000000\nSTART 15\n" + QUIET_BOARD;

// Gives the worker time to be inside the search; the outcome does not depend on it.
void let_the_search_begin() {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

TEST(E2eThreading, EndDuringLongSearchExitsAfterTheMove) {
    BrainProcess brain;
    ASSERT_TRUE(brain_start(brain, OMBRIX_BRAIN));
    brain_send(brain, LONG_SEARCH);
    std::string line;
    ASSERT_TRUE(brain_read_line(brain, line, 20000));
    EXPECT_EQ(line, "OK");
    let_the_search_begin();
    brain_send(brain, "END\nABOUT\n");
    // The stopped search may report how it ended, then the worker writes the move; ABOUT,
    // read after END, is never answered.
    do {
        ASSERT_TRUE(brain_read_line(brain, line, 20000)) << "END did not stop the search";
    } while (line.rfind("MESSAGE ", 0) == 0);
    int x = -1, y = -1;
    EXPECT_EQ(std::sscanf(line.c_str(), "%d,%d", &x, &y), 2) << line;
    EXPECT_TRUE(x >= 0 && x < 15 && y >= 0 && y < 15) << line;
    std::string rest;
    EXPECT_TRUE(brain_read_rest(brain, rest, 20000));
    EXPECT_EQ(rest, "");
    EXPECT_EQ(brain_wait(brain, 20000), 0);
    brain_kill(brain);
}

TEST(E2eThreading, EndOfInputDuringLongSearchExitsAtOnce) {
    BrainProcess brain;
    ASSERT_TRUE(brain_start(brain, OMBRIX_BRAIN));
    brain_send(brain, LONG_SEARCH);
    std::string line;
    ASSERT_TRUE(brain_read_line(brain, line, 20000));
    EXPECT_EQ(line, "OK");
    let_the_search_begin();
    brain_close_input(brain);
    // The process does not wait for the worker: its move is never written.
    EXPECT_EQ(brain_wait(brain, 20000), 0);
    std::string rest;
    EXPECT_TRUE(brain_read_rest(brain, rest, 1000));
    EXPECT_EQ(rest, "");
    brain_kill(brain);
}

} // namespace
