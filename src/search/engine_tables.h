// The engine's start-up tables, built once before the first search, and the reset of the
// incremental caches built on them.
#pragma once

// Builds every table the evaluation, the rankings and the threat finder read. Each program
// that searches (the brain, the tools, the tests, the fuzz targets) calls it once at start-up.
void init_engine_tables();

// Puts every incremental cache (the threat finder's slots, the evaluation, the rankings' view
// of the board, the search's memo) back in the state of a fresh process, so that what a search does
// next depends only on the board. The brain never needs it; tests and fuzz targets call it between
// cases.
void reset_engine_caches();
