// A position handed to the analysis: checking, reading and setting it up on the live board.
#include "analysis/position.h"

#include <cstdio>
#include <sstream>

#include "protocol/board_journal.h"
#include "protocol/game_state.h"

namespace {

// Checks a stone list on a scratch grid, reads one from text, and copies one onto the live board.
// The five-in-a-row test takes its cells through a reader `at`, so the scratch grid and the live
// board share the same code. parse_position looks only at syntax and set_up_position indexes by
// the raw coordinates, so a parsed position has to pass check_position before it is set up.
constexpr int32_t DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};

// The stones of one colour in a row through (x, y) along (dx, dy), on a grid read by `at`.
template <typename At>
int32_t row_length(At at, GridSize size, int32_t x, int32_t y, int32_t dx, int32_t dy) {
    const int32_t colour = at(x, y);
    int32_t length = 1;
    for (int32_t sign : {1, -1})
        for (int32_t i = 1;; ++i) {
            // The grid test comes before `at`, which keeps reads in bounds and ends the otherwise
            // endless loop at the edge.
            const int32_t px = x + sign * i * dx, py = y + sign * i * dy;
            if (!on_grid(size, px, py) || at(px, py) != colour) break;
            ++length;
        }
    return length;
}

template <typename At> bool five_through(At at, GridSize size, int32_t x, int32_t y) {
    const int32_t colour = at(x, y);
    // Without this, five empty points or five marks in a row would count as a five.
    if (colour != CELL_OWN && colour != CELL_OPPONENT) return false;
    for (const auto& d : DIRECTIONS)
        if (row_length(at, size, x, y, d[0], d[1]) >= 5) return true;
    return false;
}

} // namespace

PositionState check_position(const Position& position) {
    const GridSize size{position.width, position.height};
    if (size.width < MIN_BOARD_SIZE || size.width > BOARD_CAPACITY ||
        size.height < MIN_BOARD_SIZE || size.height > BOARD_CAPACITY)
        return PositionState::BAD;
    Board cells{};
    for (const PositionStone& s : position.stones) {
        // Each stone is written as it passes, so a second one on the same point fails here.
        if (!on_grid(size, s.x, s.y) || cells[s.x][s.y] != CELL_EMPTY || s.c < CELL_OWN ||
            s.c > CELL_WINLINE)
            return PositionState::BAD;
        cells[s.x][s.y] = s.c;
    }
    auto at = [&](int32_t x, int32_t y) { return cells[x][y]; };
    // Tested before fullness: a full board holding a five is WON.
    for (const PositionStone& s : position.stones)
        if (five_through(at, size, s.x, s.y)) return PositionState::WON;
    if (static_cast<int32_t>(position.stones.size()) == size.width * size.height)
        return PositionState::FULL;
    return PositionState::PLAYABLE;
}

bool parse_position(const std::string& text, Position& position) {
    std::istringstream in(text);
    position = Position{};
    if (!(in >> position.width >> position.height)) return false;
    std::string word;
    while (in >> word) {
        PositionStone s{};
        char end = 0;
        // The trailing %c catches leftovers: "3,4,1" converts 3 fields, "3,4,1x" converts 4 and is
        // refused.
        if (std::sscanf(word.c_str(), "%d,%d,%d%c", &s.x, &s.y, &s.c, &end) != 3) return false;
        position.stones.push_back(s);
    }
    return true;
}

std::string point_name(int32_t x, int32_t y, int32_t height) {
    char name[16];
    // At height 15, (7, 7) gives "h8".
    std::snprintf(name, sizeof name, "%c%d", static_cast<char>('a' + x), height - y);
    return name;
}

bool makes_five(int32_t x, int32_t y) {
    auto at = [](int32_t px, int32_t py) { return game.board[px][py]; };
    return five_through(at, game_grid_size(), x, y);
}

void set_up_position(const Position& position) {
    Board cells{};
    for (const PositionStone& s : position.stones) cells[s.x][s.y] = s.c;
    // Covers the full capacity, so stones outside a smaller new board are cleared too.
    for (int32_t x = 0; x < BOARD_CAPACITY; ++x)
        for (int32_t y = 0; y < BOARD_CAPACITY; ++y)
            if (game.board[x][y] != cells[x][y]) set_cell(x, y, cells[x][y]);
    game.board_width = position.width;
    game.board_height = position.height;
}
