// Operations on threat lists: gathering their defence cells and finding the cells common to all.
#include "threats/threat_lists.h"

namespace {

// Scratch of common_defence_cells: the first record's defence cells and which still answer
// every record seen so far. A record has at most MAX_DEFENCE_CELLS of them.
int32_t candidate_x[MAX_DEFENCE_CELLS];
int32_t candidate_y[MAX_DEFENCE_CELLS];
bool candidate_common[MAX_DEFENCE_CELLS];

bool has_defence_cell(const ThreatRecord& r, int32_t x, int32_t y) {
    for (int32_t j = 0; j < r.defence_count; ++j)
        if (r.defence_x[j] == x && r.defence_y[j] == y) return true;
    return false;
}

} // namespace

int32_t collect_defence_cells(int32_t* out_x, int32_t* out_y, const ThreatRecord* list,
                              int32_t count) {
    // Not merged: the caller appends these after its own moves and may see a cell twice.
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = 0; j < list[i].defence_count; ++j) {
            out_x[k] = list[i].defence_x[j];
            out_y[k] = list[i].defence_y[j];
            ++k;
        }
    }
    return k;
}

int32_t common_defence_cells(const ThreatRecord* list, int32_t count, int32_t* out_x,
                             int32_t* out_y, int32_t& out_count) {
    // A single threat is answered from its own defence cells by the caller.
    if (count <= 1) return 0;

    const ThreatRecord& first = list[0];
    for (int32_t j = 0; j < first.defence_count; ++j) {
        candidate_x[j] = first.defence_x[j];
        candidate_y[j] = first.defence_y[j];
        candidate_common[j] = true;
    }
    for (int32_t i = 1; i < count; ++i) {
        for (int32_t j = 0; j < first.defence_count; ++j) {
            if (candidate_common[j])
                candidate_common[j] = has_defence_cell(list[i], candidate_x[j], candidate_y[j]);
        }
    }

    out_count = 0;
    for (int32_t j = 0; j < first.defence_count; ++j) {
        if (!candidate_common[j]) continue;
        out_x[out_count] = candidate_x[j];
        out_y[out_count] = candidate_y[j];
        ++out_count;
    }
    return out_count > 0 ? 1 : 0;
}
