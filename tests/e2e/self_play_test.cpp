// Two brain processes play each other through the protocol, as a manager would drive them:
// every move must arrive and be legal, games end in five or a full board, and a forced win on
// the board is won.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/brain_process.h"

namespace {

// Sanitizer builds are slow; a move that takes this long has not arrived.
constexpr int MOVE_TIMEOUT_MS = 120000;

struct Cell {
    int x, y;
};

class Match {
  public:
    Match(int width, int height) : width_(width), height_(height), cells_(width * height, 0) {}

    // Starts both brains on the board size with the given turn time.
    bool start(int timeout_turn) {
        for (BrainProcess& brain : brains_) {
            if (!brain_start(brain, OMBRIX_BRAIN)) return false;
            brain_send(brain, "RECTSTART " + std::to_string(width_) + "," +
                                  std::to_string(height_) + "\n");
            std::string reply;
            if (!brain_read_line(brain, reply, MOVE_TIMEOUT_MS) || reply != "OK") return false;
            brain_send(brain, "INFO timeout_turn " + std::to_string(timeout_turn) + "\n");
        }
        return true;
    }

    // Sends a request to brain `side` (0 or 1) and reads its move, skipping MESSAGE lines.
    // Fails the test when no move line arrives or the move is not legal.
    bool request(int side, const std::string& request, Cell& move) {
        brain_send(brains_[side], request);
        std::string line;
        do {
            if (!brain_read_line(brains_[side], line, MOVE_TIMEOUT_MS)) {
                ADD_FAILURE() << "brain " << side << ": no move line after " << request;
                return false;
            }
        } while (line.rfind("MESSAGE", 0) == 0);
        char rest = 0;
        if (std::sscanf(line.c_str(), "%d,%d%c", &move.x, &move.y, &rest) != 2) {
            ADD_FAILURE() << "brain " << side << ": not a move line: " << line;
            return false;
        }
        if (move.x < 0 || move.x >= width_ || move.y < 0 || move.y >= height_ || at(move) != 0) {
            ADD_FAILURE() << "brain " << side << ": illegal move " << line;
            return false;
        }
        at(move) = side + 1;
        return true;
    }

    // The BOARD block that gives brain `side` the position, its own stones as kind 1.
    std::string board_block(int side) const {
        std::string block = "BOARD\n";
        for (int x = 0; x < width_; ++x)
            for (int y = 0; y < height_; ++y)
                if (cells_[x * height_ + y] != 0)
                    block += std::to_string(x) + "," + std::to_string(y) + "," +
                             (cells_[x * height_ + y] == side + 1 ? "1" : "2") + "\n";
        return block + "DONE\n";
    }

    // Plays on until five in a row or a full board, `side` to move after the stone `last`.
    // A brain with a pending request gets it instead of its first TURN. Returns the winner
    // (1 or 2), 0 for a full board, or -1 on a fault (already reported); counts the moves.
    int play(int side, Cell last, std::string pending[2], int& moves) {
        while (filled() < width_ * height_) {
            std::string next = pending[side].empty() ? "TURN " + std::to_string(last.x) + "," +
                                                           std::to_string(last.y) + "\n"
                                                     : pending[side];
            pending[side].clear();
            Cell move;
            if (!request(side, next, move)) return -1;
            ++moves;
            if (five_through(move)) return side + 1;
            last = move;
            side = 1 - side;
        }
        return 0;
    }

    // Ends both brains with END; true when both exit with status 0.
    bool end() {
        bool clean = true;
        for (BrainProcess& brain : brains_) {
            brain_send(brain, "END\n");
            clean = brain_wait(brain, MOVE_TIMEOUT_MS) == 0 && clean;
        }
        return clean;
    }

    void put(Cell cell, int side) { at(cell) = side + 1; }
    bool five_after(Cell move) const { return five_through(move); }

  private:
    int& at(Cell c) { return cells_[c.x * height_ + c.y]; }
    int value(int x, int y) const {
        return x < 0 || x >= width_ || y < 0 || y >= height_ ? 0 : cells_[x * height_ + y];
    }
    int filled() const {
        int count = 0;
        for (int v : cells_) count += v != 0;
        return count;
    }
    bool five_through(Cell c) const {
        const int steps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        int side = value(c.x, c.y);
        for (const auto& s : steps) {
            int run = 1;
            for (int sign : {1, -1})
                for (int k = 1; value(c.x + sign * k * s[0], c.y + sign * k * s[1]) == side; ++k)
                    ++run;
            if (run >= 5) return true;
        }
        return false;
    }

    int width_, height_;
    std::vector<int> cells_; // 0 empty, 1 the first brain's stone, 2 the second's
    BrainProcess brains_[2];
};

struct GameCase {
    const char* name;
    int width, height, timeout_turn;
};

// Test names and parameters print as the case name.
void PrintTo(const GameCase& c, std::ostream* out) {
    *out << c.name;
}

class E2eSelfPlay : public testing::TestWithParam<GameCase> {};

// The first brain opens with BEGIN, then each answers the other's stone with TURN.
TEST_P(E2eSelfPlay, CompleteGameWithLegalMoves) {
    const GameCase& c = GetParam();
    Match match(c.width, c.height);
    ASSERT_TRUE(match.start(c.timeout_turn));
    Cell opening;
    ASSERT_TRUE(match.request(0, "BEGIN\n", opening));
    std::string pending[2];
    int moves = 1;
    int winner = match.play(1, opening, pending, moves);
    ASSERT_GE(winner, 0);
    if (winner > 0)
        EXPECT_GE(moves, 9) << "a five needs five stones of one side";
    else
        EXPECT_EQ(moves, c.width * c.height);
    EXPECT_TRUE(match.end());
}

INSTANTIATE_TEST_SUITE_P(Games, E2eSelfPlay,
                         testing::Values(GameCase{"standard_15x15", 15, 15, 200},
                                         GameCase{"large_20x20", 20, 20, 150},
                                         GameCase{"small_8x8", 8, 8, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WinCase {
    const char* name;
    std::vector<Cell> winner_stones, loser_stones;
    int max_moves; // moves of both sides until the five
};

void PrintTo(const WinCase& c, std::ostream* out) {
    *out << c.name;
}

class E2eForcedWin : public testing::TestWithParam<WinCase> {};

// The position reaches the first brain through BOARD, then the two play on by TURN.
TEST_P(E2eForcedWin, IsWon) {
    const WinCase& c = GetParam();
    Match match(15, 15);
    // A generous turn time, for the slow debug build too: the first iteration must complete
    // to see the win, and it ends the search at once.
    ASSERT_TRUE(match.start(60000));
    for (Cell cell : c.winner_stones) match.put(cell, 0);
    for (Cell cell : c.loser_stones) match.put(cell, 1);
    Cell move;
    ASSERT_TRUE(match.request(0, match.board_block(0), move));
    std::string pending[2] = {"", match.board_block(1)};
    int moves = 1;
    int winner = moves == 1 && match.five_after(move) ? 1 : match.play(1, move, pending, moves);
    EXPECT_EQ(winner, 1) << "after " << moves << " moves";
    EXPECT_LE(moves, c.max_moves);
    EXPECT_TRUE(match.end());
}

INSTANTIATE_TEST_SUITE_P(
    Positions, E2eForcedWin,
    testing::Values(
        // Open four on row 7: five at once.
        WinCase{"open_four", {{5, 7}, {6, 7}, {7, 7}, {8, 7}}, {{5, 8}, {6, 8}, {7, 9}}, 1},
        // (6, 7) makes a four on row 7 and an open three on column 6: four and three.
        WinCase{"four_three",
                {{3, 7}, {4, 7}, {5, 7}, {6, 8}, {6, 9}},
                {{2, 7}, {9, 3}, {10, 12}, {12, 4}},
                5}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
