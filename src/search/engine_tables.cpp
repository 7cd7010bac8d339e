// The engine's start-up tables and the reset of the caches built on them.
#include "search/engine_tables.h"

#include "eval/ranking.h"
#include "eval/window_codes.h"
#include "search/memo.h"
#include "threats/threat_finder.h"
#include "threats/threat_tables.h"

void init_engine_tables() {
    init_window_tables();
    init_threat_tables();
}

void reset_engine_caches() {
    reset_threat_finder();
    reset_rankings();
    reset_memo();
}
