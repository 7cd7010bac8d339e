// The threat-space prover: hand-made positions with known answers, and proofs on random small
// boards replayed against every defence (every empty point at every defender move).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/prover.h"
#include "analysis/prover_numbers.h"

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
using Prover = ProofResult (*)(const ProverBoard&, int32_t, bool, const ProverBudget&);

bool wins_against_every_defence(ProverBoard& b, int32_t attacker, bool attacker_to_move,
                                int32_t moves, const ProverBudget& budget, Prover prover = prove) {
    const int32_t defender = 3 - attacker;
    if (attacker_to_move) {
        if (moves < 1) return false;
        const ProofResult r = prover(b, attacker, true, budget);
        if (r.proof != Proof::WIN || r.moves > moves || r.line.empty()) return false;
        const ProverPoint m = r.line[0];
        if (b.cell[m.x][m.y] != 0) return false;
        if (prover_makes_five(b, m.x, m.y, attacker)) return true;
        b.cell[m.x][m.y] = static_cast<int8_t>(attacker);
        const bool ok = wins_against_every_defence(b, attacker, false, moves - 1, budget, prover);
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
            const bool ok = wins_against_every_defence(b, attacker, true, moves, budget, prover);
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

// A random 8 x 8 position with 6 to 15 stones, or false when a five is on it or one move away.
bool random_position(std::mt19937& random, ProverBoard& b) {
    b = ProverBoard{};
    b.width = b.height = 8;
    const int32_t stones = 6 + static_cast<int32_t>(random() % 10);
    for (int32_t i = 0; i < stones; ++i) {
        const int32_t x = static_cast<int32_t>(random() % 8);
        const int32_t y = static_cast<int32_t>(random() % 8);
        if (b.cell[x][y] == 0) b.cell[x][y] = static_cast<int8_t>(1 + i % 2);
    }
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t y = 0; y < 8; ++y)
            if (b.cell[x][y] != 0 && prover_makes_five(b, x, y, b.cell[x][y])) return false;
    return !has_five_cell(b, 1) && !has_five_cell(b, 2);
}

// Random 8 x 8 positions: every win the prover finds in two or three moves holds against every
// defence, from the position found and, one attacker move later, with the defender to move.
// The sample holds wins that need threes.
TEST(Prover, ProofsHoldAgainstEveryDefenceOnSmallBoards) {
#ifdef OMBRIX_CROSS_CHECKS
    // Sanitizers make the replays several times slower: a smaller sample there.
    const int32_t wanted = 10, least = 1;
#else
    const int32_t wanted = 16, least = 3;
#endif
    std::mt19937 random(20261215);
    int32_t verified = 0, with_threes = 0, defender_first = 0;
    for (int32_t trial = 0; trial < 4000 && verified < wanted; ++trial) {
        ProverBoard b;
        if (!random_position(random, b)) continue;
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

// The proof-number search alone (the full prover settles small positions before it starts):
// on random 8 x 8 positions, either side to move, its settled answers are the deepening
// search's, its wins are no shorter than the deepening search's (which are the shortest), its
// refutations leave the attacker without a win, and its wins of two to four moves hold
// against every defence, the attacker's replies from the proof-number search asked afresh.
TEST(Prover, TheProofNumberSearchAgreesAndItsProofsHoldOnSmallBoards) {
#ifdef OMBRIX_CROSS_CHECKS
    const int32_t wanted = 6, positions = 60;
#else
    const int32_t wanted = 12, positions = 400;
#endif
    std::mt19937 random(20270105);
    // The review's budget, and a small table to fill for each of the replay's many questions.
    ProverBudget budget;
    budget.max_nodes = 20000;
    int32_t compared = 0, verified = 0, no_win = 0;
    for (int32_t trial = 0; trial < 8000 && (compared < positions || verified < wanted); ++trial) {
        ProverBoard b;
        if (!random_position(random, b)) continue;
        const bool attacker_to_move = trial % 3 != 0;
        const ProofResult deep = prove(b, 1, attacker_to_move, {});
        const ProofResult numbers = prove_by_numbers(b, 1, attacker_to_move, budget);
        if (deep.proof == Proof::UNKNOWN || numbers.proof == Proof::UNKNOWN) continue;
        ++compared;
        ASSERT_EQ(numbers.proof, deep.proof) << "trial " << trial;
        if (numbers.proof == Proof::NO_WIN) {
            ++no_win;
            // The refutation is a defence after which the attack fails.
            if (!attacker_to_move && numbers.has_refutation) {
                ProverBoard after = b;
                after.cell[numbers.refutation.x][numbers.refutation.y] = 2;
                if (!prover_makes_five(b, numbers.refutation.x, numbers.refutation.y, 2)) {
                    EXPECT_NE(prove(after, 1, true, {}).proof, Proof::WIN) << "trial " << trial;
                }
            }
            continue;
        }
        ASSERT_GE(numbers.moves, deep.moves) << "trial " << trial;
        ASSERT_FALSE(numbers.line.empty()) << "trial " << trial;
        if (verified >= wanted || numbers.moves < 2 || numbers.moves > 4) continue;
        ProverBoard played = b;
        ASSERT_TRUE(wins_against_every_defence(played, 1, attacker_to_move, numbers.moves, budget,
                                               prove_by_numbers))
            << "trial " << trial;
        ++verified;
    }
    EXPECT_GE(compared, positions);
    EXPECT_EQ(verified, wanted);
    EXPECT_GE(no_win, positions / 4);
}

} // namespace
