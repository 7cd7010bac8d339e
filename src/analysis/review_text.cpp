// The review's words and numbers, for the tool and the page's engine alike.
#include "analysis/review_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "analysis/report_json.h"
#include "eval/score.h"

namespace {

// Turns a finished GameReview into text, JSON and SGF properties, and takes the same words and
// marks out of a tree again. open_sgf_game reads the game, strips an earlier review and sets how
// many moves count as assigned; once the moves are judged, close_sgf_game annotates the tree,
// writes it out and builds the JSON. The list of reviewed moves, the game's moves and the move
// nodes are parallel, so one index serves all three. The stripping recognises comments by their
// wording, so a change in move_comment or summary_text must be matched in the patterns
// is_move_paragraph and strip_node look for.
const char* colour_name(int32_t colour) {
    return colour == 1 ? "Black" : "White";
}

// Both the first words of the root summary and the key strip_node finds it by. If the text
// changes, summaries already written with the old words are no longer recognised and stay in the
// file.
constexpr const char* SUMMARY_START = "Review by ombrix-analyse";
// Must equal what move_comment writes for a mark: mark_name with its first letter in upper case,
// then a full stop and a space.
constexpr const char* MARK_WORDS[] = {"Inaccuracy. ", "Mistake. ", "Losing. ", "Missed-win. "};

bool starts_with(const std::string& text, const std::string& start) {
    // A text shorter than the start compares as unequal, since compare clamps the length, so short
    // comments need no check of their own.
    return text.compare(0, start.size(), start) == 0;
}

// Whether a comment paragraph is one this review writes on a move: an optional mark word, then
// "Black h8: ... before, ... after".
bool is_move_paragraph(const std::string& text, bool& marked) {
    std::string rest = text;
    marked = false;
    for (const char* word : MARK_WORDS)
        if (starts_with(rest, word)) {
            rest = rest.substr(std::string(word).size());
            marked = true;
            break;
        }
    // Both score phrases are required as well as the colour, so a person's note such as "Black is
    // better here" is kept.
    return (starts_with(rest, "Black ") || starts_with(rest, "White ")) &&
           rest.find(" before, ") != std::string::npos && rest.find(" after") != std::string::npos;
}

void strip_node(SgfNode& node) {
    bool marked = false;
    if (SgfProperty* comment = sgf_property(node, "C"); comment && !comment->values.empty()) {
        std::string& value = comment->values[0];
        // sgf_add_comment puts a blank line between the review's paragraph and the older text, and
        // the review's own texts hold no blank line, so the first one marks where the review's
        // words end.
        const size_t end = value.find("\n\n");
        // Values are stored with their SGF escapes; the patterns are plain text, so the paragraph
        // is unescaped before it is compared, while the cut is made in the raw value.
        const std::string first = sgf_text(value.substr(0, end));
        if (starts_with(first, SUMMARY_START) || is_move_paragraph(first, marked))
            value = end == std::string::npos ? "" : value.substr(end + 2);
    }
    // Runs after the comment is cut, because it depends on the result: a C left empty is dropped
    // whole, and `marked` decides about BM and DO, which are standard SGF marks that others may
    // have written. The OX properties go without a test.
    std::erase_if(node.properties, [&](const SgfProperty& p) {
        if (p.name == "C") return p.values.empty() || p.values[0].empty();
        if (p.name == "BM" || p.name == "DO") return marked;
        return p.name == "OXB" || p.name == "OXA" || p.name == "OXD" || p.name == "OXM";
    });
}

void strip_tree(SgfTree& tree) {
    for (SgfNode& node : tree.nodes) strip_node(node);
    for (SgfTree& variation : tree.variations) strip_tree(variation);
}

// Gives bare members without braces, so that game_json can place them after the colour in a move's
// object or alone in the "best" object.
std::string point_json(int32_t x, int32_t y, int32_t height) {
    return "\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
           ", \"move\": " + json_string(point_name(x, y, height));
}

// A forced result is scored as SCORE_FIVE less its distance in single moves, and half of that,
// rounded up, is the winner's share. At SCORE_FIVE - 5 this gives (5 + 1) / 2 = 3, at SCORE_FIVE -
// 4 it gives 5 / 2 = 2. The sign is dropped first, so a loss counts the winner's moves too.
int32_t winner_moves(int32_t score) {
    const int32_t size = score < 0 ? -score : score;
    return std::max(1, (SCORE_FIVE - size + 1) / 2);
}

} // namespace

std::string score_text(int32_t score, bool proven) {
    // The exact five is taken before the decisive test, as winner_moves gives at least 1 and would
    // call a finished game "win in 1".
    if (score == SCORE_FIVE || score == -SCORE_FIVE) return score > 0 ? "won" : "lost";
    if (is_decisive(score)) {
        std::string text = score > 0 ? "win" : "loss";
        text += proven ? " in " + std::to_string(winner_moves(score)) : " (estimate)";
        return text;
    }
    // Sixteen bytes hold any int32_t with its sign and the closing zero. Zero takes the plain
    // format and is written "0".
    char text[16];
    std::snprintf(text, sizeof text, score > 0 ? "+%d" : "%d", score);
    return text;
}

std::string score_code(int32_t score, bool proven) {
    if (score == SCORE_FIVE || score == -SCORE_FIVE) return score > 0 ? "W0" : "L0";
    if (is_decisive(score)) {
        std::string code = score > 0 ? "W" : "L";
        code += proven ? std::to_string(winner_moves(score)) : "?";
        return code;
    }
    char text[16];
    std::snprintf(text, sizeof text, score > 0 ? "+%d" : "%d", score);
    return text;
}

std::string line_text(const Candidate& c, int32_t height) {
    std::string out;
    for (int32_t i = 0; i < c.line_length; ++i) {
        if (i > 0) out += ' ';
        out += point_name(c.line_x[i], c.line_y[i], height);
    }
    return out;
}

std::string move_comment(const GameStone& move, const MoveReview& r, int32_t height) {
    std::string text;
    // The mark as the comment's first word, as the page's records read it: "Missed-win. ".
    if (r.mark != Mark::NONE) {
        // This word and the full stop after it are what is_move_paragraph looks for when the file
        // is reviewed again.
        std::string mark = mark_name(r.mark);
        mark[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mark[0])));
        text += mark + ". ";
    }
    char chances[64];
    std::snprintf(chances, sizeof chances, " (%.0f%% -> %.0f%%)",
                  100 * winning_chance(r.before, r.before_proven),
                  100 * winning_chance(r.after, r.after_proven));
    text += std::string(colour_name(move.colour)) + " " + point_name(move.x, move.y, height) +
            ": " + score_text(r.before, r.before_proven) + " before, " +
            score_text(r.after, r.after_proven) + " after" + chances;
    if (r.depth > 0) text += ", depth " + std::to_string(r.depth);
    text += ".";
    // The better move is named when it differs from the move played; annotate_game tests the same
    // condition for OXM, so comment and property agree.
    if (r.has_best && (r.best.x != move.x || r.best.y != move.y)) {
        text += " Best " + point_name(r.best.x, r.best.y, height);
        if (r.mark != Mark::NONE && r.best.line_length > 1)
            text += ", line " + line_text(r.best, height);
        text += ".";
    }
    return text;
}

std::string summary_text(const GameReview& review, ReviewBudget budget) {
    std::string text = std::string(SUMMARY_START) + " at ";
    // A time budget takes precedence over a depth; with neither set, the default review depth is
    // named.
    text += budget.time_ms > 0
                ? std::to_string(budget.time_ms) + " ms a position"
                : "depth " + std::to_string(budget.depth > 0 ? budget.depth : DEFAULT_REVIEW_DEPTH);
    if (review.depth > 0)
        text += " (every move searched to depth " + std::to_string(review.depth) + " or more)";
    text += "; forced results proven by threat search. ";
    return text;
}

std::string game_json(const std::string& file, int32_t number, const Game& game,
                      const GameReview& review) {
    std::string moves;
    // Indexed by colour (1 or 2) and by the mark's number, so row 0 stays empty.
    int32_t by_colour[3][5] = {};
    for (size_t i = 0; i < review.moves.size(); ++i) {
        const MoveReview& r = review.moves[i];
        const GameStone& m = game.moves[i];
        if (i > 0) moves += ", ";
        moves += "{\"colour\": \"" + std::string(m.colour == 1 ? "B" : "W") + "\", " +
                 point_json(m.x, m.y, game.height);
        // An unjudged move closes its object here, with neither scores nor a mark, and is left out
        // of the counts.
        if (!r.judged) {
            moves += ", \"assigned\": true}";
            continue;
        }
        ++by_colour[m.colour][int(r.mark)];
        moves += ", \"before\": " + std::to_string(r.before) +
                 ", \"before_proven\": " + (r.before_proven ? "true" : "false") +
                 ", \"after\": " + std::to_string(r.after) +
                 ", \"after_proven\": " + (r.after_proven ? "true" : "false") +
                 ", \"depth\": " + std::to_string(r.depth) +
                 ", \"mark\": " + json_string(mark_name(r.mark)) + ", \"best\": ";
        if (!r.has_best) {
            moves += "null}";
            continue;
        }
        moves += '{';
        moves += point_json(r.best.x, r.best.y, game.height);
        moves += ", \"line\": " + line_json(r.best, game.height) + "}}";
    }
    std::string summary = "{";
    for (int32_t colour : {1, 2}) {
        summary += colour == 1 ? "\"B\": {" : ", \"W\": {";
        // Starts at 1, so the count for mark number 0 is gathered but not written. Each entry ends
        // in a comma because "lost-in-opening" follows.
        for (int32_t m = 1; m < 5; ++m)
            summary += json_string(mark_name(static_cast<Mark>(m))) + ": " +
                       std::to_string(by_colour[colour][m]) + ", ";
        summary += "\"lost-in-opening\": ";
        summary += review.lost_in_opening[colour] ? "true" : "false";
        summary += ", \"lost-from\": " + std::to_string(review.lost_from[colour]) + "}";
    }
    summary += "}";
    return "{\"file\": " + json_string(file) + ", \"game\": " + std::to_string(number) +
           ", \"depth\": " + std::to_string(review.depth) +
           ", \"assigned\": " + std::to_string(game.assigned) + ", \"moves\": [" + moves +
           "], \"summary\": " + summary + "}";
}

void annotate_game(SgfTree& tree, const std::vector<SgfNode*>& move_nodes, const Game& game,
                   const GameReview& review, ReviewBudget budget) {
    int32_t count[3][5] = {};
    for (size_t i = 0; i < review.moves.size(); ++i) {
        const MoveReview& r = review.moves[i];
        if (!r.judged) continue;
        const GameStone& move = game.moves[i];
        SgfNode& node = *move_nodes[i];
        ++count[move.colour][int(r.mark)];
        sgf_add_comment(node, move_comment(move, r, game.height));
        if (r.mark == Mark::MISSED_WIN || r.mark == Mark::LOSING) sgf_set(node, "BM", "2");
        if (r.mark == Mark::MISTAKE) sgf_set(node, "BM", "1");
        if (r.mark == Mark::INACCURACY) sgf_set(node, "DO", "");
        sgf_set(node, "OXB", score_code(r.before, r.before_proven));
        sgf_set(node, "OXA", score_code(r.after, r.after_proven));
        if (r.depth > 0) sgf_set(node, "OXD", std::to_string(r.depth));
        if (r.has_best && (r.best.x != move.x || r.best.y != move.y))
            sgf_set(node, "OXM", point_name(r.best.x, r.best.y, game.height));
    }
    std::string text = summary_text(review, budget);
    for (int32_t colour : {1, 2}) {
        const int32_t* n = count[colour];
        text += std::string(colour_name(colour)) + ": " + std::to_string(n[int(Mark::MISSED_WIN)]) +
                " missed wins, " + std::to_string(n[int(Mark::LOSING)]) + " losing moves, " +
                std::to_string(n[int(Mark::MISTAKE)]) + " mistakes, " +
                std::to_string(n[int(Mark::INACCURACY)]) + " inaccuracies";
        if (review.lost_in_opening[colour]) text += "; its loss began in the assigned opening";
        if (review.loss_unmarked[colour])
            text += "; its loss is proven after move " + std::to_string(review.lost_from[colour]) +
                    ", and no move before it is known to hold, so none is marked";
        text += colour == 1 ? ". " : ".";
    }
    if (game.assigned > 0)
        text += " The first " + std::to_string(game.assigned) +
                " moves were assigned and are not judged.";
    sgf_add_comment(tree.nodes[0], text);
}

void strip_review(SgfTree& tree) {
    strip_tree(tree);
}

std::string open_sgf_game(SgfRecord& record, int32_t from_move, Game& game,
                          std::vector<SgfNode*>& move_nodes) {
    if (!record.error.empty()) return printable(record.error);
    // The game is read before the stripping, so a record that is refused keeps its earlier review.
    const std::string why = sgf_game(record.tree, game, move_nodes);
    if (!why.empty()) return printable(why);
    // A file reviewed before is reviewed afresh: the earlier review's words and marks go.
    strip_review(record.tree);
    // The larger count wins: with from_move 5 at least 4 moves are assigned, and a longer run
    // found by sgf_game is kept.
    if (from_move > 1) game.assigned = std::max(game.assigned, from_move - 1);
    return "";
}

void close_sgf_game(SgfRecord& record, const std::vector<SgfNode*>& move_nodes, const Game& game,
                    const GameReview& review, ReviewBudget budget, const std::string& file,
                    int32_t number, std::string& sgf, std::string& json) {
    // Must come before write_sgf, which writes the tree as it then stands.
    annotate_game(record.tree, move_nodes, game, review, budget);
    sgf = write_sgf(record.tree);
    json = game_json(file, number, game, review);
}

std::string printable(const std::string& text) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass through unchanged instead of
    // counting as negative and below 0x20. A newline becomes \x0a.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
