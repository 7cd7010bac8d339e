// The straightforward threat finder, kept as the oracle of the fast one.
#pragma once

#include "threats/threat_finder.h"

// Same contract and output order as find_threats, with cache slots of its own.
void find_threats_reference(ThreatList& out_list, int32_t side, int32_t kind, int32_t lookahead);

// Every slot of the reference finder back in its start state.
void reset_threat_finder_reference();

// Copies the slots aside and puts them back (one copy at a time), as save_threat_finder does.
void save_threat_finder_reference();
void restore_threat_finder_reference();
