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
#include "search/search_clock.h"
#include "support/board_setup.h"
#include "threats/threat_finder.h"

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

// Brings the threat finder's eight slots to the state of an empty board, whatever earlier
// tests left there: the order of their records, which decides ties in the search, then
// follows from the test's own position alone. (The evaluation's total is exact whatever
// its history, so it needs nothing.)
inline void reset_search_caches() {
    int32_t width = game.board_width, height = game.board_height;
    Board position = game.board;
    setup_board(BOARD_CAPACITY, BOARD_CAPACITY);
    ThreatList scratch;
    for (int32_t slot = 0; slot < 8; ++slot)
        find_threats(scratch, slot % 2 + 1, slot / 2 % 2, slot / 4);
    setup_board(width, height);
    for (int32_t x = 0; x < BOARD_CAPACITY; ++x)
        for (int32_t y = 0; y < BOARD_CAPACITY; ++y)
            if (position[x][y] != CELL_EMPTY) put_stones({{x, y, position[x][y]}});
}

// Restores every global a search test touches, before and after each test.
class SearchTest : public testing::Test {
  protected:
    void SetUp() override {
        restore();
        tick_source = scripted_tick;
        output_sink = capture_line;
        setup_board(BOARD_CAPACITY, BOARD_CAPACITY);
        reset_search_caches();
    }
    void TearDown() override { restore(); }

    static void restore() {
        store_relaxed(game.stop_requested, 0);
        store_relaxed(game.timeout_turn, 10000);
        store_relaxed(game.time_left, 1000000000);
        tick_source = steady_tick;
        output_sink = stdout_sink;
        search_max_depth = 100;
        search_node_count = 0;
        arm_clock();
        lines.clear();
    }
};

} // namespace search_setup
