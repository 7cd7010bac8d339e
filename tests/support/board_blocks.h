// Positions as a manager hands them to the brain in a BOARD block, for the end-to-end tests.
#pragma once

#include <string>

// A quiet middle game on 15 x 15, X the brain's stones (kind 1), O the opponent's: no threat
// decides, so the brain's move is searched.
//        x 6 7 8 9
//   y 6    . . . O
//     7    . X . .
//     8    X . O .
inline const std::string QUIET_BOARD = "BOARD\n7,7,1\n8,8,2\n6,8,1\n9,6,2\nDONE\n";
