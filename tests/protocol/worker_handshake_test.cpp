// Tests of the worker handshake: commands against a busy worker, stop requests, refused moves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "opening/opening.h"
#include "platform/event.h"
#include "protocol/commands.h"
#include "protocol/output.h"
#include "protocol/worker.h"
#include "search/decide_move.h"
#include "support/board_setup.h"

namespace {

using namespace std::chrono_literals;

const char* const ABOUT_LINE =
    R"(name="Ombrix", author="Tarnwick", version="5.5", country="Corvania")";

std::mutex captured_mutex;
std::vector<std::string> captured;

void capture_line(const char* text, size_t length) {
    std::lock_guard lock(captured_mutex);
    captured.emplace_back(text, length - 1); // without its "\n"
}

std::vector<std::string> captured_lines() {
    std::lock_guard lock(captured_mutex);
    return captured;
}

// The test's hand on the move source: it reports when the worker is inside it, and holds the
// worker there until released (manual-reset, so later requests pass straight through).
Event source_entered;
Event source_released;

// First empty cell in x-then-y order, once the test lets the worker go.
int32_t held_move_source(int32_t& x, int32_t& y) {
    event_set(source_entered);
    event_wait(source_released);
    for (x = 0; x < game.board_width; ++x)
        for (y = 0; y < game.board_height; ++y)
            if (game.board[x][y] == CELL_EMPTY) return 0;
    return 0;
}

// Waits (polling, with a limit) until `done` holds; false when the limit passes.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 10000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

void set_command_line(const char* line) {
    std::strncpy(game.command_line, line, COMMAND_LINE_SIZE - 1);
}

class ThreadingWorker : public testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        output_sink = stdout_sink;
        move_source = decide_move;
    }

    // An idle worker on an empty 15 x 15 board in the middle of a game, so the opening
    // declines and every move comes from the move source.
    static void reset() {
        setup_board(15, 15);
        game.stone_count = 10;
        store_relaxed(game.stop_requested, 0);
        init_handshake_events();
        event_init(source_entered, false, false);
        event_init(source_released, true, false);
        std::lock_guard lock(captured_mutex);
        captured.clear();
        output_sink = capture_line;
        move_source = held_move_source;
    }
};

struct BusyCase {
    const char* command;
    bool starts_request;               // a second move request follows the command
    std::vector<std::string> expected; // the held move (0,0) comes first
};

// Each command waits for the held move; its reply shows it saw the worker's stone on (0, 0).
TEST_F(ThreadingWorker, StateChangingCommandWaitsForTheMove) {
    const BusyCase cases[] = {
        {"START 15", false, {"0,0", "OK"}},
        {"RECTSTART 10,12", false, {"0,0", "OK"}},
        {"TAKEBACK 0,0", false, {"0,0", "OK"}},
        {"PLAY 0,0", false, {"0,0", "ERROR my move [0,0]", "0,0"}},
        {"TURN 0,0", true, {"0,0", "ERROR opponents's move [0,0]", "0,1"}},
        {"BEGIN", true, {"0,0", "7,7"}},
        {"END", false, {"0,0"}},
    };
    for (const BusyCase& c : cases) {
        reset();
        std::thread worker([&] {
            handle_move_request();
            if (c.starts_request) handle_move_request();
        });
        start_move_request();
        event_wait(source_entered);
        set_command_line(c.command);
        std::thread main_thread([] { dispatch_command(); });
        // The command has asked the worker to stop; give a command that does not wait the
        // chance to write its reply early, then let the move through.
        EXPECT_TRUE(eventually([] { return load_relaxed(game.stop_requested) == 1; })) << c.command;
        std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(captured_lines().empty()) << c.command << " answered before the move";
        event_set(source_released);
        main_thread.join();
        worker.join();
        EXPECT_EQ(captured_lines(), c.expected) << c.command;
    }
}

struct NonWaitingCase {
    const char* command;
    std::vector<std::string> reply;
};

TEST_F(ThreadingWorker, AboutInfoAndBadLinesAreAnsweredWhileBusy) {
    const NonWaitingCase cases[] = {
        {"ABOUT", {ABOUT_LINE}},
        {"INFO timeout_turn 1234", {}},
        {"HELLO", {"UNKNOWN command"}},
        {"RECTSTART 15", {"ERROR bad RECTSTART parameters"}},
    };
    for (const NonWaitingCase& c : cases) {
        reset();
        std::thread worker(handle_move_request);
        start_move_request();
        event_wait(source_entered);
        set_command_line(c.command);
        std::future<bool> answered = std::async(std::launch::async, dispatch_command);
        bool in_time = answered.wait_for(10s) == std::future_status::ready;
        EXPECT_TRUE(in_time) << c.command << " waited for the busy worker";
        if (in_time) {
            EXPECT_EQ(captured_lines(), c.reply) << c.command;
            EXPECT_EQ(load_relaxed(game.stop_requested), 0) << c.command << " stopped the worker";
        }
        event_set(source_released);
        worker.join();
        answered.wait();
        std::vector<std::string> all = c.reply;
        all.push_back("0,0");
        EXPECT_EQ(captured_lines(), all) << c.command;
    }
    EXPECT_EQ(load_relaxed(game.timeout_turn), 1234);
    store_relaxed(game.timeout_turn, DEFAULT_TIMEOUT_TURN);
}

// A move source that works until it is asked to stop, as a search does.
bool saw_stop = false;
int32_t stoppable_move_source(int32_t& x, int32_t& y) {
    saw_stop = eventually([] { return load_relaxed(game.stop_requested) != 0; });
    x = 3;
    y = 4;
    return 0;
}

TEST_F(ThreadingWorker, StopAndWaitStopsTheSourceAndReturnsAfterTheMove) {
    move_source = stoppable_move_source;
    saw_stop = false;
    std::thread worker(handle_move_request);
    start_move_request();
    stop_and_wait();
    EXPECT_EQ(captured_lines(), std::vector<std::string>{"3,4"});
    EXPECT_EQ(load_relaxed(game.stop_requested), 1);
    worker.join();
    EXPECT_TRUE(saw_stop);
    EXPECT_EQ(game.board[3][4], CELL_OWN);
    EXPECT_EQ(game.stone_count, 11);
}

TEST_F(ThreadingWorker, StopAndWaitWhileIdleReturnsAtOnce) {
    std::future<void> stopped = std::async(std::launch::async, [] {
        stop_and_wait();
        stop_and_wait();
    });
    bool in_time = stopped.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(in_time) << "stop_and_wait blocked with the worker idle";
    if (!in_time) event_set(game.idle_event);
    stopped.wait();
    EXPECT_EQ(load_relaxed(game.stop_requested), 1);
    EXPECT_TRUE(captured_lines().empty());
}

// A move off the board or onto a stone is announced after an error line and not played.
TEST_F(ThreadingWorker, RefusedMoveIsAnnouncedAndNotPlayed) {
    struct {
        int32_t x, y;
        std::vector<std::string> lines;
    } const cases[] = {
        {5, 5, {"ERROR my move [5,5]", "5,5"}},    // occupied
        {15, 0, {"ERROR my move [15,0]", "15,0"}}, // off the board
        {-1, 3, {"ERROR my move [-1,3]", "-1,3"}},
        {6, 6, {"6,6"}},
    };
    static int32_t next_x, next_y;
    for (const auto& c : cases) {
        reset();
        put_stones({{5, 5, CELL_OPPONENT}});
        next_x = c.x;
        next_y = c.y;
        move_source = [](int32_t& x, int32_t& y) -> int32_t {
            x = next_x;
            y = next_y;
            return 0;
        };
        Board before = game.board;
        start_move_request();
        handle_move_request(); // the request is pending, so this does not block
        EXPECT_EQ(captured_lines(), c.lines);
        bool played = c.lines.size() == 1;
        EXPECT_EQ(game.stone_count, played ? 11 : 10);
        if (played) before[c.x][c.y] = CELL_OWN;
        EXPECT_EQ(game.board, before);
    }
}

// An opening cell that is off the board or taken is never played nor announced: the move
// source decides instead, and only its cell is checked.
TEST_F(ThreadingWorker, UnplayableOpeningCellFallsBackOnTheMoveSource) {
    struct OpeningCase {
        const char* name;
        int32_t stone_count, last_x, last_y;
        std::initializer_list<Stone> stones;
        std::vector<std::string> lines;
    };
    // clang-format off
    const OpeningCase cases[] = {
        {"centre taken",              1, 0,  0,  {{7, 7, CELL_OPPONENT}}, {"0,0"}},
        {"centre free",               1, 0,  0,  {},                      {"7,7"}},
        {"second stone on own stone", 2, 9,  9,  {{8, 8, CELL_OWN}},      {"0,0"}},
        {"second stone off board",    2, 30, 30, {},                      {"0,0"}},
        {"second stone free",         2, 9,  9,  {},                      {"8,8"}},
        {"third stone taken",         3, 8,  8,  {{8, 6, CELL_OPPONENT}}, {"0,0"}},
    };
    // clang-format on
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        game.stone_count = c.stone_count;
        game.last_opponent_x = c.last_x;
        game.last_opponent_y = c.last_y;
        put_stones(c.stones);
        opening_random_state = 1; // the third stone's first draw is odd: (8, 6)
        event_set(source_released);
        start_move_request();
        handle_move_request();
        EXPECT_EQ(captured_lines(), c.lines);
        EXPECT_EQ(game.stone_count, c.stone_count + 1);
    }
}

} // namespace
