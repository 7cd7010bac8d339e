// Positions that tests of more than one subsystem lay out, by name.
//
// Diagrams show part of a 20 x 20 board: x runs along a row, y down the column; X is an own stone
// (CELL_OWN), O an opponent's, '.' an empty cell.
#pragma once

#include <initializer_list>
#include <vector>

#include "support/board_setup.h"

// The position with more stones on it.
inline std::vector<Stone> with_stones(std::vector<Stone> position,
                                      std::initializer_list<Stone> more) {
    position.insert(position.end(), more);
    return position;
}

// One line of stones for each line of stones on the board.
// clang-format off

// An own open four on row 10 and an opponent's four on column 3, closed by the top edge.
//        x 3 4 5 6 7 8 9
//   y  0   O . . . . . .
//      1   O . . . . . .
//      2   O . . . . . .
//      3   O . . . . . .
//     ..
//     10   . . X X X X .
inline const std::vector<Stone> FOURS_OF_BOTH = {
    {5, 10, CELL_OWN}, {6, 10, CELL_OWN}, {7, 10, CELL_OWN}, {8, 10, CELL_OWN},
    {3, 0, CELL_OPPONENT}, {3, 1, CELL_OPPONENT}, {3, 2, CELL_OPPONENT}, {3, 3, CELL_OPPONENT}};

// Three stones in the middle and no threat: every node searches its candidates.
//        x 9 10
//   y  9   X .
//     10   O O
inline const std::vector<Stone> THREE_QUIET_STONES = {
    {9, 9, CELL_OWN}, {10, 10, CELL_OPPONENT}, {9, 10, CELL_OPPONENT}};

// The opponent's open four on row 10: two cells complete it, one stone cannot block both.
//        x 4 5 6 7 8 9
//   y 10   . O O O O .
//     11   . . . . . .
//     12   . . . . . X
inline const std::vector<Stone> OPPONENT_OPEN_FOUR = {
    {5, 10, CELL_OPPONENT}, {6, 10, CELL_OPPONENT}, {7, 10, CELL_OPPONENT}, {8, 10, CELL_OPPONENT},
    {9, 12, CELL_OWN}};

// The opponent's fours on row 5 and column 5, each closed by an own stone; (5, 5) completes
// both, so it is the one answer to both.
//        x 0 1 2 3 4 5
//   y 0    . . . . . X
//     1    . . . . . O
//     2    . . . . . O
//     3    . . . . . O
//     4    . . . . . O
//     5    X O O O O .
inline const std::vector<Stone> OPPONENT_FOURS_SHARING_A_CELL = {
    {0, 5, CELL_OWN},
    {1, 5, CELL_OPPONENT}, {2, 5, CELL_OPPONENT}, {3, 5, CELL_OPPONENT}, {4, 5, CELL_OPPONENT},
    {5, 0, CELL_OWN},
    {5, 1, CELL_OPPONENT}, {5, 2, CELL_OPPONENT}, {5, 3, CELL_OPPONENT}, {5, 4, CELL_OPPONENT}};

// An open three of each side, neither with a four: the side to move makes an open four.
//        x 5 6 7 8 9
//   y 3    . O O O .
//     4    . . . . .
//     5    . . . . .
//     6    . . . . .
//     7    . X X X .
inline const std::vector<Stone> OPEN_THREES_OF_BOTH = {
    {6, 7, CELL_OWN}, {7, 7, CELL_OWN}, {8, 7, CELL_OWN},
    {6, 3, CELL_OPPONENT}, {7, 3, CELL_OPPONENT}, {8, 3, CELL_OPPONENT}};

// The opponent's open threes on row 3 (x 6..8) and column 12 (y 8..10), far apart, and one own
// stone on (15, 15) that makes no four: no single stone stops both threes.
inline const std::vector<Stone> OPPONENT_OPEN_THREES_APART = {
    {6, 3, CELL_OPPONENT}, {7, 3, CELL_OPPONENT}, {8, 3, CELL_OPPONENT},
    {12, 8, CELL_OPPONENT}, {12, 9, CELL_OPPONENT}, {12, 10, CELL_OPPONENT},
    {15, 15, CELL_OWN}};

// clang-format on
