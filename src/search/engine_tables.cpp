// The engine's start-up tables, built once before the first search.
#include "search/engine_tables.h"

#include "eval/window_codes.h"
#include "threats/threat_tables.h"

void init_engine_tables() {
    init_window_tables();
    init_threat_tables();
}
