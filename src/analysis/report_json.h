// The analysis's results as JSON, the same text for the command-line tool and the page.
#pragma once

#include <string>

#include "analysis/analysis.h"
#include "analysis/review.h"

// {"depth": D, "candidates": [{"x": X, "y": Y, "move": "h8", "score": S, "ending": "...",
// "proven": B, "estimate": "...", ("defence": "h9",) "line": ["h8", ...]}, ...]}; points named
// on a board `height` rows high.
std::string analysis_json(const AnalysisReport& report, int32_t height);

// {"score": S, "chance": P, "ending": "...", "proven": B, "estimate": "...", "depth": D,
// "best": {"x": X, "y": Y, "move": "h8", "line": [...]}}, "best" null when there is no move.
std::string position_score_json(const PositionScore& scored, int32_t height);

// The line's moves as a JSON array of point names.
std::string line_json(const Candidate& candidate, int32_t height);

// A string with JSON's escapes.
std::string json_string(const std::string& text);
