// Fuzz target: the fast threat finder, rankings and evaluation against their straightforward
// forms, on board sizes and sequences of cell writes and calls decoded from the input.
//
// The caches of both forms live on from input to input, as they do from game to game, so the
// incremental paths see every kind of history the fuzzer can build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "eval/board_view.h"
#include "eval/evaluation.h"
#include "eval/evaluation_reference.h"
#include "eval/ranking.h"
#include "eval/ranking_reference.h"
#include "protocol/board_journal.h"
#include "protocol/game_state.h"
#include "search/engine_tables.h"
#include "threats/threat_finder.h"
#include "threats/threat_finder_reference.h"

namespace {

// Sizes that reach the search: 1 to 20, and what a rejected START leaves (small, zero height,
// negative, the 32-bit minimum). A width of 0 never does: it means "no board yet".
int32_t decode_size(uint8_t byte, bool is_width) {
    constexpr int32_t ODD_SIZES[] = {-1, -5, std::numeric_limits<int32_t>::min(), 0};
    int32_t code = byte % 24;
    if (code < 20) return code + 1;
    int32_t size = ODD_SIZES[code - 20];
    return size == 0 && is_width ? BOARD_CAPACITY : size;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

[[noreturn]] void fail(const char* what, int32_t a, int32_t b) {
    std::fprintf(stderr, "search_primitives_fuzz: %s: fast %d, reference %d (board %d x %d)\n",
                 what, a, b, game.board_width, game.board_height);
    for (int32_t y = 0; y < BOARD_CAPACITY; ++y) {
        for (int32_t x = 0; x < BOARD_CAPACITY; ++x)
            std::fputc(".XO#"[game.board[x][y] & 3], stderr);
        std::fputc('\n', stderr);
    }
    std::abort();
}

void same(int32_t fast, int32_t reference, const char* what) {
    if (fast != reference) fail(what, fast, reference);
}

void compare_threats(int32_t side, int32_t kind, int32_t lookahead) {
    static ThreatList fast, reference;
    find_threats(fast, side, kind, lookahead);
    find_threats_reference(reference, side, kind, lookahead);
    same(static_cast<int32_t>(fast.size()), static_cast<int32_t>(reference.size()), "threat count");
    for (size_t k = 0; k < fast.size(); ++k) {
        const ThreatRecord& a = fast[k];
        const ThreatRecord& b = reference[k];
        same(a.threat_id, b.threat_id, "threat id (order)");
        same(a.make_x, b.make_x, "make x");
        same(a.make_y, b.make_y, "make y");
        same(a.gain_x, b.gain_x, "gain x");
        same(a.gain_y, b.gain_y, "gain y");
        same(a.kind, b.kind, "kind");
        same(a.defence_count, b.defence_count, "defence count");
        for (int32_t j = 0; j < a.defence_count; ++j) {
            same(a.defence_x[j], b.defence_x[j], "defence x");
            same(a.defence_y[j], b.defence_y[j], "defence y");
        }
    }
}

void same_cells(int32_t count, const int32_t* x, const int32_t* y, int32_t reference_count,
                const int32_t* rx, const int32_t* ry, const char* what) {
    same(count, reference_count, what);
    for (int32_t i = 0; i < count; ++i) {
        same(x[i], rx[i], what);
        same(y[i], ry[i], what);
    }
}

// The board ranking, then the complementary one leaving out its cells and, as the search
// never does but the contract allows, a few more from the input.
void compare_board_rankings(int32_t side, int32_t margin, Reader& in) {
    int32_t x[BOARD_RANK_SIZE + 4], y[BOARD_RANK_SIZE + 4];
    int32_t rx[BOARD_RANK_SIZE], ry[BOARD_RANK_SIZE];
    int32_t count = rank_board_cells(x, y, side, margin);
    same_cells(count, x, y, rank_board_cells_reference(rx, ry, side, margin), rx, ry,
               "board ranking");
    for (int32_t extra = in.next() % 5; extra > 0; --extra) {
        x[count] = in.next() % BOARD_CAPACITY;
        y[count] = in.next() % BOARD_CAPACITY;
        ++count;
    }
    int32_t cx[COMPLEMENT_RANK_SIZE], cy[COMPLEMENT_RANK_SIZE];
    int32_t crx[COMPLEMENT_RANK_SIZE], cry[COMPLEMENT_RANK_SIZE];
    same_cells(rank_complementary_cells(cx, cy, side, x, y, count, margin), cx, cy,
               rank_complementary_cells_reference(crx, cry, side, x, y, count, margin), crx, cry,
               "complementary ranking");
}

// A list of on-board cells, repeats and occupied ones included, up to the 200 of the search.
void compare_list_ranking(int32_t side, Reader& in) {
    if (game.board_width <= 0 || game.board_height <= 0) return;
    static int32_t list_x[200], list_y[200];
    int32_t n = in.next() % 201;
    for (int32_t i = 0; i < n; ++i) {
        list_x[i] = in.next() % game.board_width;
        list_y[i] = in.next() % game.board_height;
    }
    int32_t x[LIST_RANK_SIZE], y[LIST_RANK_SIZE], rx[LIST_RANK_SIZE], ry[LIST_RANK_SIZE];
    same_cells(rank_listed_cells(x, y, side, list_x, list_y, n), x, y,
               rank_listed_cells_reference(rx, ry, side, list_x, list_y, n), rx, ry,
               "list ranking");
}

void compare_evaluation(int32_t side) {
    same(evaluate_position(side), evaluate_position_reference(side), "evaluation");
    if (board_view.window_total != reference_total) fail("evaluation total", 0, 0);
}

void compare_all() {
    for (int32_t slot = 0; slot < THREAT_SLOTS; ++slot) {
        const ThreatSlotArgs args = threat_slot_args(slot);
        compare_threats(args.side, args.kind, args.lookahead);
    }
    Reader none{nullptr, 0};
    compare_board_rankings(CELL_OWN, 4, none);
    compare_board_rankings(CELL_OPPONENT, 2, none);
    compare_evaluation(CELL_OWN);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    init_engine_tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    // Each input from a fresh process's state, so that a finding replays on its own.
    reset_engine_caches();
    reset_threat_finder_reference();
    clear_board();
    game.board_width = decode_size(in.next(), true);
    game.board_height = decode_size(in.next(), false);
    while (in.more()) {
        const uint8_t op = in.next();
        const int32_t side = (op >> 4 & 1) + 1;
        switch (op % 8) {
        case 0:
        case 1:
        case 2: {
            // Cell writes, mostly on the board; the rest anywhere in 20 x 20, as a smaller
            // size rejected after a game leaves its stones.
            int32_t x = in.next() % BOARD_CAPACITY, y = in.next() % BOARD_CAPACITY;
            if (op & 0x80 && game.board_width > 0 && game.board_height > 0)
                x %= game.board_width, y %= game.board_height;
            set_cell(x, y, op >> 5 & 3);
            break;
        }
        case 3:
            compare_threats(side, op >> 5 & 1, op >> 6 & 1);
            break;
        case 4:
            compare_board_rankings(side, 1 + (op >> 5 & 3), in);
            break;
        case 5:
            compare_list_ranking(side, in);
            break;
        case 6:
            compare_evaluation(side);
            break;
        case 7:
            // A new size, with the board cleared (a new game) or kept (a rejected size).
            if (op & 0x80) clear_board();
            game.board_width = decode_size(in.next(), true);
            game.board_height = decode_size(in.next(), false);
            break;
        }
    }
    compare_all();
    return 0;
}
