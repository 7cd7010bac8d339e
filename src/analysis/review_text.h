// The review's words and numbers, written once for the command-line tool and the page's
// engine: the comment on each move, the game's summary, its JSON, the machine-readable SGF
// properties, and the removal of an earlier review's own comments and marks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/review.h"
#include "analysis/sgf.h"

// A score for people: "won" / "lost" for a five on the board, "win in 3" / "loss in 2" for a
// proven forced result, "win (estimate)" / "loss (estimate)" for the engine's unproven one, else
// the number with its sign.
std::string score_text(int32_t score, bool proven);

// The same for machines, as the SGF properties OXB and OXA hold it: "W0" / "L0" for a five on
// the board, "W3" / "L2" for a proven forced result in the winner's moves, "W?" / "L?" for an
// unproven one, else "+123" / "-45".
std::string score_code(int32_t score, bool proven);

// The candidate's line in the page's notation, moves separated by spaces.
std::string line_text(const Candidate& candidate, int32_t height);

// The comment on a judged move: its mark, the mover's score before and after (with the
// winning chance), the depth, and the engine's better move (with its line for a marked move).
std::string move_comment(const GameStone& move, const MoveReview& review, int32_t height);

// The game's summary: the budget, the depth reached, each side's marks, and where a loss
// began in the assigned moves.
std::string summary_text(const GameReview& review, ReviewBudget budget);

// {"file", "game", "depth", "assigned", "moves": [...], "summary": {...}}: one game's review.
std::string game_json(const std::string& file, int32_t number, const Game& game,
                      const GameReview& review);

// Writes the review into the game's tree: comments, BM/DO marks, the OXB/OXA/OXD properties
// (score before, after, depth) and OXM (the better move), and the summary on the root.
void annotate_game(SgfTree& tree, const std::vector<SgfNode*>& move_nodes, const Game& game,
                   const GameReview& review, ReviewBudget budget);

// Takes out what an earlier review wrote into the tree (its comment paragraphs, marks and
// properties), keeping every other comment.
void strip_review(SgfTree& tree);

// Reads a record's game for review: "" and the game with its move nodes (an earlier review's
// words taken out, moves before `from_move` assigned), or why it cannot be reviewed (the
// record then stays as it was read).
std::string open_sgf_game(SgfRecord& record, int32_t from_move, Game& game,
                          std::vector<SgfNode*>& move_nodes);

// The reviewed game as SGF (annotated) and as JSON.
void close_sgf_game(SgfRecord& record, const std::vector<SgfNode*>& move_nodes, const Game& game,
                    const GameReview& review, ReviewBudget budget, const std::string& file,
                    int32_t number, std::string& sgf, std::string& json);

// A text with its control bytes written as \xNN, for error messages.
std::string printable(const std::string& text);
