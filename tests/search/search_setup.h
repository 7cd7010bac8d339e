// Shared set-up of the search tests: a known cache state, a scripted clock, captured output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "protocol/game_state.h"
#include "protocol/output.h"
#include "search/decide_move.h"
#include "search/engine_tables.h"
#include "search/memo.h"
#include "search/search_clock.h"
#include "support/board_setup.h"

namespace search_setup {

// The clock the search sees. The first read after arm_clock() is the start; later reads are
// `later` ms past it, or `jumped` ms once search_node_count exceeds `jump_after_nodes`. Tying
// the jump to the node count makes a time-out land at a chosen point of the tree.
struct ScriptedClock {
    uint32_t start = 0xFFFFFF00u; // close to the wrap: elapsed times must survive it
    uint32_t later = 0;
    uint32_t jumped = 0;
    uint32_t jump_after_nodes = UINT32_MAX;
    bool started = false;
};
inline ScriptedClock scripted;

inline uint32_t scripted_tick() {
    if (!scripted.started) {
        scripted.started = true;
        return scripted.start;
    }
    bool jump = search_node_count > scripted.jump_after_nodes;
    return scripted.start + (jump ? scripted.jumped : scripted.later);
}

inline void arm_clock() {
    scripted = ScriptedClock{};
}

inline std::vector<std::string> lines;

inline void capture_line(const char* text, size_t length) {
    std::string line(text, length);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
}

// Restores every global a search test touches, before and after each test.
class SearchTest : public testing::Test {
  protected:
    void SetUp() override {
        restore();
        tick_source = scripted_tick;
        output_sink = capture_line;
        setup_board(BOARD_CAPACITY, BOARD_CAPACITY);
        // The order of the finder's records, which decides ties in the search, then follows
        // from the test's own position alone, whatever earlier tests left in the caches.
        reset_engine_caches();
    }
    void TearDown() override { restore(); }

    static void restore() {
        store_relaxed(game.stop_requested, 0);
        store_relaxed(game.timeout_turn, DEFAULT_TIMEOUT_TURN);
        store_relaxed(game.time_left, DEFAULT_TIME_LEFT);
        tick_source = steady_tick;
        output_sink = stdout_sink;
        search_max_depth = 100;
        search_memo_enabled = true;
        search_node_count = 0;
        arm_clock();
        lines.clear();
    }
};

} // namespace search_setup
