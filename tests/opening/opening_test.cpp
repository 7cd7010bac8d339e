// Tests of the opening: centre, answer to the first stone, third stone and its random bit.
#include <gtest/gtest.h>

#include "opening/opening.h"
#include "support/board_setup.h"

namespace {

// The generator state after `draws` draws from the start state 1.
uint32_t state_after(int draws) {
    opening_random_state = 1;
    for (int i = 0; i < draws; ++i) opening_random();
    return opening_random_state;
}

TEST(OpeningRandom, FirstValuesOfAProcess) {
    opening_random_state = 1;
    EXPECT_EQ(opening_random(), 41);
    opening_random_state = 1;
    const bool odd[] = {true, true, false, false, true, false, false, false};
    for (int i = 0; i < 8; ++i) {
        int32_t value = opening_random();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 32767);
        EXPECT_EQ((value & 1) != 0, odd[i]) << "draw " << i + 1;
    }
}

struct OpeningCase {
    int32_t width, height, stone_count;
    int32_t opponent_x, opponent_y;
    int32_t draws_before; // generator draws before the move: 0 gives odd, 2 gives even
    int32_t x, y;
};

TEST(OpeningMove, CellsOfTheFirstThreeStones) {
    const OpeningCase cases[] = {
        // First stone: the centre, the larger middle on an even size.
        {15, 15, 1, 0, 0, 0, 7, 7},
        {20, 20, 1, 0, 0, 0, 10, 10},
        {15, 10, 1, 0, 0, 0, 7, 5},
        {5, 5, 1, 0, 0, 0, 2, 2},
        {6, 9, 1, 0, 0, 0, 3, 4},
        // Second stone: the opponent's diagonal neighbour towards the centre.
        {15, 15, 2, 7, 7, 0, 8, 8},
        {15, 15, 2, 0, 0, 0, 1, 1},
        {15, 15, 2, 14, 14, 0, 13, 13},
        {15, 15, 2, 8, 7, 0, 7, 8},
        {15, 15, 2, 7, 0, 0, 8, 1},
        {20, 20, 2, 19, 0, 0, 18, 1},
        {20, 20, 2, 10, 10, 0, 11, 11},
        {15, 10, 2, 7, 9, 0, 8, 8},
        {5, 5, 2, 4, 0, 0, 3, 1},
        // Third stone, odd value (the first draw of a process).
        {15, 15, 3, 8, 8, 0, 8, 6},
        {15, 15, 3, 6, 6, 0, 8, 6},
        {15, 15, 3, 6, 8, 0, 6, 6},
        {15, 15, 3, 9, 5, 0, 6, 6},
        {15, 15, 3, 7, 3, 0, 6, 6},
        {15, 15, 3, 7, 9, 0, 6, 8},
        {15, 15, 3, 9, 7, 0, 8, 6},
        {15, 15, 3, 5, 7, 0, 6, 6},
        {20, 20, 3, 19, 19, 0, 11, 9},
        // Third stone, even value (the third draw).
        {15, 15, 3, 8, 8, 2, 6, 8},
        {15, 15, 3, 6, 8, 2, 8, 8},
        {15, 15, 3, 7, 5, 2, 8, 6},
        {15, 15, 3, 7, 9, 2, 8, 8},
        {15, 15, 3, 9, 7, 2, 8, 8},
        {15, 15, 3, 5, 7, 2, 6, 8},
        {20, 10, 3, 3, 9, 2, 11, 6},
    };
    for (const OpeningCase& c : cases) {
        setup_board(c.width, c.height);
        game.stone_count = c.stone_count;
        game.last_opponent_x = c.opponent_x;
        game.last_opponent_y = c.opponent_y;
        state_after(c.draws_before);
        int32_t x = -1, y = -1;
        EXPECT_TRUE(opening_move(x, y));
        const uint32_t state = opening_random_state;
        EXPECT_EQ(x, c.x) << c.width << "x" << c.height << " stone " << c.stone_count
                          << " opponent " << c.opponent_x << "," << c.opponent_y;
        EXPECT_EQ(y, c.y) << c.width << "x" << c.height << " stone " << c.stone_count
                          << " opponent " << c.opponent_x << "," << c.opponent_y;
        // Exactly one draw for a third stone, none otherwise.
        EXPECT_EQ(state, state_after(c.draws_before + (c.stone_count == 3 ? 1 : 0)));
    }
}

TEST(OpeningMove, DeclinesWithoutDrawing) {
    // Other stones, and a third stone whose opponent stone is on the centre itself.
    const int32_t declined[][3] = {{0, 3, 3}, {4, 3, 3}, {5, 8, 8}, {3, 7, 7}};
    for (const auto& [stone_count, ox, oy] : declined) {
        setup_board(15, 15);
        game.stone_count = stone_count;
        game.last_opponent_x = ox;
        game.last_opponent_y = oy;
        opening_random_state = 1;
        int32_t x = -5, y = -6;
        EXPECT_FALSE(opening_move(x, y)) << "stone " << stone_count;
        EXPECT_EQ(x, -5);
        EXPECT_EQ(y, -6);
        EXPECT_EQ(opening_random_state, 1u) << "stone " << stone_count;
    }
}

} // namespace
