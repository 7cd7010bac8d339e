// Expected-line notation shared by the transcripts and the recorded sessions.
#pragma once

#include <string>

// Matches a searched move: any cell "x,y" of a 20 x 20 board.
inline const std::string ANY_MOVE = "<move>";

// True when `actual` is the line `expected` stands for: ANY_MOVE matches a move line, "S:*"
// matches the speed field of an AB line with any integer (it varies from run to run); every
// other character must be equal.
bool line_matches(const std::string& expected, const std::string& actual);
