// The threat rules: what a node must play, or loses, or may choose from, before any search.
// The root and every interior node of the search apply them alike.
#pragma once

#include <cstdint>

#include "eval/ranking.h"
#include "eval/score.h"

constexpr int32_t MAX_CANDIDATES = 10;

// How far beyond the stones the rankings look for candidate cells: wider at the root, where
// one ranking decides the whole search, than at the nodes below it.
constexpr int32_t ROOT_MARGIN = 4;
constexpr int32_t NODE_MARGIN = 2;

// Candidate moves of a quiet node or of a node answering threes, at most MAX_CANDIDATES.
struct CandidateList {
    int32_t x[MAX_CANDIDATES];
    int32_t y[MAX_CANDIDATES];
    int32_t count;
};

// Outcome of the threat rules at a node.
enum class ThreatRule {
    OWN_FOUR,          // the player to move completes five
    FORCED_REPLY,      // one answer to the opponent's four(s): cell_x, cell_y
    DOUBLE_FOUR_LOSS,  // opponent fours without a common answer
    OWN_THREE,         // the player to move makes an open four
    DOUBLE_THREE_LOSS, // opponent threes, no common answer and no four to make
    CANDIDATES,        // search the candidate list
};

struct ThreatVerdict {
    ThreatRule rule;
    // The rule's cell: the gain cell of OWN_FOUR and OWN_THREE (the move that wins), the answer
    // of FORCED_REPLY, the first defence cell of DOUBLE_FOUR_LOSS and DOUBLE_THREE_LOSS (the
    // move played anyway); -1, -1 for CANDIDATES.
    int32_t cell_x, cell_y;
    bool several; // more than one opponent four or three
};

// The forced result a deciding rule stands for, from the side to move's view: a five now, a
// loss to two fours, an open four, a loss to threes; 0 for the rules that leave a move to
// search (FORCED_REPLY, CANDIDATES).
constexpr int32_t threat_rule_score(ThreatRule rule) {
    switch (rule) {
    case ThreatRule::OWN_FOUR:
        return SCORE_FOUR_WIN;
    case ThreatRule::DOUBLE_FOUR_LOSS:
        return SCORE_DOUBLE_FOUR_LOSS;
    case ThreatRule::OWN_THREE:
        return SCORE_THREE_WIN;
    case ThreatRule::DOUBLE_THREE_LOSS:
        return SCORE_DOUBLE_THREE_LOSS;
    case ThreatRule::FORCED_REPLY:
    case ThreatRule::CANDIDATES:
        break;
    }
    return 0;
}

// Applies the threat rules for `player` to move and fills the candidates when the search
// must go on. `margin` is the search area's margin of the quiet node's rankings.
ThreatVerdict apply_threat_rules(int32_t player, int32_t margin, CandidateList& candidates);
