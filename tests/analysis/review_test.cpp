// Game review: the marks by forced results and by the drop of the winning chance, and a hand game
// with a losing move and a missed win, both marked with the move that was best.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/review.h"
#include "analysis/review_text.h"
#include "analysis/sgf.h"
#include "analysis/verdict.h"
#include "eval/score.h"
#include "protocol/game_state.h"

namespace {

TEST(Review, OrdinaryMovesMarkedByTheChanceLost) {
    struct Case {
        int32_t before;
        bool before_proven;
        int32_t after;
        bool after_proven;
        Mark mark;
    };
    // clang-format off
    const Case cases[] = {
        {0,       false, 0,       false, Mark::NONE},
        {300,     false, 250,     false, Mark::NONE},
        {0,       false, -200,    false, Mark::INACCURACY}, // 50% -> 36%
        {0,       false, -600,    false, Mark::MISTAKE},    // 50% -> 16%
        // The engine's unproven forced result counts as a large score, not as certain.
        {999990,  false, 1500,    false, Mark::NONE},
        {0,       false, -999990, false, Mark::MISTAKE},
        {0,       false, -999990, true,  Mark::MISTAKE},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(chance_mark(c.before, c.before_proven, c.after, c.after_proven), c.mark)
            << c.before << " -> " << c.after;
}

// The scores in words and in the SGF codes: a five made, proven and estimated forced results.
TEST(Review, ScoresInWordsAndCodes) {
    struct Case {
        int32_t score;
        bool proven;
        const char* words;
        const char* code;
    };
    const Case cases[] = {
        {SCORE_FIVE, true, "won", "W0"},
        {999995, true, "win in 3", "W3"},
        {999995, false, "win (estimate)", "W?"},
        {-999997, true, "loss in 2", "L2"},
        {123, false, "+123", "+123"},
        {-45, false, "-45", "-45"},
        {0, false, "0", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(score_text(c.score, c.proven), c.words) << c.score;
        EXPECT_EQ(score_code(c.score, c.proven), c.code) << c.score;
    }
}

TEST(Review, WinningChanceIsAnIncreasingCurveWithForcedResultsAtItsEnds) {
    EXPECT_DOUBLE_EQ(winning_chance(0), 0.5);
    EXPECT_DOUBLE_EQ(winning_chance(SCORE_DECISIVE + 1), 1.0);
    EXPECT_DOUBLE_EQ(winning_chance(-SCORE_DECISIVE - 1), 0.0);
    EXPECT_DOUBLE_EQ(winning_chance(SCORE_DECISIVE + 1, false),
                     winning_chance(ESTIMATE_CHANCE_SCORE));
    EXPECT_LT(winning_chance(SCORE_DECISIVE + 1, false), 1.0);
    EXPECT_NEAR(winning_chance(300) + winning_chance(-300), 1.0, 1e-12);
    double last = 0;
    for (int32_t s = -3000; s <= 3000; s += 100) {
        EXPECT_GT(winning_chance(s), last) << s;
        last = winning_chance(s);
    }
}

// 15 x 15. Black makes an open three on row 8 (h8 i8 j8); White plays in a corner instead of
// blocking it (a losing move: g8 or k8 now makes an open four), and Black does not take the win
// (a missed win); then White blocks.
const char* const HAND_GAME = "(;GM[4]FF[4]SZ[15]PB[black]PW[white]C[a hand game]"
                              ";B[hh];W[aa];B[ih];W[ao];B[jh];W[oo]C[not the block];B[dm];W[kh])";

Game game_of(const char* text) {
    std::vector<SgfRecord> records = read_sgf(text);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].error, "");
    Game game;
    std::vector<SgfNode*> nodes;
    EXPECT_EQ(sgf_game(records[0].tree, game, nodes), "");
    return game;
}

TEST(Review, HandGameLosingMoveAndMissedWinMarkedWithTheBestMove) {
    const Game game = game_of(HAND_GAME);
    ASSERT_EQ(game.moves.size(), 8u);
#ifdef OMBRIX_CROSS_CHECKS
    // The cross-checked engine is about a thousand times slower; the marks stand on proofs,
    // found at any depth.
    const int32_t depth = 4;
#else
    const int32_t depth = 8;
#endif
    const GameReview review = review_game(game, ReviewBudget{depth, 0}, nullptr);
    const std::vector<MoveReview>& reviews = review.moves;
    ASSERT_EQ(reviews.size(), 8u);
    EXPECT_EQ(review.depth, depth);
    // Moves 6 and 7 as told; no other move turned a result by force.
    for (size_t i = 0; i < reviews.size(); ++i) {
        const bool forced = reviews[i].mark == Mark::LOSING || reviews[i].mark == Mark::MISSED_WIN;
        EXPECT_EQ(forced, i == 5 || i == 6) << "move " << i + 1;
        EXPECT_TRUE(reviews[i].judged);
        // The engine's own best move is never marked.
        const bool best_played =
            reviews[i].best.x == game.moves[i].x && reviews[i].best.y == game.moves[i].y;
        EXPECT_FALSE(reviews[i].mark != Mark::NONE && best_played) << "move " << i + 1;
    }
    EXPECT_EQ(reviews[5].mark, Mark::LOSING);
    EXPECT_EQ(reviews[6].mark, Mark::MISSED_WIN);
    // Both ends of the open three win; the losing move's best was to block one of them.
    for (size_t i : {5, 6}) {
        const MoveReview& r = reviews[i];
        ASSERT_TRUE(r.has_best);
        const std::string best = point_name(r.best.x, r.best.y, 15);
        EXPECT_TRUE(best == "g8" || best == "k8") << "move " << i + 1 << ": best " << best;
        EXPECT_GE(r.best.line_length, 1);
    }
    // Proven: the win before the missed win, the loss after the losing move.
    EXPECT_TRUE(reviews[6].before_proven);
    EXPECT_EQ(reviews[6].before, SCORE_THREE_WIN);
    EXPECT_TRUE(reviews[5].after_proven);
    EXPECT_LT(reviews[5].after, -SCORE_DECISIVE);
}

// Self-play games (three assigned stones) that White lost. Where White's loss begins, the
// move it played leads to a proven loss, and at the default depth it was the judging search's
// own choice too: the mark stands, naming a move that the prover does not show lost. Black's
// win, once proven, is never marked as missed.
TEST(Review, AMoveProvenToLoseIsMarkedWithAMoveThatHolds) {
    struct Case {
        const char* sgf;
        size_t marked;     // the losing move's index
        int32_t lost_from; // the first position where White is proven lost
        int32_t swept;     // a later one, White to move, where every point is proven lost
    };
    const Case cases[] = {
        {"(;GM[4]SZ[15];B[fi]C[opening move];W[hg]C[opening move];B[fj]C[opening move];W[ih]"
         ";B[ei];W[gf];B[fe];W[gi];B[gj];W[ji];B[kj];W[ii];B[fh];W[ki];B[hi];W[fk];B[dj];W[li]"
         ";B[mi];W[ck];B[ej];W[cj];B[hj])",
         7, 8, 11},
        {"(;GM[4]SZ[15];B[gj]C[opening move];W[gf]C[opening move];B[jh]C[opening move];W[fg]"
         ";B[hj];W[he];B[eh];W[fi];B[gh];W[jc];B[id];W[gi];B[fh];W[hh];B[fj];W[ej];B[dh];W[ch]"
         ";B[gk];W[hl];B[ii];W[fl];B[kg])",
         7, 8, 11},
        // Black's quiet move 9 kept a win the prover proves only after every White reply.
        {"(;GM[4]SZ[15];B[gi]C[opening move];W[jj]C[opening move];B[ff]C[opening move];W[ij]"
         ";B[fi];W[ii];B[ei];W[hi];B[eg];W[ji];B[ci];W[di];B[dh];W[bj];B[ge])",
         5, 6, -1},
    };
#ifdef OMBRIX_CROSS_CHECKS
    const int32_t depth = 4; // the marks stand on proofs, found at any depth
#else
    const int32_t depth = DEFAULT_REVIEW_DEPTH;
#endif
    for (const Case& c : cases) {
        const Game game = game_of(c.sgf);
        GameReviewRun run;
        review_begin(run, game, ReviewBudget{depth, 0});
        while (review_step(run)) {
        }
#ifndef OMBRIX_CROSS_CHECKS
        const Judgement& j = run.positions[c.marked].judgement;
        EXPECT_TRUE(j.best_x == game.moves[c.marked].x && j.best_y == game.moves[c.marked].y)
            << "move " << c.marked + 1 << " was the judging search's choice";
#endif
        const GameReview review = review_finish(run);
        // Black kept its win to the end: once proven, it is never marked as missed. (At depth 4
        // the search after White's reply can miss the quiet win beyond the prover's reach, as
        // a review at that depth would: the default depth is what the check is for.)
        for (size_t i = 0; i < review.moves.size(); ++i) {
            EXPECT_EQ(review.moves[i].mark == Mark::LOSING, i == c.marked) << "move " << i + 1;
#ifndef OMBRIX_CROSS_CHECKS
            EXPECT_NE(review.moves[i].mark, Mark::MISSED_WIN) << "move " << i + 1;
#endif
        }
        const MoveReview& r = review.moves[c.marked];
        ASSERT_TRUE(r.has_best);
        const GameStone& played = game.moves[c.marked];
        EXPECT_FALSE(r.best.x == played.x && r.best.y == played.y);
        EXPECT_TRUE(r.after_proven);
        EXPECT_LT(r.after, -SCORE_DECISIVE);
        // White's view of the position before move `ply`.
        auto white_before = [&](size_t ply) {
            Position p;
            p.width = p.height = 15;
            for (size_t i = 0; i < ply; ++i)
                p.stones.push_back({game.moves[i].x, game.moves[i].y,
                                    game.moves[i].colour == 2 ? CELL_OWN : CELL_OPPONENT});
            return p;
        };
        // The move named holds as far as the prover sees.
        EXPECT_NE(prove_move(white_before(c.marked), r.best.x, r.best.y, DEEP_PROOF_NODES).kind,
                  Verdict::LOSS);
        EXPECT_FALSE(review.lost_in_opening[2]);
        EXPECT_FALSE(review.loss_unmarked[2]);
        ASSERT_EQ(review.lost_from[2], c.lost_from);
        // Where the walk back found White lost whatever it plays, the review reads the loss, and
        // each of White's moves there is proven lost.
        if (c.swept < 0) continue;
        EXPECT_TRUE(review.moves[size_t(c.swept)].before_proven);
        EXPECT_LT(review.moves[size_t(c.swept)].before, -SCORE_DECISIVE);
        const Position lost = white_before(size_t(c.swept));
        Board taken{};
        for (const PositionStone& t : lost.stones) taken[t.x][t.y] = 1;
        for (int32_t x = 0; x < 15; ++x)
            for (int32_t y = 0; y < 15; ++y)
                if (!taken[x][y]) {
                    EXPECT_EQ(prove_move(lost, x, y, DEEP_PROOF_NODES).kind, Verdict::LOSS)
                        << x << "," << y;
                }
    }
}

TEST(Review, AssignedMovesAreKeptAndNotJudged) {
    // The hand game with its first four moves assigned by a match runner.
    const Game game =
        game_of("(;GM[4]SZ[15];B[hh]C[opening move];W[aa]C[opening move]"
                ";B[ih]C[opening move];W[ao]C[opening move];B[jh];W[oo];B[dm];W[kh])");
    EXPECT_EQ(game.assigned, 4);
    const GameReview review = review_game(game, ReviewBudget{4, 0}, nullptr);
    for (size_t i = 0; i < review.moves.size(); ++i)
        EXPECT_EQ(review.moves[i].judged, i >= 4) << "move " << i + 1;
    EXPECT_EQ(review.moves[5].mark, Mark::LOSING);
}

// 5 x 5 filled without a five: the last move fills the board, a draw, and nothing is missed.
TEST(Review, AFullBoardIsADraw) {
    const char* rows[] = {"BBWWB", "WWBBW", "BBWWB", "WWBBW", "BBWWB"};
    std::vector<std::string> black, white;
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            (rows[y][x] == 'B' ? black : white)
                .push_back(std::string{char('a' + x), char('a' + y)});
    std::string text = "(;GM[4]SZ[5]";
    for (size_t i = 0; i < black.size(); ++i) {
        text += ";B[" + black[i] + "]";
        if (i < white.size()) text += ";W[" + white[i] + "]";
    }
    text += ")";
    const Game game = game_of(text.c_str());
    ASSERT_EQ(game.moves.size(), 25u);
    const GameReview review = review_game(game, ReviewBudget{4, 0}, nullptr);
    const MoveReview& last = review.moves.back();
    EXPECT_EQ(last.after, 0);
    EXPECT_NE(last.mark, Mark::MISSED_WIN);
}

TEST(Sgf, ReadsCollectionsAndSaysWhyAGameCannotBeReviewed) {
    struct Case {
        const char* text;
        const char* error; // the start of the reader's or the game's error, "" for none
    };
    // clang-format off
    const Case cases[] = {
        {"(;GM[4]SZ[15];B[hh];W[ii])",                   ""},
        {" (;FF[4]SZ[15:10]AB[aa][bb]AW[cc];W[dd]) ",    ""},
        {"(;SZ[20];B[tt])",                              "a pass"},
        {"(;AB[aa:ce];W[ff])",                           ""},
        {"(;SZ[15];B[hh](;W[ii])(;W[jj]))",              ""},
        {"(;GM[1]SZ[19];B[pd])",                         "GM[1] is not gomoku"},
        {"(;SZ[25];B[aa])",                              "board size 25x25"},
        {"(;SZ[4];B[aa])",                               "board size 4x4"},
        {"(;SZ[x];B[aa])",                               "bad SZ[x]"},
        {"(;SZ[15];B[hh];W[hh])",                        "move 2 on a taken point"},
        {"(;SZ[15];B[pp])",                              "move 1 off the board"},
        {"(;SZ[15];B[hh]W[ii])",                         "two moves in one node"},
        {"(;SZ[15];B[H8])",                              "bad point B[H8]"},
        {"(;SZ[15];B[aa];W[ao];B[ba];W[bo];B[ca];W[co];B[da];W[do];B[ea];W[eo])",
                                                         "move 10 after five in a row"},
        {"(;SZ[15];B[hh];W[ii];B[hi]C[unclosed)",        "unclosed value"},
        {"(;SZ[15];B[hh]",                               "unclosed game tree"},
        {"(SZ[15])",                                     "a game tree without a node"},
        {"(;SZ[15];B[hh];W)",                            "property W without a value"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<SgfRecord> records = read_sgf(c.text);
        ASSERT_EQ(records.size(), 1u) << c.text;
        std::string error = records[0].error;
        if (error.empty()) {
            Game game;
            std::vector<SgfNode*> nodes;
            error = sgf_game(records[0].tree, game, nodes);
        }
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
}

TEST(Sgf, WritesBackEveryPropertyAndGoesOnAfterABrokenGame) {
    const std::string text = "(;GM[4]SZ[15]C[a \\] b]PB[x];B[hh]C[first](;W[ii])(;W[jj]))\n"
                             "(;SZ[15];B[hh];W)\n"
                             "(;SZ[10:12]AB[aa];W[bb])\n";
    std::vector<SgfRecord> records = read_sgf(text);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(write_sgf(records[0].tree),
              "(;GM[4]SZ[15]C[a \\] b]PB[x];B[hh]C[first](;W[ii])(;W[jj]))");
    EXPECT_NE(records[1].error, "");
    EXPECT_EQ(records[2].error, "");
    Game game;
    std::vector<SgfNode*> nodes;
    ASSERT_EQ(sgf_game(records[2].tree, game, nodes), "");
    EXPECT_EQ(game.width, 10);
    EXPECT_EQ(game.height, 12);
    // A comment added to a node that has one becomes its first paragraph, escaped.
    sgf_add_comment(*nodes[0], "best a]b");
    sgf_add_comment(records[0].tree.nodes[1], "second");
    EXPECT_EQ(write_sgf(records[2].tree), "(;SZ[10:12]AB[aa];W[bb]C[best a\\]b])");
    EXPECT_EQ(sgf_text(sgf_property(records[0].tree.nodes[1], "C")->values[0]), "second\n\nfirst");
}

} // namespace
