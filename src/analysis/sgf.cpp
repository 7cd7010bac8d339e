// SGF records: reading collections, writing them back, and the game of a tree's main line.
#include "analysis/sgf.h"

#include <cctype>

#include "protocol/game_state.h"

namespace {

// Variations nested deeper than this are not a game record: the reader stops there rather than
// recurse without bound.
constexpr int32_t MAX_NESTING = 200;
// Without SZ a gomoku record is on the common 15 x 15 board.
constexpr int32_t DEFAULT_SIZE = 15;

// A recursive parser over `text`, which it holds by reference, so the string must outlive it. `at`
// is the next unread byte. value, node and tree each start on their opening character, which the
// caller has checked, and on success leave `at` behind what they read. A false return passes up
// through all of them.
struct Reader {
    const std::string& text;
    size_t at = 0;
    std::string error;

    void skip_space() {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    }
    // Keeps the first error and counts bytes from 1, so a failure at index 0 reads "at byte 1".
    // Returns false so that callers can report and leave in one statement.
    bool fail(const std::string& why) {
        if (error.empty()) error = why + " at byte " + std::to_string(at + 1);
        return false;
    }
    bool value(std::string& out) {
        ++at; // '['
        for (; at < text.size() && text[at] != ']'; ++at) {
            // A backslash is copied together with the byte after it, so an escaped bracket does
            // not end the value: [a\]b] is kept as a\]b, escapes included, and can be written back
            // unchanged.
            if (text[at] == '\\' && at + 1 < text.size()) out += text[at++];
            out += text[at];
        }
        if (at >= text.size()) return fail("unclosed value");
        ++at; // ']'
        return true;
    }
    // Reads properties until something other than a letter comes; tree decides whether that byte
    // is allowed. A node without properties is accepted.
    bool node(SgfNode& node) {
        ++at; // ';'
        for (skip_space(); at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]));
             skip_space()) {
            SgfProperty property;
            while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])))
                property.name += text[at++];
            skip_space();
            if (at >= text.size() || text[at] != '[')
                return fail("property " + property.name + " without a value");
            // One name may have several values: AB[aa][bb] becomes one property with two.
            while (at < text.size() && text[at] == '[') {
                property.values.emplace_back();
                if (!value(property.values.back())) return false;
                skip_space();
            }
            node.properties.push_back(std::move(property));
        }
        return true;
    }
    bool tree(SgfTree& tree, int32_t nesting) {
        // read_sgf starts at 0, so level 200 is still read and level 201 refused.
        if (nesting > MAX_NESTING) return fail("variations nested too deep");
        ++at; // '('
        skip_space();
        if (at >= text.size() || text[at] != ';') return fail("a game tree without a node");
        while (at < text.size() && text[at] == ';') {
            tree.nodes.emplace_back();
            // The new node is filled in place before the next is added, as growing the vector may
            // move its elements.
            if (!node(tree.nodes.back())) return false;
        }
        for (skip_space(); at < text.size() && text[at] == '('; skip_space()) {
            tree.variations.emplace_back();
            // `this->` is needed because the parameter `tree` hides the method of the same name.
            if (!this->tree(tree.variations.back(), nesting + 1)) return false;
        }
        if (at >= text.size()) return fail("unclosed game tree");
        if (text[at] != ')') return fail(std::string("unexpected '") + text[at] + "'");
        ++at;
        return true;
    }
};

// Where reading goes on after a broken tree: the next "(;" at the start of a line or after ")".
size_t next_tree(const std::string& text, size_t from) {
    for (size_t at = text.find("(;", from); at != std::string::npos; at = text.find("(;", at + 1)) {
        // Steps back over blanks, so an indented tree still counts as starting its line, while a
        // "(;" in the middle of a sentence is passed over.
        size_t before = at;
        while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
        if (before == 0 || text[before - 1] == '\n' || text[before - 1] == '\r' ||
            text[before - 1] == ')')
            return at;
    }
    // With no further tree the end of the text is returned, which ends the loop in read_sgf.
    return text.size();
}

void write_tree(const SgfTree& tree, std::string& out) {
    out += '(';
    for (const SgfNode& node : tree.nodes) {
        out += ';';
        for (const SgfProperty& property : node.properties) {
            out += property.name;
            for (const std::string& value : property.values) {
                out += '[';
                // Written without escaping, since values are held in escaped form; escaping here
                // would double every backslash.
                out += value;
                out += ']';
            }
        }
    }
    for (const SgfTree& variation : tree.variations) write_tree(variation, out);
    out += ')';
}

// A point "xy" of two letters 'a' + x, 'a' + y (y from the top).
bool read_point(const std::string& value, int32_t& x, int32_t& y) {
    if (value.size() != 2 || !std::islower(static_cast<unsigned char>(value[0])) ||
        !std::islower(static_cast<unsigned char>(value[1])))
        return false;
    // 'a' is 0, so "hh" is 7, 7 and 'o' is 14, the last line of a 15 board. The board's size is
    // not looked at here.
    x = value[0] - 'a', y = value[1] - 'a';
    return true;
}

// The set-up stones of an AB or AW value: a point, or a rectangle "ab:cd" of points.
bool read_setup(const std::string& value, int32_t colour, std::vector<GameStone>& stones) {
    int32_t x1, y1, x2, y2;
    const size_t colon = value.find(':');
    if (colon == std::string::npos) {
        if (!read_point(value, x1, y1)) return false;
        stones.push_back({x1, y1, colour});
        return true;
    }
    if (!read_point(value.substr(0, colon), x1, y1) || !read_point(value.substr(colon + 1), x2, y2))
        return false;
    // The corners may come in either order and both are included: "ab:cd" covers x 0 to 2 and y 1
    // to 3, nine stones.
    for (int32_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
        for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            stones.push_back({x, y, colour});
    return true;
}

// A size value: "15" or "15:10" (columns, rows).
bool read_size(const std::string& value, int32_t& width, int32_t& height) {
    // `count` is the index of the number being read; the colon moves it to 1, and a second colon
    // is refused.
    int32_t numbers[2] = {0, 0}, count = 0;
    for (char c : value) {
        if (c == ':' && count == 0) {
            count = 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && numbers[count] < 1000) {
            numbers[count] = numbers[count] * 10 + (c - '0');
        } else {
            return false;
        }
    }
    if (value.empty() || value.back() == ':') return false;
    // A single number means a square board: "15" gives 15 by 15, "15:10" gives 15 columns and 10
    // rows.
    width = numbers[0], height = count == 1 ? numbers[1] : numbers[0];
    return true;
}

} // namespace

std::vector<SgfRecord> read_sgf(const std::string& text) {
    std::vector<SgfRecord> records;
    Reader reader{text, 0, ""};
    for (reader.skip_space(); reader.at < text.size(); reader.skip_space()) {
        SgfRecord record;
        // One reader serves the whole collection, and fail keeps an error already set, so the last
        // tree's error must be cleared first.
        reader.error.clear();
        if (text[reader.at] != '(') {
            reader.fail(std::string("unexpected '") + text[reader.at] + "'");
        } else {
            reader.tree(record.tree, 0);
        }
        if (!reader.error.empty()) {
            record.error = reader.error;
            // Searching from the byte after the failure makes sure the loop moves on.
            reader.at = next_tree(text, reader.at + 1);
        }
        // Broken trees are stored too, with their error, so the records keep the order of the
        // text.
        records.push_back(std::move(record));
    }
    return records;
}

std::string write_sgf(const SgfTree& tree) {
    std::string out;
    write_tree(tree, out);
    return out;
}

std::string sgf_text(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // Skips the backslash and takes the next byte as it is: a\]b becomes a]b. A lone backslash
        // at the end is kept.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

std::string sgf_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        // These two are what Reader::value treats specially, so escaped text reads back as one
        // value and sgf_text returns the original.
        if (c == ']' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Gives the first property of that name. The pointer leads into the node's vector and may dangle
// once a property is added or removed.
SgfProperty* sgf_property(SgfNode& node, const std::string& name) {
    for (SgfProperty& property : node.properties)
        if (property.name == name) return &property;
    return nullptr;
}

void sgf_set(SgfNode& node, const std::string& name, const std::string& value) {
    if (SgfProperty* property = sgf_property(node, name)) {
        property->values = {value};
        return;
    }
    node.properties.push_back({name, {value}});
}

void sgf_add_comment(SgfNode& node, const std::string& text) {
    SgfProperty* comment = sgf_property(node, "C");
    if (comment == nullptr || comment->values.empty()) {
        sgf_set(node, "C", sgf_escape(text));
        return;
    }
    // The new text alone is escaped, as the old value already is. The blank line is what
    // strip_node later cuts at.
    comment->values[0] = sgf_escape(text) + "\n\n" + comment->values[0];
    comment->values.resize(1);
}

std::string sgf_game(SgfTree& tree, Game& game, std::vector<SgfNode*>& move_nodes) {
    game = Game{};
    game.width = game.height = DEFAULT_SIZE;
    move_nodes.clear();
    bool size_read = false;
    // Follows the main line: the nodes of a tree, then its first variation, down to a tree without
    // any. Other variations are not looked at.
    for (SgfTree* part = &tree; part != nullptr;
         part = part->variations.empty() ? nullptr : &part->variations[0]) {
        for (SgfNode& node : part->nodes) {
            bool moved = false;
            for (const SgfProperty& property : node.properties) {
                const std::string& name = property.name;
                const std::string first =
                    property.values.empty() ? "" : sgf_text(property.values[0]);
                if (name == "GM" && first != "4") return "GM[" + first + "] is not gomoku (GM[4])";
                if (name == "SZ") {
                    if (size_read || !read_size(first, game.width, game.height))
                        return "bad SZ[" + first + "]";
                    size_read = true;
                }
                if (name == "AB" || name == "AW") {
                    // `move_nodes` holds the moves met so far, so this refuses stones placed once
                    // play has begun, which a start position plus a list of moves could not
                    // express.
                    if (!move_nodes.empty()) return "set-up stones after the first move";
                    for (const std::string& value : property.values)
                        if (!read_setup(sgf_text(value), name == "AB" ? 1 : 2, game.setup))
                            return "bad point " + name + "[" + value + "]";
                }
                if (name == "B" || name == "W") {
                    GameStone move{0, 0, name == "B" ? 1 : 2};
                    // One move to a node keeps game.moves and move_nodes parallel and gives each
                    // move its own place for comment and marks.
                    if (moved) return "two moves in one node";
                    if (first.empty() || first == "tt") return "a pass";
                    if (!read_point(first, move.x, move.y))
                        return "bad point " + name + "[" + first + "]";
                    game.moves.push_back(move);
                    move_nodes.push_back(&node);
                    moved = true;
                }
            }
        }
    }
    // Moves a match runner assigned carry the comment "opening move": the leading run of them.
    for (SgfNode* node : move_nodes) {
        // Stops at the first move without the phrase, so a later "opening move" is not counted.
        // open_sgf_game strips the old review after this count.
        const SgfProperty* comment = sgf_property(*node, "C");
        if (comment == nullptr || comment->values.empty() ||
            sgf_text(comment->values[0]).find("opening move") == std::string::npos)
            break;
        ++game.assigned;
    }
    return check_game(game);
}
