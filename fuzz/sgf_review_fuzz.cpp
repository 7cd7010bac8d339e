// Fuzz target: arbitrary bytes as an SGF file, through the reader, the game check and the
// review at a tiny depth. Whatever the bytes, nothing crashes or reads outside the board; a
// readable tree reads back the same from what the writer makes of it; a game that reads is
// reviewed with a result for every move; and the brain's board is left as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/review.h"
#include "analysis/sgf.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "search/engine_tables.h"

namespace {

// Games longer than this are checked but not reviewed: the fuzzer's time goes to the reader.
constexpr size_t MOST_REVIEWED_MOVES = 40;

// A failed check is a finding, in every build (the fuzz preset compiles out assert).
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    init_engine_tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Each input from a fresh process's state, so that a finding replays on its own.
    reset_engine_caches();
    clear_board();
    game.board_width = game.board_height = 15;
    set_cell(7, 7, CELL_OWN);
    const Board before = game.board;
    for (SgfRecord& record : read_sgf(text)) {
        if (!record.error.empty()) continue;
        const std::string written = write_sgf(record.tree);
        const std::vector<SgfRecord> again = read_sgf(written);
        check(again.size() == 1 && again[0].error.empty() && write_sgf(again[0].tree) == written,
              "a written tree reads back the same");
        Game g;
        std::vector<SgfNode*> move_nodes;
        if (!sgf_game(record.tree, g, move_nodes).empty()) continue;
        check(move_nodes.size() == g.moves.size(), "a node for every move");
        if (g.moves.size() > MOST_REVIEWED_MOVES) continue;
        // A small search and small proofs: the fuzzer is after the review's bookkeeping.
        const GameReview review = review_game(g, ReviewBudget{2, 0, 500}, nullptr);
        const std::vector<MoveReview>& reviews = review.moves;
        check(reviews.size() == g.moves.size(), "a review for every move");
        for (const MoveReview& r : reviews)
            check(!r.has_best ||
                      (r.best.x >= 0 && r.best.x < g.width && r.best.y >= 0 && r.best.y < g.height),
                  "the best move on the board");
        check(game.board == before && game.board_width == 15 && game.board_height == 15,
              "the brain's board as it was");
    }
    return 0;
}
