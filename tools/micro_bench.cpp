// Micro-benchmarks of the search's primitives, fast and straightforward forms side by side:
// each iteration puts a stone on a middle-game board, calls the primitive, and takes the
// stone off again, as the search does at every node.
#include <benchmark/benchmark.h>

#include "eval/evaluation.h"
#include "eval/evaluation_reference.h"
#include "eval/ranking.h"
#include "eval/ranking_reference.h"
#include "protocol/board_journal.h"
#include "search/engine_tables.h"
#include "threats/threat_finder.h"
#include "threats/threat_finder_reference.h"

namespace {

// A 15 x 15 middle game (x, y, value).
constexpr int32_t POSITION[][3] = {
    {7, 7, 1}, {8, 8, 2},   {8, 6, 1}, {6, 8, 2}, {9, 7, 1}, {7, 9, 2}, {6, 6, 1}, {9, 9, 2},
    {5, 5, 1}, {10, 10, 2}, {4, 4, 2}, {7, 5, 1}, {8, 4, 2}, {6, 7, 1}, {5, 8, 2}, {9, 5, 1},
};
// Empty cells near the stones, tried in turn.
constexpr int32_t TRIES[][2] = {{7, 6}, {8, 7}, {6, 5}, {9, 8}, {5, 6}, {10, 6}, {7, 8}, {8, 9}};

// Google Benchmark may enter one benchmark function several times while it settles the iteration
// count, so the tables are built on the first entry only, while the board is laid out afresh on
// each.
void set_up() {
    static bool tables_ready = false;
    if (!tables_ready) {
        init_engine_tables();
        tables_ready = true;
    }
    clear_board();
    game.board_width = game.board_height = 15;
    for (const auto& stone : POSITION) set_cell(stone[0], stone[1], stone[2]);
}

// Setup ends before the timed loop starts. Both set_cell calls are inside it, so their cost is in
// the fast and the reference figures alike: the difference between two forms is the primitive's,
// but their ratio comes out smaller than the primitives' own.
template <typename Call> void run(benchmark::State& state, Call call) {
    set_up();
    size_t i = 0;
    for (auto _ : state) {
        // With eight cells, the ninth iteration is back at (7, 6). No cell here may also be in
        // POSITION: the CELL_EMPTY below would wipe that stone for the rest of the run.
        const auto& cell = TRIES[i++ % std::size(TRIES)];
        set_cell(cell[0], cell[1], CELL_OWN);
        call();
        set_cell(cell[0], cell[1], CELL_EMPTY);
    }
}

template <auto Find> void find_fours(benchmark::State& state) {
    // Built once outside the loop, so its construction is not timed.
    ThreatList list;
    run(state, [&] {
        Find(list, CELL_OWN, THREAT_FOUR, 1);
        benchmark::DoNotOptimize(list.data());
    });
}

template <auto Find> void find_threes(benchmark::State& state) {
    ThreatList list;
    run(state, [&] {
        Find(list, CELL_OPPONENT, THREAT_THREE, 0);
        benchmark::DoNotOptimize(list.data());
    });
}

template <auto Board, auto Complement> void rank_area(benchmark::State& state) {
    int32_t x[10], y[10];
    run(state, [&] {
        // The two calls share the ten entries: if the first returns 6, the second gets x + 6 and y
        // + 6 along with the first six cells and their count.
        const int32_t n = Board(x, y, CELL_OPPONENT, 2);
        benchmark::DoNotOptimize(Complement(x + n, y + n, CELL_OPPONENT, x, y, n, 2));
    });
}

template <auto Listed> void rank_list(benchmark::State& state) {
    // These eight cells are neither in POSITION nor in TRIES, so they are empty at each call. The
    // 8 passed below must match their number.
    const int32_t list_x[] = {3, 4, 11, 10, 6, 9, 5, 12}, list_y[] = {3, 9, 11, 4, 10, 3, 3, 7};
    int32_t x[10], y[10];
    run(state, [&] { benchmark::DoNotOptimize(Listed(x, y, CELL_OWN, list_x, list_y, 8)); });
}

template <auto Evaluate> void evaluate(benchmark::State& state) {
    run(state, [&] { benchmark::DoNotOptimize(Evaluate(CELL_OPPONENT)); });
}

// Paired names differ only in their last part, so a filter such as "threes" runs both forms.
BENCHMARK(find_fours<find_threats>)->Name("find_threats/fours_lookahead/fast");
BENCHMARK(find_fours<find_threats_reference>)->Name("find_threats/fours_lookahead/reference");
BENCHMARK(find_threes<find_threats>)->Name("find_threats/threes/fast");
BENCHMARK(find_threes<find_threats_reference>)->Name("find_threats/threes/reference");
BENCHMARK(rank_area<rank_board_cells, rank_complementary_cells>)->Name("rank_area/fast");
BENCHMARK(rank_area<rank_board_cells_reference, rank_complementary_cells_reference>)
    ->Name("rank_area/reference");
BENCHMARK(rank_list<rank_listed_cells>)->Name("rank_listed_cells/fast");
BENCHMARK(rank_list<rank_listed_cells_reference>)->Name("rank_listed_cells/reference");
BENCHMARK(evaluate<evaluate_position>)->Name("evaluate_position/fast");
BENCHMARK(evaluate<evaluate_position_reference>)->Name("evaluate_position/reference");

} // namespace

// Stays outside the unnamed namespace because it defines main, which needs external linkage.
BENCHMARK_MAIN();
