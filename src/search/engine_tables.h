// The engine's start-up tables, built once before the first search.
#pragma once

// Builds every table the evaluation, the rankings and the threat finder read. Each program
// that searches (the brain, the tools, the tests, the fuzz targets) calls it once at start-up.
void init_engine_tables();
