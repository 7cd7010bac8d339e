// The threat-space prover: hand-made positions with known answers, and proofs on random small
// boards replayed against every defence (every empty point at every defender move).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/prover.h"

namespace {

// A board drawn as rows from the top: 'X' the attacker (side 1), 'O' the defender, '.' empty.
ProverBoard board_of(const std::vector<std::string>& rows) {
    ProverBoard b;
    b.height = static_cast<int32_t>(rows.size());
    b.width = static_cast<int32_t>(rows[0].size());
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x)
            b.cell[x][y] = rows[y][x] == 'X' ? 1 : rows[y][x] == 'O' ? 2 : 0;
    return b;
}

bool has_five_cell(const ProverBoard& b, int32_t side) {
    for (int32_t x = 0; x < b.width; ++x)
        for (int32_t y = 0; y < b.height; ++y)
            if (b.cell[x][y] == 0 && prover_makes_five(b, x, y, side)) return true;
    return false;
}

// Plays the proof out: at each attacker move the prover is asked again and its first move
// played; at each defender move every empty point is tried. True when every branch ends in the
// attacker's five within `moves` attacker moves.
bool wins_against_every_defence(ProverBoard& b, int32_t attacker, bool attacker_to_move,
                                int32_t moves, const ProverBudget& budget) {
    const int32_t defender = 3 - attacker;
    if (attacker_to_move) {
        if (moves < 1) return false;
        const ProofResult r = prove(b, attacker, true, budget);
        if (r.proof != Proof::WIN || r.moves > moves || r.line.empty()) return false;
        const ProverPoint m = r.line[0];
        if (b.cell[m.x][m.y] != 0) return false;
        if (prover_makes_five(b, m.x, m.y, attacker)) return true;
        b.cell[m.x][m.y] = static_cast<int8_t>(attacker);
        const bool ok = wins_against_every_defence(b, attacker, false, moves - 1, budget);
        b.cell[m.x][m.y] = 0;
        return ok;
    }
    bool any_empty = false;
    for (int32_t x = 0; x < b.width; ++x)
        for (int32_t y = 0; y < b.height; ++y) {
            if (b.cell[x][y] != 0) continue;
            any_empty = true;
            if (prover_makes_five(b, x, y, defender)) return false;
            b.cell[x][y] = static_cast<int8_t>(defender);
            const bool ok = wins_against_every_defence(b, attacker, true, moves, budget);
            b.cell[x][y] = 0;
            if (!ok) return false;
        }
    return any_empty;
}

TEST(Prover, HandMadePositions) {
    const std::vector<std::string> open_three = {
        "..........", "..........", "..........", "..........", "..XXX.....",
        "..........", "...O......", "....O.....", "..........", "..........",
    };
    // Two open threes through one point: the defender cannot stop both.
    const std::vector<std::string> double_three = {
        "..........", "..........", "....X.....", "....X.....", "..XX......",
        "..........", "..........", ".......O..", "O.........", "........O.",
    };
    // Two open threes, but the defender's one move makes two fours of its own.
    const std::vector<std::string> counter_four = {
        "............", "............", "............", "..XXX.......",
        "............", "............", "....X.....X.", "....O.....X.",
        "....O.....X.", "....O.......", "XOOO........", "............",
    };
    std::vector<std::string> no_counter_four = counter_four;
    no_counter_four[7][4] = no_counter_four[8][4] = no_counter_four[9][4] = '.';
    // One move makes two fours.
    const std::vector<std::string> double_four = {
        "OXXX......", "..........", "....X.....", "....X.....", "....X.....",
        "....O.....", "..........", ".......O..", "..........", "......O...",
    };
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool attacker_to_move, threes;
        Proof expected;
        int32_t moves;
    };
    const Case cases[] = {
        {"open three, attacker to move", open_three, true, true, Proof::WIN, 2},
        {"open three, defender to move", open_three, false, true, Proof::NO_WIN, 0},
        {"open three, fours only", open_three, true, false, Proof::WIN, 2},
        {"double three to make, attacker to move", double_three, true, true, Proof::WIN, 3},
        {"double three to make, defender to move", double_three, false, true, Proof::NO_WIN, 0},
        {"double three to make, fours only", double_three, true, false, Proof::NO_WIN, 0},
        {"two threes against a double four", counter_four, false, true, Proof::NO_WIN, 0},
        {"two threes against a counter-four", no_counter_four, false, true, Proof::WIN, 3},
        {"double four, fours only", double_four, true, false, Proof::WIN, 2},
    };
    for (const Case& c : cases) {
        ProverBudget budget;
        budget.threes = c.threes;
        const ProverBoard b = board_of(c.rows);
        const ProofResult r = prove(b, 1, c.attacker_to_move, budget);
        EXPECT_EQ(r.proof, c.expected) << c.name;
        if (c.expected == Proof::WIN) {
            EXPECT_EQ(r.moves, c.moves) << c.name;
            ASSERT_FALSE(r.line.empty()) << c.name;
            ProverBoard played = b;
            ProverBudget replay = budget;
            EXPECT_TRUE(wins_against_every_defence(played, 1, c.attacker_to_move, r.moves, replay))
                << c.name;
        }
    }
}

TEST(Prover, AFullBoardIsNoWin) {
    ProverBoard b = board_of({"XOXOX", "XOXOX", "OXOXO", "OXOXO", "XOXO."});
    EXPECT_EQ(prove(b, 1, true, {}).proof, Proof::NO_WIN);
    b.cell[4][4] = 2;
    EXPECT_EQ(prove(b, 1, true, {}).proof, Proof::NO_WIN);
}

// Random 8 x 8 positions: every win the prover finds in two or three moves holds against every
// defence, from the position found and, one attacker move later, with the defender to move.
// The sample holds wins that need threes.
TEST(Prover, ProofsHoldAgainstEveryDefenceOnSmallBoards) {
#ifdef OMBRIX_CROSS_CHECKS
    // Sanitizers make the replays several times slower: a smaller sample there.
    const int32_t wanted = 6, least = 1;
#else
    const int32_t wanted = 16, least = 3;
#endif
    std::mt19937 random(20261215);
    int32_t verified = 0, with_threes = 0, defender_first = 0;
    for (int32_t trial = 0; trial < 4000 && verified < wanted; ++trial) {
        ProverBoard b;
        b.width = b.height = 8;
        const int32_t stones = 6 + static_cast<int32_t>(random() % 10);
        for (int32_t i = 0; i < stones; ++i) {
            const int32_t x = static_cast<int32_t>(random() % 8);
            const int32_t y = static_cast<int32_t>(random() % 8);
            if (b.cell[x][y] == 0) b.cell[x][y] = static_cast<int8_t>(1 + i % 2);
        }
        bool five = false;
        for (int32_t x = 0; x < 8; ++x)
            for (int32_t y = 0; y < 8; ++y)
                if (b.cell[x][y] != 0 && prover_makes_five(b, x, y, b.cell[x][y])) five = true;
        if (five || has_five_cell(b, 1) || has_five_cell(b, 2)) continue;
        const ProofResult r = prove(b, 1, true, {});
        if (r.proof != Proof::WIN || r.moves < 2 || r.moves > 3) continue;
        ProverBoard played = b;
        ASSERT_TRUE(wins_against_every_defence(played, 1, true, r.moves, {})) << "trial " << trial;
        ++verified;
        ProverBudget fours_only;
        fours_only.threes = false;
        if (prove(b, 1, true, fours_only).proof != Proof::WIN) ++with_threes;
        // The defender to move after the attacker's first move: a proof of its own.
        b.cell[r.line[0].x][r.line[0].y] = 1;
        const ProofResult after = prove(b, 1, false, {});
        ASSERT_EQ(after.proof, Proof::WIN) << "trial " << trial;
        EXPECT_LE(after.moves, r.moves - 1) << "trial " << trial;
        played = b;
        if (after.moves >= 2) {
            ASSERT_TRUE(wins_against_every_defence(played, 1, false, after.moves, {}))
                << "trial " << trial;
            ++defender_first;
        }
    }
    EXPECT_EQ(verified, wanted);
    EXPECT_GE(with_threes, least);
    EXPECT_GE(defender_first, least);
}

} // namespace
