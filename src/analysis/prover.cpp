// The threat-space prover: an AND/OR search over fours and threes. A search deepened by the
// attacker's number of moves settles the easy questions and finds the shortest wins; what it
// leaves goes to a proof-number search over the same moves and defences, with a bounded table.
#include "analysis/prover.h"
#include "analysis/prover_numbers.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "protocol/game_state.h"

namespace {

constexpr int32_t DIRS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
constexpr int32_t BLOCKED = 3;
// How many nodes pass between two looks at the clock.
constexpr int64_t CLOCK_EVERY = 1024;
// The deepening search's parts of the node budget: one in this many before the proof-number
// search, and one in this many after it.
constexpr int64_t DEEPENING_SHARE = 20;
constexpr int64_t LAST_DEEPENING_SHARE = 4;
// The fewest nodes the search for a shorter win may take (within the budget).
constexpr int64_t SHORTENING_FLOOR = 1000;

// One fixed random number per cell and side, for the table's key (splitmix64, fixed seed).
struct Keys {
    uint64_t cell[20][20][3];
    uint64_t attacker_to_move;
    Keys() {
        uint64_t state = 0x5072'6f76'6572'2121;
        auto next = [&] {
            state += 0x9e3779b97f4a7c15;
            uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
            z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
            return z ^ (z >> 31);
        };
        for (auto& column : cell)
            for (auto& c : column)
                for (uint64_t& k : c) k = next();
        attacker_to_move = next();
    }
};
const Keys& keys() {
    static const Keys k;
    return k;
}

enum class Status : int8_t { WIN, FAIL_EXACT, FAIL_CUT };

// A node's outcome: a win in `moves` attacker moves, or a failure, exact (no sequence at all)
// or cut (the move limit, or the budget, stopped the search).
struct Outcome {
    Status status;
    int32_t moves;
};

struct Entry {
    Status status;
    int8_t x, y;   // the winning move, the longest defence, or the forced move
    int16_t moves; // for WIN: the attacker's moves
    int16_t limit; // for FAIL_CUT: the limit it failed at
};

struct Box {
    int32_t x0, y0, x1, y1;
};

class Searcher {
  public:
    Searcher(const ProverBoard& board, int32_t attacker, const ProverBudget& budget)
        : b_(board), attacker_(attacker), defender_(3 - attacker), budget_(budget) {
        box_ = {b_.width, b_.height, -1, -1};
        for (int32_t x = 0; x < b_.width; ++x)
            for (int32_t y = 0; y < b_.height; ++y)
                if (b_.cell[x][y] != 0) {
                    grow(x, y);
                    if (b_.cell[x][y] != BLOCKED) hash_ ^= keys().cell[x][y][b_.cell[x][y]];
                } else {
                    ++empty_;
                }
        if (box_.x1 < 0) box_ = {b_.width / 2, b_.height / 2, b_.width / 2, b_.height / 2};
        start_ = std::chrono::steady_clock::now();
    }

    ProofResult run(bool attacker_to_move, bool deepen_first) {
        ProofResult result;
        const int64_t full = budget_.max_nodes;
        // The deepening search first, on a small share of the budget: most questions settle
        // there within a few hundred nodes, and its wins are the shortest.
        if (deepen_first) {
            budget_.max_nodes = full / DEEPENING_SHARE;
            deepen(attacker_to_move, budget_.max_moves, result);
            if (result.proof != Proof::UNKNOWN || nodes_ > full || timed_out()) return result;
            aborted_ = false;
        }
        // Then the proof-number search, leaving the last part of the budget to the deepening
        // search, which takes up where it stopped: some refutations it finds sooner.
        budget_.max_nodes = deepen_first ? full - full / LAST_DEEPENING_SHARE : full;
        make_pn_table();
        const int64_t before = nodes_;
        const Numbers n = search_numbers(attacker_to_move, budget_.max_moves);
        result.nodes = nodes_;
        if (n.dn == 0) {
            result.proof = Proof::NO_WIN;
            if (!attacker_to_move) find_pn_refutation(result);
            return result;
        }
        if (n.pn == 0) {
            result.proof = Proof::WIN;
            result.moves = n.moves;
            walk_pn_line(attacker_to_move, result.line);
            // The first proof found need not be the shortest: ask again for one move fewer, on
            // at most twice its nodes again (a floor for small proofs), until there is none or
            // the budget runs out.
            budget_.max_nodes =
                std::min(budget_.max_nodes,
                         nodes_ + std::max<int64_t>(2 * (nodes_ - before), SHORTENING_FLOOR));
            while (result.moves > 1) {
                const Numbers shorter = search_numbers(attacker_to_move, result.moves - 1);
                if (shorter.pn != 0) break;
                result.moves = shorter.moves;
                walk_pn_line(attacker_to_move, result.line);
            }
        }
        if (!deepen_first || timed_out()) {
            result.nodes = nodes_;
            return result;
        }
        // The rest of the budget to the deepening search: for a win, below its length, where
        // what it finds is the shortest; else for any answer.
        budget_.max_nodes = full;
        aborted_ = false;
        if (result.proof == Proof::WIN) {
            ProofResult shorter;
            deepen(attacker_to_move, result.moves - 1, shorter);
            if (shorter.proof == Proof::WIN)
                result.moves = shorter.moves, result.line = shorter.line;
        } else {
            deepen(attacker_to_move, budget_.max_moves, result);
        }
        result.nodes = nodes_;
        return result;
    }

  private:
    ProverBoard b_;
    int32_t attacker_, defender_;
    ProverBudget budget_;
    Box box_;
    int32_t empty_ = 0;
    uint64_t hash_ = 0;
    int64_t nodes_ = 0;
    bool aborted_ = false;
    std::chrono::steady_clock::time_point start_;
    std::unordered_map<uint64_t, Entry> table_;
    int32_t mark_[20][20] = {};
    int32_t stamp_ = 0;

    // The deepening search, one limit after another up to `max_limit`. Its table keeps what
    // earlier calls found, so a call after one the budget stopped goes on where it stopped.
    void deepen(bool attacker_to_move, int32_t max_limit, ProofResult& result) {
        for (int32_t limit = 1; limit <= max_limit; ++limit) {
            Context root;
            root.root = true;
            const Outcome o =
                attacker_to_move ? attacker_node(limit, root) : defender_node(limit, root);
            result.nodes = nodes_;
            if (aborted_) return;
            if (o.status == Status::WIN) {
                result.proof = Proof::WIN;
                result.moves = o.moves;
                walk_line(attacker_to_move, result.line);
                return;
            }
            if (o.status == Status::FAIL_EXACT) {
                result.proof = Proof::NO_WIN;
                if (!attacker_to_move) find_refutation(result);
                return;
            }
        }
    }

    bool timed_out() const {
        return budget_.time_ms > 0 && std::chrono::steady_clock::now() - start_ >
                                          std::chrono::milliseconds(budget_.time_ms);
    }

    // The defender's five, or the defence the proof-number table holds for the root.
    void find_pn_refutation(ProofResult& result) const {
        ProverPoint five{-1, -1};
        if (win_cells(defender_, five) > 0) {
            result.has_refutation = true, result.refutation = five;
            return;
        }
        const PnEntry* e = pn_find(key(false));
        if (!e || e->dn != 0) return;
        const ProverPoint d{e->x, e->y};
        if (d.x < 0 || !on(d.x, d.y) || b_.cell[d.x][d.y] != 0) return;
        result.has_refutation = true, result.refutation = d;
    }

    // The defence the table holds for the root, or the defender's own five.
    void find_refutation(ProofResult& result) const {
        ProverPoint five{-1, -1};
        if (win_cells(defender_, five) > 0) {
            result.has_refutation = true, result.refutation = five;
            return;
        }
        const auto it = table_.find(key(false));
        if (it == table_.end() || it->second.status != Status::FAIL_EXACT) return;
        const ProverPoint d{it->second.x, it->second.y};
        if (d.x < 0 || !on(d.x, d.y) || b_.cell[d.x][d.y] != 0) return;
        result.has_refutation = true, result.refutation = d;
    }

    void grow(int32_t x, int32_t y) {
        box_.x0 = std::min(box_.x0, x), box_.y0 = std::min(box_.y0, y);
        box_.x1 = std::max(box_.x1, x), box_.y1 = std::max(box_.y1, y);
    }

    bool on(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < b_.width && y < b_.height;
    }

    // Places a stone and returns the box to put back.
    Box place(int32_t x, int32_t y, int32_t side) {
        const Box old = box_;
        b_.cell[x][y] = static_cast<int8_t>(side);
        hash_ ^= keys().cell[x][y][side];
        --empty_;
        grow(x, y);
        return old;
    }
    void undo(int32_t x, int32_t y, const Box& old) {
        hash_ ^= keys().cell[x][y][b_.cell[x][y]];
        b_.cell[x][y] = 0;
        ++empty_;
        box_ = old;
    }

    // The stones of `side` next to (x, y) along (dx, dy), not counting (x, y).
    int32_t run(int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t side) const {
        int32_t n = 0;
        for (x += dx, y += dy; on(x, y) && b_.cell[x][y] == side; x += dx, y += dy) ++n;
        return n;
    }

    bool five_along(int32_t x, int32_t y, int32_t d, int32_t side) const {
        const int32_t dx = DIRS[d][0], dy = DIRS[d][1];
        return 1 + run(x, y, dx, dy, side) + run(x, y, -dx, -dy, side) >= 5;
    }

    bool five_at(int32_t x, int32_t y, int32_t side) const {
        for (int32_t d = 0; d < 4; ++d)
            if (five_along(x, y, d, side)) return true;
        return false;
    }

    // The stones of `side` within four points of (x, y) along direction d, counted up to the
    // first point that side cannot use: an upper bound of what a five through (x, y) holds.
    int32_t near_stones(int32_t x, int32_t y, int32_t d, int32_t side) const {
        int32_t n = 0;
        for (int32_t sign : {1, -1})
            for (int32_t i = 1; i <= 4; ++i) {
                const int32_t px = x + sign * i * DIRS[d][0], py = y + sign * i * DIRS[d][1];
                if (!on(px, py)) break;
                const int32_t c = b_.cell[px][py];
                if (c == side)
                    ++n;
                else if (c != 0)
                    break;
            }
        return n;
    }
    bool has_near(int32_t x, int32_t y, int32_t side, int32_t at_least) const {
        for (int32_t d = 0; d < 4; ++d)
            if (near_stones(x, y, d, side) >= at_least) return true;
        return false;
    }

    // Every empty point where `side` makes five: how many (at most 2 counted) and the first.
    int32_t win_cells(int32_t side, ProverPoint& first) const {
        int32_t n = 0;
        const int32_t x0 = std::max(box_.x0 - 1, 0), x1 = std::min(box_.x1 + 1, b_.width - 1);
        const int32_t y0 = std::max(box_.y0 - 1, 0), y1 = std::min(box_.y1 + 1, b_.height - 1);
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                if (b_.cell[x][y] == 0 && five_at(x, y, side)) {
                    if (n == 0) first = {x, y};
                    if (++n == 2) return n;
                }
        return n;
    }

    // Calls visit(px, py, d) for each empty point on the four lines through (x, y), up to four
    // points away, passing over `side`'s stones and stopping at any other; visit returns false
    // to leave that direction.
    template <typename Visit>
    void for_each_line_point(int32_t x, int32_t y, int32_t side, Visit visit) const {
        for (int32_t d = 0; d < 4; ++d)
            for (int32_t sign : {1, -1})
                for (int32_t i = 1; i <= 4; ++i) {
                    const int32_t px = x + sign * i * DIRS[d][0], py = y + sign * i * DIRS[d][1];
                    if (!on(px, py)) break;
                    const int32_t c = b_.cell[px][py];
                    if (c == side) continue;
                    if (c != 0 || !visit(px, py, d)) break;
                }
    }

    // With a stone of `side` at (x, y): the points where `side` makes five through it (at most 2
    // counted) and the first of them. Beyond an empty point no five runs through (x, y) and a
    // farther one, so each direction stops at its first empty point.
    int32_t wins_through(int32_t x, int32_t y, int32_t side, ProverPoint& first) const {
        int32_t n = 0;
        for_each_line_point(x, y, side, [&](int32_t px, int32_t py, int32_t d) {
            if (n < 2 && five_along(px, py, d, side) && n++ == 0) first = {px, py};
            return false;
        });
        return n;
    }

    // The five points `side` would have through its stone at the empty (x, y), at most 2.
    int32_t fives_made(int32_t x, int32_t y, int32_t side) {
        if (!has_near(x, y, side, 3)) return 0;
        const Box old = place(x, y, side);
        ProverPoint first{};
        const int32_t n = wins_through(x, y, side, first);
        undo(x, y, old);
        return n;
    }

    // Whether `side` playing at the empty (x, y) makes two fives at once (or more).
    bool double_threat(int32_t x, int32_t y, int32_t side) { return fives_made(x, y, side) >= 2; }

    // Whether `side` playing at the empty (x, y) makes a five threat (a four or better).
    bool four_move(int32_t x, int32_t y, int32_t side) { return fives_made(x, y, side) >= 1; }

    // The attacker's double-threat moves in the box grown by four.
    void double_threats(std::vector<ProverPoint>& out) {
        out.clear();
        const int32_t x0 = std::max(box_.x0 - 4, 0), x1 = std::min(box_.x1 + 4, b_.width - 1);
        const int32_t y0 = std::max(box_.y0 - 4, 0), y1 = std::min(box_.y1 + 4, b_.height - 1);
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                if (b_.cell[x][y] == 0 && double_threat(x, y, attacker_)) out.push_back({x, y});
    }

    // With the attacker's stone at (x, y) just placed: the double-threat points on the lines
    // through it. Above zero, the move made a three (no double threat existed before it).
    int32_t three_points(int32_t x, int32_t y) {
        int32_t n = 0;
        for_each_line_point(x, y, attacker_, [&](int32_t px, int32_t py, int32_t) {
            if (double_threat(px, py, attacker_)) ++n;
            return true;
        });
        return n;
    }

    bool out_of_budget() {
        ++nodes_;
        if (nodes_ > budget_.max_nodes) aborted_ = true;
        if (nodes_ % CLOCK_EVERY == 0 && timed_out()) aborted_ = true;
        return aborted_;
    }

    uint64_t key(bool attacker_to_move) const {
        return hash_ ^ (attacker_to_move ? keys().attacker_to_move : 0);
    }

    // A stored outcome that answers this limit, if any.
    bool look_up(bool attacker_to_move, int32_t limit, Outcome& o) const {
        const auto it = table_.find(key(attacker_to_move));
        if (it == table_.end()) return false;
        const Entry& e = it->second;
        if (e.status == Status::WIN && e.moves <= limit) return o = {Status::WIN, e.moves}, true;
        if (e.status == Status::FAIL_EXACT) return o = {Status::FAIL_EXACT, 0}, true;
        if (e.status == Status::FAIL_CUT && limit <= e.limit)
            return o = {Status::FAIL_CUT, 0}, true;
        return false;
    }

    Outcome store(bool attacker_to_move, int32_t limit, Outcome o, ProverPoint move) {
        if (aborted_) return {Status::FAIL_CUT, 0};
        table_[key(attacker_to_move)] = {o.status, static_cast<int8_t>(move.x),
                                         static_cast<int8_t>(move.y), static_cast<int16_t>(o.moves),
                                         static_cast<int16_t>(limit)};
        return o;
    }

    // What a node knows of how it was reached: the last stone of each side (-1 at the root)
    // and the double-threat points of the nearest node above that listed them. Only the side
    // that just moved can have a new five point (every earlier one was answered), and a new
    // double-threat point lies on a line through the attacker's last stone, so below the root
    // these are found near those stones instead of over the whole board.
    struct Context {
        ProverPoint last_attacker{-1, -1}, last_defender{-1, -1};
        const std::vector<ProverPoint>* threats = nullptr;
        bool root = false;
    };

    // The five points of `side` through its last stone (none before the first).
    int32_t wins_through(ProverPoint stone, int32_t side, ProverPoint& first) const {
        return stone.x < 0 ? 0 : wins_through(stone.x, stone.y, side, first);
    }

    // The attacker's double-threat points: over the board at the root, else among the points
    // listed above and those on the lines through the attacker's last stone.
    void threats_of(const Context& at, std::vector<ProverPoint>& out) {
        if (at.root) return double_threats(out);
        out.clear();
        ++stamp_;
        auto consider = [&](int32_t x, int32_t y) {
            if (mark_[x][y] == stamp_) return;
            mark_[x][y] = stamp_;
            if (b_.cell[x][y] == 0 && double_threat(x, y, attacker_)) out.push_back({x, y});
        };
        if (at.threats)
            for (const ProverPoint t : *at.threats) consider(t.x, t.y);
        const ProverPoint s = at.last_attacker;
        if (s.x < 0) return;
        for_each_line_point(s.x, s.y, attacker_, [&](int32_t px, int32_t py, int32_t) {
            consider(px, py);
            return true;
        });
    }

    // The attacker's fours, then its threes, the three that makes the most double-threat points
    // first.
    void attack_moves(std::vector<ProverPoint>& fours) {
        std::vector<std::pair<int32_t, ProverPoint>> threes;
        const int32_t x0 = std::max(box_.x0 - 4, 0), x1 = std::min(box_.x1 + 4, b_.width - 1);
        const int32_t y0 = std::max(box_.y0 - 4, 0), y1 = std::min(box_.y1 + 4, b_.height - 1);
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y) {
                if (b_.cell[x][y] != 0 || !has_near(x, y, attacker_, 2)) continue;
                if (four_move(x, y, attacker_)) {
                    fours.push_back({x, y});
                } else if (budget_.threes) {
                    const Box old = place(x, y, attacker_);
                    const int32_t made = three_points(x, y);
                    undo(x, y, old);
                    if (made > 0) threes.push_back({made, {x, y}});
                }
            }
        std::stable_sort(threes.begin(), threes.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& t : threes) fours.push_back(t.second);
    }

    // The defences against the attacker's double-threat points `threats`: every point that
    // leaves no double threat, then the defender's fours.
    void defences_of(const std::vector<ProverPoint>& threats, std::vector<ProverPoint>& defences) {
        std::vector<ProverPoint> fours;
        ++stamp_;
        const int32_t stamp = stamp_;
        for (const ProverPoint t : threats)
            for (int32_t d = 0; d < 4; ++d)
                for (int32_t i = -4; i <= 4; ++i) {
                    const int32_t px = t.x + i * DIRS[d][0], py = t.y + i * DIRS[d][1];
                    if (!on(px, py) || b_.cell[px][py] != 0 || mark_[px][py] == stamp) continue;
                    mark_[px][py] = stamp;
                    const Box old = place(px, py, defender_);
                    bool stops = true;
                    for (const ProverPoint u : threats)
                        if ((u.x != px || u.y != py) && double_threat(u.x, u.y, attacker_)) {
                            stops = false;
                            break;
                        }
                    undo(px, py, old);
                    if (stops) defences.push_back({px, py});
                }
        const int32_t x0 = std::max(box_.x0 - 4, 0), x1 = std::min(box_.x1 + 4, b_.width - 1);
        const int32_t y0 = std::max(box_.y0 - 4, 0), y1 = std::min(box_.y1 + 4, b_.height - 1);
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                if (b_.cell[x][y] == 0 && four_move(x, y, defender_)) fours.push_back({x, y});
        // A stopping point that is also a four is listed once, among the stopping points.
        for (const ProverPoint f : fours)
            if (std::find_if(defences.begin(), defences.end(), [&](ProverPoint p) {
                    return p.x == f.x && p.y == f.y;
                }) == defences.end())
                defences.push_back(f);
    }

    // The attacker to move, with at most `limit` moves to make five.
    Outcome attacker_node(int32_t limit, const Context& at) {
        if (out_of_budget()) return {Status::FAIL_CUT, 0};
        ProverPoint cell{-1, -1};
        if (at.root && win_cells(attacker_, cell) > 0) return {Status::WIN, 1};
        if (empty_ == 0) return {Status::FAIL_EXACT, 0};
        Outcome o;
        if (look_up(true, limit, o)) return o;
        const int32_t defender_wins =
            at.root ? win_cells(defender_, cell) : wins_through(at.last_defender, defender_, cell);
        if (defender_wins >= 2) return store(true, limit, {Status::FAIL_EXACT, 0}, cell);
        std::vector<ProverPoint> threats;
        threats_of(at, threats);
        if (defender_wins == 1) {
            // The one move that does not lose at once: it must keep the attack going.
            if (limit < 2) return store(true, limit, {Status::FAIL_CUT, 0}, cell);
            const Box old = place(cell.x, cell.y, attacker_);
            o = defender_node(limit - 1, {cell, at.last_defender, &threats, false});
            undo(cell.x, cell.y, old);
            if (o.status == Status::WIN) ++o.moves;
            return store(true, limit, o, cell);
        }
        if (!threats.empty()) {
            if (limit < 2) return store(true, limit, {Status::FAIL_CUT, 0}, threats[0]);
            return store(true, limit, {Status::WIN, 2}, threats[0]);
        }
        if (limit < 3) return store(true, limit, {Status::FAIL_CUT, 0}, cell);
        std::vector<ProverPoint> fours;
        attack_moves(fours);
        bool cut = false;
        const std::vector<ProverPoint> none;
        for (const ProverPoint m : fours) {
            const Box old = place(m.x, m.y, attacker_);
            o = defender_node(limit - 1, {m, at.last_defender, &none, false});
            undo(m.x, m.y, old);
            if (aborted_) return {Status::FAIL_CUT, 0};
            if (o.status == Status::WIN) return store(true, limit, {Status::WIN, o.moves + 1}, m);
            if (o.status == Status::FAIL_CUT) cut = true;
        }
        return store(true, limit, {cut ? Status::FAIL_CUT : Status::FAIL_EXACT, 0}, cell);
    }

    // The defender to move, the attacker threatening; the attacker has at most `limit` moves.
    Outcome defender_node(int32_t limit, const Context& at) {
        if (out_of_budget()) return {Status::FAIL_CUT, 0};
        ProverPoint cell{-1, -1};
        if (at.root && win_cells(defender_, cell) > 0) return {Status::FAIL_EXACT, 0};
        const int32_t attacker_wins =
            at.root ? win_cells(attacker_, cell) : wins_through(at.last_attacker, attacker_, cell);
        if (attacker_wins >= 2)
            return limit >= 1 ? Outcome{Status::WIN, 1} : Outcome{Status::FAIL_CUT, 0};
        if (empty_ == 0) return {Status::FAIL_EXACT, 0};
        Outcome o;
        if (look_up(false, limit, o)) return o;
        std::vector<ProverPoint> threats;
        if (budget_.threes || attacker_wins == 1) threats_of(at, threats);
        if (attacker_wins == 1) {
            const Box old = place(cell.x, cell.y, defender_);
            o = attacker_node(limit, {at.last_attacker, cell, &threats, false});
            undo(cell.x, cell.y, old);
            return store(false, limit, o, cell);
        }
        if (threats.empty()) return store(false, limit, {Status::FAIL_EXACT, 0}, cell);
        if (limit < 2) return store(false, limit, {Status::FAIL_CUT, 0}, cell);
        std::vector<ProverPoint> defences;
        defences_of(threats, defences);
        // No defence: the attacker's double threat and then its five.
        Outcome worst{Status::WIN, 2};
        ProverPoint longest = threats[0];
        bool cut = false;
        for (const ProverPoint d : defences) {
            const Box old = place(d.x, d.y, defender_);
            o = attacker_node(limit, {at.last_attacker, d, &threats, false});
            undo(d.x, d.y, old);
            if (aborted_) return {Status::FAIL_CUT, 0};
            if (o.status == Status::FAIL_EXACT) return store(false, limit, o, d);
            if (o.status == Status::FAIL_CUT)
                cut = true;
            else if (o.moves > worst.moves)
                worst = o, longest = d;
        }
        if (cut) return store(false, limit, {Status::FAIL_CUT, 0}, longest);
        return store(false, limit, worst, longest);
    }

    // ---- The proof-number search ----
    //
    // Past the first few limits the deepening search spends its budget going over the same
    // shallow tree again and again, full width. The proof-number search instead follows the
    // branch nearest to settling (fewest nodes left to prove or to refute), over the same moves
    // and defences, so a proof or a refutation it settles holds as the deepening search's does.

    // A node's numbers: how many leaves are left to prove it (pn) and to refute it (dn); pn 0
    // is a win in `moves` attacker moves, dn 0 no win within the node's limit.
    struct Numbers {
        uint32_t pn, dn;
        int32_t moves;
    };

    // What a node is: settled by its own position (a win in `moves`, or no win within its
    // limit), or the moves to its children, which have `child_limit` attacker moves left.
    struct Expansion {
        enum Kind { WIN, FAIL, CHILDREN } kind = FAIL;
        int32_t moves = 0;
        ProverPoint cell{-1, -1}; // the move the table keeps for a settled node
        std::vector<ProverPoint> moves_to;
        std::vector<ProverPoint> threats; // the attacker's double-threat points here
        int32_t child_limit = 0;
        bool forced = false; // one move against a five point: the children see `threats`
    };

    // The deepening search's node functions, read as a description of the node instead of a
    // search of it.
    void expand(bool attacker_to_move, int32_t limit, const Context& at, Expansion& e) {
        ProverPoint cell{-1, -1};
        auto settle = [&](Expansion::Kind kind, int32_t moves, ProverPoint p) {
            e.kind = kind, e.moves = moves, e.cell = p;
        };
        e.moves_to.clear();
        if (attacker_to_move) {
            if (at.root && win_cells(attacker_, cell) > 0) return settle(Expansion::WIN, 1, cell);
            if (empty_ == 0) return settle(Expansion::FAIL, 0, cell);
            const int32_t defender_wins = at.root ? win_cells(defender_, cell)
                                                  : wins_through(at.last_defender, defender_, cell);
            if (defender_wins >= 2) return settle(Expansion::FAIL, 0, cell);
            threats_of(at, e.threats);
            if (defender_wins == 1) {
                if (limit < 2) return settle(Expansion::FAIL, 0, cell);
                e.forced = true;
                e.moves_to.push_back(cell);
            } else if (!e.threats.empty()) {
                return settle(limit < 2 ? Expansion::FAIL : Expansion::WIN, 2, e.threats[0]);
            } else {
                if (limit < 3) return settle(Expansion::FAIL, 0, cell);
                attack_moves(e.moves_to);
                if (e.moves_to.empty()) return settle(Expansion::FAIL, 0, cell);
            }
            e.kind = Expansion::CHILDREN, e.child_limit = limit - 1;
            return;
        }
        if (at.root && win_cells(defender_, cell) > 0) return settle(Expansion::FAIL, 0, cell);
        const int32_t attacker_wins =
            at.root ? win_cells(attacker_, cell) : wins_through(at.last_attacker, attacker_, cell);
        if (attacker_wins >= 2)
            return settle(limit >= 1 ? Expansion::WIN : Expansion::FAIL, 1, cell);
        if (empty_ == 0) return settle(Expansion::FAIL, 0, cell);
        if (budget_.threes || attacker_wins == 1) threats_of(at, e.threats);
        if (attacker_wins == 1) {
            e.forced = true;
            e.moves_to.push_back(cell);
        } else {
            if (e.threats.empty()) return settle(Expansion::FAIL, 0, cell);
            if (limit < 2) return settle(Expansion::FAIL, 0, cell);
            defences_of(e.threats, e.moves_to);
            if (e.moves_to.empty()) return settle(Expansion::WIN, 2, e.threats[0]);
        }
        e.kind = Expansion::CHILDREN, e.child_limit = limit;
    }

    static constexpr uint32_t INF = 1u << 30;

    // The moves of recently expanded nodes, by key and limit, one per slot.
    static constexpr uint64_t REMEMBERED = 4096;
    struct Remembered {
        uint64_t key = 0;
        int32_t limit = -1;
        Expansion e;
    };
    std::vector<Remembered> remembered_;

    // The table: buckets of four, the entry that cost the fewest nodes replaced first. Every
    // entry keeps the limit it was searched under: a win in `moves` holds for any limit from
    // `moves` up, a refutation for any limit up to its own, and open numbers only for the same
    // limit (they are a guess, and a guess made for another limit is a worse one).
    struct PnEntry {
        uint64_t key = 0;
        uint32_t pn = 0, dn = 0; // both 0: an empty slot
        uint32_t work = 0;
        int16_t limit = 0;
        int16_t moves = 0;
        int8_t x = -1, y = -1;
    };
    std::vector<PnEntry> pn_table_;
    uint64_t pn_mask_ = 0;

    void make_pn_table() {
        // Room for about two entries a node the budget allows, within 2^19 entries (16 MB).
        uint64_t size = 1024;
        while (size < 2 * static_cast<uint64_t>(budget_.max_nodes) && size < (1u << 19)) size *= 2;
        pn_table_.assign(size, PnEntry{});
        remembered_.assign(REMEMBERED, Remembered{});
        pn_mask_ = (size - 1) & ~uint64_t{3};
    }

    const PnEntry* pn_find(uint64_t k) const {
        const PnEntry* bucket = &pn_table_[k & pn_mask_];
        for (int32_t i = 0; i < 4; ++i)
            if (bucket[i].key == k && (bucket[i].pn != 0 || bucket[i].dn != 0)) return &bucket[i];
        return nullptr;
    }

    Numbers pn_numbers(uint64_t k, int32_t limit) const {
        const PnEntry* e = pn_find(k);
        if (e) {
            if (e->pn == 0 && e->moves <= limit) return {0, INF, e->moves};
            if (e->dn == 0 && limit <= e->limit) return {INF, 0, 0};
            if (e->pn != 0 && e->dn != 0 && e->limit == limit) return {e->pn, e->dn, 0};
        }
        return {1, 1, 0};
    }

    void pn_store(uint64_t k, int32_t limit, Numbers n, ProverPoint move, int64_t work) {
        PnEntry* bucket = &pn_table_[k & pn_mask_];
        PnEntry* slot = nullptr;
        for (int32_t i = 0; i < 4 && !slot; ++i)
            if (bucket[i].key == k || (bucket[i].pn == 0 && bucket[i].dn == 0)) slot = &bucket[i];
        if (!slot) {
            slot = &bucket[0];
            for (int32_t i = 1; i < 4; ++i)
                if (bucket[i].work < slot->work) slot = &bucket[i];
        }
        slot->key = k, slot->pn = n.pn, slot->dn = n.dn;
        slot->work = static_cast<uint32_t>(std::min<int64_t>(work, INF));
        slot->limit = static_cast<int16_t>(limit), slot->moves = static_cast<int16_t>(n.moves);
        slot->x = static_cast<int8_t>(move.x), slot->y = static_cast<int8_t>(move.y);
    }

    static uint32_t add(uint32_t a, uint32_t b) {
        if (a >= INF || b >= INF) return INF;
        return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, INF - 1));
    }

    // A child's threshold a little above its sibling's number, so the search does not come
    // back up as soon as the two cross (the 1 + epsilon rule).
    static uint32_t above(uint32_t second) {
        if (second >= INF) return INF;
        return static_cast<uint32_t>(std::min<uint64_t>(second + second / 4 + 1, INF - 1));
    }

    // Searches the node until its proof number reaches `th_pn` or its refutation number
    // `th_dn`, or it settles, or the budget runs out; what it learnt goes into the table.
    void mid(bool attacker_to_move, int32_t limit, const Context& at, uint32_t th_pn,
             uint32_t th_dn) {
        if (out_of_budget()) return;
        const int64_t first_node = nodes_;
        const uint64_t k = key(attacker_to_move);
        // A node is searched again each time the search comes back down to it: its moves are
        // kept from the last time, as listing them costs more than the rest of a visit.
        Expansion e;
        Remembered& r = remembered_[k & (REMEMBERED - 1)];
        if (r.key == k && r.limit == limit) {
            e = r.e;
        } else {
            expand(attacker_to_move, limit, at, e);
            if (e.kind == Expansion::CHILDREN) r.key = k, r.limit = limit, r.e = e;
        }
        if (e.kind == Expansion::WIN) return pn_store(k, limit, {0, INF, e.moves}, e.cell, 1);
        if (e.kind == Expansion::FAIL) return pn_store(k, limit, {INF, 0, 0}, e.cell, 1);
        const int32_t side = attacker_to_move ? attacker_ : defender_;
        // The children's side to move is the other one.
        const uint64_t turn = attacker_to_move ? 0 : keys().attacker_to_move;
        const std::vector<ProverPoint> none;
        const std::vector<ProverPoint>* passed =
            (attacker_to_move && !e.forced) ? &none : &e.threats;
        auto numbers_of = [&](ProverPoint m) {
            return pn_numbers(hash_ ^ keys().cell[m.x][m.y][side] ^ turn, e.child_limit);
        };
        // The children's numbers are read from the table once, then only the searched child's
        // again: another child's entry can change under a transposition meanwhile, but a
        // number read earlier is still a fair guess, and a settled one is still true.
        std::vector<Numbers> child(e.moves_to.size());
        for (size_t i = 0; i < e.moves_to.size(); ++i) child[i] = numbers_of(e.moves_to[i]);
        for (;;) {
            // The one to search: for the attacker the child nearest to a proof, for the
            // defender the one nearest to a refutation.
            size_t best = 0;
            uint32_t best_n = INF + 1, second_n = INF, sum = 0;
            for (size_t i = 0; i < e.moves_to.size(); ++i) {
                const uint32_t n = attacker_to_move ? child[i].pn : child[i].dn;
                sum = add(sum, attacker_to_move ? child[i].dn : child[i].pn);
                if (n < best_n)
                    second_n = best_n, best_n = n, best = i;
                else if (n < second_n)
                    second_n = n;
            }
            second_n = std::min(second_n, INF);
            const uint32_t pn = attacker_to_move ? best_n : sum;
            const uint32_t dn = attacker_to_move ? sum : best_n;
            if (pn == 0 || dn == 0 || pn >= th_pn || dn >= th_dn || aborted_) {
                Numbers n{pn, dn, 0};
                ProverPoint move = e.moves_to[best];
                if (pn == 0) {
                    // The attacker's shortest proven move; against it the longest defence.
                    n.moves = attacker_to_move ? INT32_MAX : 0;
                    for (size_t i = 0; i < child.size(); ++i) {
                        if (child[i].pn != 0) continue;
                        if (attacker_to_move ? child[i].moves < n.moves : child[i].moves > n.moves)
                            n.moves = child[i].moves, move = e.moves_to[i];
                    }
                    n.moves += attacker_to_move ? 1 : 0;
                    n.dn = INF;
                } else if (dn == 0) {
                    n.pn = INF;
                }
                if (!aborted_ || pn == 0 || dn == 0)
                    pn_store(k, limit, n, move, nodes_ - first_node + 1);
                return;
            }
            const ProverPoint m = e.moves_to[best];
            uint32_t child_pn, child_dn;
            if (attacker_to_move) {
                child_pn = std::min(th_pn, above(second_n));
                child_dn = add(th_dn - dn, child[best].dn);
            } else {
                child_dn = std::min(th_dn, above(second_n));
                child_pn = add(th_pn - pn, child[best].pn);
            }
            const Box old = place(m.x, m.y, side);
            const Context next = attacker_to_move ? Context{m, at.last_defender, passed, false}
                                                  : Context{at.last_attacker, m, passed, false};
            mid(!attacker_to_move, e.child_limit, next, child_pn, child_dn);
            undo(m.x, m.y, old);
            child[best] = numbers_of(m);
        }
    }

    // The proof-number search from the root, with at most `limit` attacker moves.
    Numbers search_numbers(bool attacker_to_move, int32_t limit) {
        Context root;
        root.root = true;
        Numbers n = pn_numbers(key(attacker_to_move), limit);
        while (n.pn != 0 && n.dn != 0 && !aborted_) {
            mid(attacker_to_move, limit, root, INF, INF);
            n = pn_numbers(key(attacker_to_move), limit);
        }
        return n;
    }

    // The line of a win the proof-number search proved: the table's moves from the root.
    void walk_pn_line(bool attacker_to_move, std::vector<ProverPoint>& line) {
        std::vector<std::pair<ProverPoint, Box>> played;
        line.clear();
        for (int32_t guard = 0; guard < 200 && empty_ > 0; ++guard) {
            ProverPoint cell{-1, -1};
            const int32_t side = attacker_to_move ? attacker_ : defender_;
            if (win_cells(attacker_, cell) > 0 && attacker_to_move) {
                line.push_back(cell);
                break;
            }
            const PnEntry* e = pn_find(key(attacker_to_move));
            ProverPoint m{-1, -1};
            if (e && e->pn == 0) {
                m = {e->x, e->y};
            } else if (attacker_to_move) {
                std::vector<ProverPoint> threats;
                double_threats(threats);
                if (!threats.empty()) m = threats[0];
            } else if (win_cells(attacker_, cell) > 0) {
                m = cell;
            }
            if (m.x < 0 || !on(m.x, m.y) || b_.cell[m.x][m.y] != 0) break;
            played.push_back({m, place(m.x, m.y, side)});
            line.push_back(m);
            attacker_to_move = !attacker_to_move;
        }
        for (auto it = played.rbegin(); it != played.rend(); ++it)
            undo(it->first.x, it->first.y, it->second);
    }

    // The line of a proven win: the table's moves from the root, both sides, to the five.
    void walk_line(bool attacker_to_move, std::vector<ProverPoint>& line) {
        std::vector<std::pair<ProverPoint, Box>> played;
        auto play = [&](ProverPoint p, int32_t side) {
            played.push_back({p, place(p.x, p.y, side)});
            line.push_back(p);
        };
        for (int32_t guard = 0; guard < 200 && empty_ > 0; ++guard) {
            ProverPoint cell{-1, -1};
            if (attacker_to_move) {
                if (win_cells(attacker_, cell) > 0) {
                    line.push_back(cell);
                    break;
                }
                // A move the table holds, or the double threat that needed no search.
                const auto it = table_.find(key(true));
                ProverPoint m{-1, -1};
                if (it != table_.end() && it->second.status == Status::WIN) {
                    m = {it->second.x, it->second.y};
                } else {
                    std::vector<ProverPoint> threats;
                    double_threats(threats);
                    if (!threats.empty()) m = threats[0];
                }
                if (m.x < 0 || b_.cell[m.x][m.y] != 0) break;
                play(m, attacker_);
            } else {
                const int32_t wins = win_cells(attacker_, cell);
                if (wins == 0) {
                    const auto it = table_.find(key(false));
                    if (it == table_.end()) break;
                    const ProverPoint d{it->second.x, it->second.y};
                    if (d.x < 0 || b_.cell[d.x][d.y] != 0) break;
                    play(d, defender_);
                } else {
                    play(cell, defender_);
                }
            }
            attacker_to_move = !attacker_to_move;
        }
        for (auto it = played.rbegin(); it != played.rend(); ++it)
            undo(it->first.x, it->first.y, it->second);
    }
};

} // namespace

ProverBoard prover_board(const Position& position) {
    ProverBoard board;
    board.width = position.width, board.height = position.height;
    for (const PositionStone& s : position.stones)
        board.cell[s.x][s.y] = static_cast<int8_t>(s.c == CELL_OWN        ? 1
                                                   : s.c == CELL_OPPONENT ? 2
                                                                          : BLOCKED);
    return board;
}

bool prover_makes_five(const ProverBoard& board, int32_t x, int32_t y, int32_t side) {
    for (const auto& d : DIRS) {
        int32_t n = 1;
        for (int32_t sign : {1, -1})
            for (int32_t i = 1;; ++i) {
                const int32_t px = x + sign * i * d[0], py = y + sign * i * d[1];
                if (px < 0 || py < 0 || px >= board.width || py >= board.height ||
                    board.cell[px][py] != side)
                    break;
                ++n;
            }
        if (n >= 5) return true;
    }
    return false;
}

ProofResult prove(const ProverBoard& board, int32_t attacker, bool attacker_to_move,
                  const ProverBudget& budget) {
    Searcher searcher(board, attacker, budget);
    return searcher.run(attacker_to_move, true);
}

ProofResult prove_by_numbers(const ProverBoard& board, int32_t attacker, bool attacker_to_move,
                             const ProverBudget& budget) {
    Searcher searcher(board, attacker, budget);
    return searcher.run(attacker_to_move, false);
}
