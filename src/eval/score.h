// The score scale, from the point of view of the player to move: the evaluation's results and
// the rankings' slots below the search use it as the search does.
#pragma once

#include <cstdint>

constexpr int32_t SCORE_NO_MOVE = -2000000;          // a node without candidates
constexpr int32_t SCORE_FIVE = 1000000;              // the evaluation saw a five
constexpr int32_t SCORE_FOUR_WIN = 999999;           // the side to move has a four
constexpr int32_t SCORE_DOUBLE_FOUR_LOSS = -999998;  // opponent fours without a common answer
constexpr int32_t SCORE_THREE_WIN = 999997;          // a three, and the opponent has no four
constexpr int32_t SCORE_DOUBLE_THREE_LOSS = -999996; // opponent threes, no answer, no four
constexpr int32_t SCORE_DECISIVE = 900000;           // beyond it: a forced win or loss

// The parent's view of a child's value: negated, and a decisive score moved one point
// towards zero, so that a nearer win scores higher and a nearer loss lower.
inline int32_t mate_step(int32_t child_value) {
    int32_t s = -child_value;
    if (s > SCORE_DECISIVE) s = s - 1;
    if (s < -SCORE_DECISIVE) s = s + 1;
    return s;
}

// After a win scored s was found, the deepest a sibling still needs searching: only a nearer
// win beats it, and one found one ply nearer scores s + 1. Negative when nothing can beat it.
inline int32_t depth_to_beat_win(int32_t s) {
    return SCORE_FOUR_WIN - 1 - s;
}
