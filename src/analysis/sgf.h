// SGF records: collections read into game trees that keep every property as written, written
// back with what the review adds, and the gomoku game of a tree's main line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/review.h"

// A property with its values as written between the brackets (escapes kept).
struct SgfProperty {
    std::string name;
    std::vector<std::string> values;
};

struct SgfNode {
    std::vector<SgfProperty> properties;
};

// A game tree: its sequence of nodes, then its variations (the first is the main line).
struct SgfTree {
    std::vector<SgfNode> nodes;
    std::vector<SgfTree> variations;
};

// One game tree of a collection; `error` says why it could not be read ("" when it could).
struct SgfRecord {
    SgfTree tree;
    std::string error;
};

// Reads every game tree of a collection. A tree that breaks the syntax gets its error, and the
// reading goes on at the next "(;" that begins a line or follows a ")".
std::vector<SgfRecord> read_sgf(const std::string& text);

// The tree in SGF, the properties and values as they were read or set.
std::string write_sgf(const SgfTree& tree);

// A value's text without its escapes, and a text escaped as a value.
std::string sgf_text(const std::string& value);
std::string sgf_escape(const std::string& text);

// The property of a node, or nullptr.
SgfProperty* sgf_property(SgfNode& node, const std::string& name);

// Sets a property to one value (escaped text), replacing any value it had.
void sgf_set(SgfNode& node, const std::string& name, const std::string& value);

// Adds a paragraph to the node's comment, before what it held: readers take a comment's first
// words for the review's mark.
void sgf_add_comment(SgfNode& node, const std::string& text);

// The gomoku game of the tree's main line: size, set-up stones and moves, and the nodes that
// hold the moves. Returns "" or why it is not a game that can be reviewed.
std::string sgf_game(SgfTree& tree, Game& game, std::vector<SgfNode*>& move_nodes);
