// The memo of searched positions.
#include "search/memo.h"

#include <cstring>
#include <memory>

#include "protocol/board_journal.h"
#include "protocol/game_state.h"

bool search_memo_enabled = true;

namespace {

// The key of memo.h: side, depth and window compared exactly, the board by its 64-bit hash and
// its size. An entry of depth 0 is empty: only interior nodes are stored.
struct MemoEntry {
    uint64_t hash;
    int32_t alpha, beta, value;
    int8_t depth, side, width, height;
};
static_assert(sizeof(MemoEntry) == 24);

constexpr uint64_t MEMO_MASK = (uint64_t{1} << MEMO_BITS) - 1;
// Deeper nodes than an int8 holds are not stored (the search never goes that deep).
constexpr int32_t MOST_DEPTH = 127;

MemoEntry memo_table[uint64_t{1} << MEMO_BITS];

// Mixed into every stored hash and changed by each reset, so that a reset empties the table
// without writing its 6 MB (the tests and fuzz targets reset before every case): an entry
// stored before it no longer matches any position.
uint64_t memo_salt = 0;

// The entry of a node: the board's hash mixed with the side, depth and window, so that the
// windows and depths of one position spread over the table.
MemoEntry& entry_for(int32_t side, int32_t depth, int32_t alpha, int32_t beta) {
    uint64_t h =
        board_hash ^ (uint64_t{static_cast<uint32_t>(alpha)} << 32 | static_cast<uint32_t>(beta));
    h ^= static_cast<uint64_t>(depth * 4 + side) * 0x9e3779b97f4a7c15;
    h = (h ^ (h >> 31)) * 0xbf58476d1ce4e5b9;
    return memo_table[(h ^ (h >> 29)) & MEMO_MASK];
}

} // namespace

bool memo_probe(int32_t side, int32_t depth, int32_t alpha, int32_t beta, int32_t& value) {
    const MemoEntry& e = entry_for(side, depth, alpha, beta);
    if (e.hash != (board_hash ^ memo_salt) || e.depth != depth || e.alpha != alpha ||
        e.beta != beta || e.side != side || e.width != game.board_width ||
        e.height != game.board_height)
        return false;
    value = e.value;
    return true;
}

void memo_store(int32_t side, int32_t depth, int32_t alpha, int32_t beta, int32_t value) {
    if (depth > MOST_DEPTH) return;
    entry_for(side, depth, alpha, beta) = {board_hash ^ memo_salt,
                                           alpha,
                                           beta,
                                           value,
                                           static_cast<int8_t>(depth),
                                           static_cast<int8_t>(side),
                                           static_cast<int8_t>(game.board_width),
                                           static_cast<int8_t>(game.board_height)};
}

void reset_memo() {
    memo_salt += 0x9e3779b97f4a7c15; // odd: every reset gives a new salt for 2^64 resets
}

namespace {
std::unique_ptr<MemoEntry[]> memo_copy;
uint64_t memo_copy_salt = 0;
} // namespace

void memo_save() {
    if (!memo_copy) memo_copy = std::make_unique<MemoEntry[]>(MEMO_MASK + 1);
    std::memcpy(memo_copy.get(), memo_table, sizeof memo_table);
    memo_copy_salt = memo_salt;
}

void memo_restore() {
    std::memcpy(memo_table, memo_copy.get(), sizeof memo_table);
    memo_salt = memo_copy_salt;
}
