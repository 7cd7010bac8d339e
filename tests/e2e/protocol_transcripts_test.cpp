// Manager sessions played through the real brain: every reply line, in order, and the exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/brain_process.h"
#include "e2e/line_match.h"
#include "support/board_blocks.h"

namespace {

using namespace std::string_literals;

// The input is sent one step at a time and the step's lines are read before the next step, so
// a reply of the main thread cannot overtake the worker's move of an earlier step.
struct Step {
    std::string input;
    std::vector<std::string> output;
};

struct TranscriptCase {
    std::string name;
    std::vector<Step> steps;
    int exit_status; // after the input is closed (or after END)
};

std::string repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

std::vector<std::string> repeat_line(const std::string& line, int times) {
    return std::vector<std::string>(static_cast<size_t>(times), line);
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bytes 1..255 except the line feed, from a fixed generator; the first byte matches no keyword.
std::string binary_noise(int length) {
    std::string noise(1, '\xff');
    uint32_t state = 12345;
    while (static_cast<int>(noise.size()) < length) {
        state = state * 1103515245u + 12345u;
        char c = static_cast<char>((state >> 16) & 0xFF);
        // 0x1A would end the input of a Windows brain (text mode); it has a test of its own.
        if (c != '\n' && c != '\0' && c != '\x1a') noise += c;
    }
    return noise;
}

const std::string ABOUT_LINE =
    R"(name="Ombrix", author="Tarnwick", version="5.5", country="Corvania")";

// With a zero budget the search stops after the first root child: one AB line, then the move.
const std::vector<std::string> ZERO_BUDGET_MOVE = {"MESSAGE AB: D:6 E:0 F:T1Aa S:*", ANY_MOVE};

std::vector<TranscriptCase> transcript_cases() {
    const std::string long_padding(100000, 'x');
    return {
        // --- Matching rule: case-insensitive prefix, first match in table order.
        {"about_and_unknown_lines",
         {{"ABOUT\nabOUT anything\n\nRESTART\nHELLO\n ABOUT\nABOU\n",
           {ABOUT_LINE, ABOUT_LINE, "UNKNOWN command", "UNKNOWN command", "UNKNOWN command",
            "UNKNOWN command", "UNKNOWN command"}}},
         0},
        {"turn_case_and_spacing",
         {{"START 15\nturn 7,7\nSTART 15\nTURN7,7\nSTART 15\nTurn   7,7\nEND\n",
           {"OK", "8,8", "OK", "8,8", "OK", "8,8"}}},
         0},
        {"prefixes_turnip_information_endgame",
         {{"START 15\nTURNIP\nINFORMATION\nPLAYER 2,2\n",
           {"OK", "ERROR bad coordinates", "ERROR bad coordinates"}},
          {"ENDGAME\nABOUT\n", {}}},
         0},
        {"end_waits_for_the_move", {{"START 15\nBEGIN\nEND\nABOUT\n", {"OK", "7,7"}}}, 0},
        {"end_at_once", {{"END\n", {}}}, 0},

        // --- Number reading and coordinates.
        {"turn_bad_coordinates",
         {{"START 15\nTURN 7 ,7\nTURN 7\nTURN\nTURN 15,0\nTURN 0,15\nTURN -1,3\n"
           "TURN 99999999999999999999,3\nTURN 3,-2147483649\nTURN x,y\n",
           {"OK", "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates",
            "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates",
            "ERROR bad coordinates", "ERROR bad coordinates", "ERROR bad coordinates"}},
          // Nothing was placed or counted: this is still the opponent's first stone.
          {"TURN 14,14\nEND\n", {"13,13"}}},
         0},
        {"start_sizes",
         {{"START 15 10\nBEGIN\nSTART 15,10\nBEGIN\nSTART 15\nBEGIN\nSTART 5\nBEGIN\n"
           "START 20\nBEGIN\nSTART 6\t20\nBEGIN\nEND\n",
           {"OK", "7,5", "OK", "7,7", "OK", "7,7", "OK", "2,2", "OK", "10,10", "OK", "3,10"}}},
         0},
        {"start_without_number_first", {{"START\nBEGIN\nEND\n", {"OK", "OK", "10,10"}}}, 0},
        {"start_zero_first", {{"START 0\nBEGIN\nEND\n", {"OK", "OK", "10,10"}}}, 0},
        {"start_without_number_keeps_size",
         {{"START 15\nSTART\nBEGIN\nEND\n", {"OK", "OK", "7,7"}}},
         0},
        {"rectstart_forms",
         {{"RECTSTART 15,10\nBEGIN\nRECTSTART 15 , 10\nBEGIN\nRECTSTART 12,8,99\nBEGIN\nEND\n",
           {"OK", "7,5", "OK", "7,5", "OK", "6,4"}}},
         0},
        {"rectstart_bad_parameters_change_nothing",
         {{"RECTSTART 15\n", {"ERROR bad RECTSTART parameters"}},
          {"START 15\nRECTSTART 10\nRECTSTART 10 12\nRECTSTART\nRECTSTART x,y\nBEGIN\nEND\n",
           {"OK", "ERROR bad RECTSTART parameters", "ERROR bad RECTSTART parameters",
            "ERROR bad RECTSTART parameters", "ERROR bad RECTSTART parameters", "7,7"}}},
         0},
        // Sizes of 20 and below stay as read, even when rejected: a small board, or none.
        {"start_small_sizes_stay",
         {{"START 4\nTURN 4,0\nPLAY 3,3\nSTART 15 0\nPLAY 0,0\nSTART -3\nPLAY 0,0\nTURN 0,0\n"
           "RECTSTART 4,10\nPLAY 3,9\n",
           {"ERROR size of the board", "ERROR bad coordinates", "3,3", "ERROR size of the board",
            "ERROR bad coordinates", "ERROR size of the board", "ERROR bad coordinates",
            "ERROR bad coordinates", "ERROR size of the board", "3,9"}}},
         0},
        // A size above 20 is forgotten: the next command sets up 20 x 20 with its own "OK".
        {"start_above_capacity",
         {{"START 21\nBEGIN\nRECTSTART 10,21\nBEGIN\nSTART 99999999999999999999\nBEGIN\n"
           "START 15\nSTART 25 10\nTURN 19,19\nEND\n",
           {"ERROR size of the board", "OK", "10,10", "ERROR size of the board", "OK", "10,10",
            "ERROR size of the board", "OK", "10,10", "OK", "ERROR size of the board", "OK",
            "18,18"}}},
         0},
        // No cell is on a board of width INT_MIN: the opening's centre is not a move, the search
        // finds no cell either, and the worker refuses the centre it falls back on.
        {"start_below_int_range",
         {{"START -2147483649\nTURN 0,0\nBEGIN\nEND\n",
           {"ERROR size of the board", "ERROR bad coordinates",
            "MESSAGE AB: D:6 E:-2000000 F:0M S:*", "ERROR my move [-1073741824,-1073741824]",
            "-1073741824,-1073741824"}}},
         0},
        {"begin_on_boards_without_cells",
         {{"START 10 0\nBEGIN\nSTART -6\nBEGIN\nEND\n",
           {"ERROR size of the board", "MESSAGE AB: D:6 E:-2000000 F:0M S:*", "ERROR my move [5,0]",
            "5,0", "ERROR size of the board", "MESSAGE AB: D:6 E:-2000000 F:0M S:*",
            "ERROR my move [-3,-3]", "-3,-3"}}},
         0},
        // A searched move on a board with a negative or extreme side: the search has no cell
        // to rank and falls back on the centre, which the worker refuses.
        {"search_on_rejected_sizes",
         {{"INFO timeout_turn 0\nSTART 15\nPLAY 0,0\nPLAY 1,0\nPLAY 2,0\nSTART 5 -3\nBOARD\nDONE\n",
           {"OK", "0,0", "1,0", "2,0", "ERROR size of the board",
            "MESSAGE AB: D:6 E:-2000000 F:0M S:*", "ERROR my move [2,-1]", "2,-1"}},
          {"START -2147483648 5\nBOARD\nDONE\nSTART 5 -2147483649\nBOARD\nDONE\nEND\n",
           {"ERROR size of the board", "MESSAGE AB: D:6 E:-2000000 F:0M S:*",
            "ERROR my move [-1073741824,2]", "-1073741824,2", "ERROR size of the board",
            "MESSAGE AB: D:6 E:-2000000 F:0M S:*", "ERROR my move [2,-1073741824]",
            "2,-1073741824"}}},
         0},

        // --- ensure_board: the implicit 20 x 20 game and its "OK".
        {"turn_before_start", {{"TURN 19,19\nEND\n", {"OK", "18,18"}}}, 0},
        {"begin_before_start", {{"BEGIN\nEND\n", {"OK", "10,10"}}}, 0},
        {"play_before_start", {{"PLAY 19,0\n", {"OK", "19,0"}}}, 0},
        {"takeback_before_start", {{"TAKEBACK 0,0\n", {"OK", "ERROR bad coordinates"}}}, 0},
        {"board_before_start", {{"BOARD\n19,19,2\nDONE\nEND\n", {"OK", "18,18"}}}, 0},

        // --- Stones and the stone counter.
        {"turn_onto_occupied_still_moves",
         // The cell is refused and not counted: the second-stone rule answers the stored last
         // opponent stone, (0, 0) in a fresh process.
         {{"START 15\nBEGIN\nTURN 7,7\nEND\n",
           {"OK", "7,7", "ERROR opponents's move [7,7]", "1,1"}}},
         0},
        {"play_and_occupied_play",
         {{"START 15\nPLAY 3,3\nPLAY 3,3\nPLAY 15,3\nPLAY 3\nPLAY -1,0\n",
           {"OK", "3,3", "ERROR my move [3,3]", "3,3", "ERROR bad coordinates",
            "ERROR bad coordinates", "ERROR bad coordinates"}},
          // Only the first PLAY counted, so TURN makes the third stone of the game.
          {"TURN 8,8\nEND\n", {"8,6"}}},
         0},
        {"takeback",
         {{"START 15\nBEGIN\nTAKEBACK 7,7\nTAKEBACK 7,7\nTAKEBACK 15,0\nTAKEBACK\n",
           {"OK", "7,7", "OK", "ERROR bad coordinates", "ERROR bad coordinates",
            "ERROR bad coordinates"}},
          // The takeback did not uncount the stone: the third-stone rule answers.
          {"TURN 8,8\nEND\n", {"8,6"}}},
         0},
        // A new game empties the board; BEGIN and a rejected size do not.
        {"new_game_board",
         {{"START 15\nPLAY 3,3\nSTART 15\nPLAY 3,3\nBEGIN\nPLAY 3,3\nSTART 4\nPLAY 3,3\n"
           "START 21\nPLAY 3,3\nEND\n",
           {"OK", "3,3", "OK", "3,3", "7,7", "ERROR my move [3,3]", "3,3",
            "ERROR size of the board", "ERROR my move [3,3]", "3,3", "ERROR size of the board",
            "OK", "3,3"}}},
         0},
        // The third-stone generator carries over from game to game: odd, odd, even, even.
        {"third_stone_across_games",
         {{repeat("START 15\nBEGIN\nTURN 8,8\n", 4) + "END\n",
           {"OK", "7,7", "8,6", "OK", "7,7", "8,6", "OK", "7,7", "6,8", "OK", "7,7", "6,8"}}},
         0},

        // --- The BOARD block.
        {"board_block", {{"START 15\nBOARD\n3,3,1\n4,4,2\nDONE\nEND\n", {"OK", "8,6"}}}, 0},
        {"board_occupied_lines_and_kind_3",
         {{"START 15\nBOARD\n3,3,1\n3,3,2\n3,3,1\n3,3,3\n5,5,3\ndone\n",
           {"OK", "ERROR opponents's move [3,3]", "ERROR my move [3,3]", "ERROR winning move [3,3]",
            "1,1"}},
          {"TAKEBACK 5,5\nTAKEBACK 5,5\nPLAY 5,5\n", {"OK", "ERROR bad coordinates", "5,5"}}},
         0},
        {"board_bad_line_then_commands",
         {{"START 15\nBOARD\n3,3,1\n5,5,4\n",
           {"OK", "ERROR x,y,who or DONE expected after BOARD", "1,1"}},
          {"6,6,2\nDONE\n", {"UNKNOWN command", "UNKNOWN command"}},
          // Stones before the bad line stay; the line after it was never a stone.
          {"PLAY 3,3\nPLAY 6,6\n", {"ERROR my move [3,3]", "3,3", "6,6"}}},
         0},
        {"board_block_enders",
         {{"START 15\nBOARD\ndone \nSTART 15\nBOARD\n3,3\nSTART 15\nBOARD\n15,3,1\n"
           "START 15\nBOARD\nEND\nSTART 15\nBOARD\n3,3,0\nEND\n",
           {"OK", "ERROR x,y,who or DONE expected after BOARD", "7,7", "OK",
            "ERROR x,y,who or DONE expected after BOARD", "7,7", "OK",
            "ERROR x,y,who or DONE expected after BOARD", "7,7", "OK",
            "ERROR x,y,who or DONE expected after BOARD", "7,7", "OK",
            "ERROR x,y,who or DONE expected after BOARD", "7,7"}}},
         0},
        // --- Openings the opening rule cannot play: a cell it names that is taken or off the
        // board is never announced; the search moves instead.
        // The engine's own stone only: the second-stone rule answers a stale opponent stone.
        {"board_with_only_the_engines_stone",
         {{"INFO timeout_turn 100\nSTART 15\nBOARD\n1,1,1\nDONE\n",
           concat({"OK"}, ZERO_BUDGET_MOVE)},
          {"START 20\nTURN 19,19\nSTART 10\nBOARD\n1,1,1\nDONE\nEND\n",
           concat({"OK", "18,18", "OK"}, ZERO_BUDGET_MOVE)}},
         0},
        // A handed-over two-stone opening and its mirror images; the third-stone draws of a
        // fresh process (odd, odd, even, even) each name the engine's own stone.
        {"board_two_stone_openings_with_the_third_stone_taken",
         {{"INFO timeout_turn 100\nSTART 15\nBOARD\n8,6,1\n6,6,2\nDONE\n",
           concat({"OK"}, ZERO_BUDGET_MOVE)},
          {"START 15\nBOARD\n6,6,1\n8,6,2\nDONE\n", concat({"OK"}, ZERO_BUDGET_MOVE)},
          {"START 15\nBOARD\n8,8,1\n6,8,2\nDONE\n", concat({"OK"}, ZERO_BUDGET_MOVE)},
          {"START 15\nBOARD\n6,8,1\n6,6,2\nDONE\nEND\n", concat({"OK"}, ZERO_BUDGET_MOVE)}},
         0},
        {"begin_on_a_board_holding_the_centre",
         {{"INFO timeout_turn 100\nSTART 15\nBEGIN\nBEGIN\nEND\n",
           concat({"OK", "7,7"}, ZERO_BUDGET_MOVE)}},
         0},
        {"end_of_input_inside_board", {{"START 15\nBOARD\n3,3,1\n4,4,2\n", {"OK"}}}, 0},
        {"board_that_never_ends",
         {{"START 15\nBOARD\n" + repeat("0,0,3\n", 3000),
           concat({"OK"}, repeat_line("ERROR winning move [0,0]", 2999))}},
         0},

        // --- INFO: silent, keys case-insensitive prefixes, values as atoi with clamping.
        {"info_writes_nothing",
         {{"INFO timeout_turn 500\ninfo TIMEOUT_TURN 500\nINFO max_memory 0\nINFO rule 1\n"
           "INFO foo 3\nINFO\nINFORMATION\nINFO timeout_turn 99999999999999999999\n"
           "INFO time_left -2147483649\n",
           {}}},
         0},
        {"info_timeout_turn_zero",
         {{"INFO timeout_turn 0\nSTART 15\n" + QUIET_BOARD, concat({"OK"}, ZERO_BUDGET_MOVE)}},
         0},
        {"info_key_case_and_no_space",
         {{"info TIMEOUT_TURN0\nSTART 15\n" + QUIET_BOARD, concat({"OK"}, ZERO_BUDGET_MOVE)}},
         0},
        {"info_time_left_without_number",
         {{"INFO time_left\nSTART 15\n" + QUIET_BOARD, concat({"OK"}, ZERO_BUDGET_MOVE)}},
         0},

        // --- Line ends and hostile input.
        {"crlf_lines",
         {{"ABOUT\r\n\r\nSTART 15\r\nBOARD\r\n3,3,1\r\n4,4,2\r\nDONE\r\nPLAY 0,0\r\nEND\r\n",
           {ABOUT_LINE, "UNKNOWN command", "OK", "8,6", "0,0"}}},
         0},
        {"final_line_without_line_end", {{"START 15\nPLAY 3,3\nABOUT", {"OK", "3,3"}}}, 0},
        // Of "START" + spaces + "15", only the first 255 characters count.
        {"line_cut_at_255",
         {{"START" + std::string(249, ' ') + "15\n" + "START" + std::string(248, ' ') +
               "15\nBEGIN\nEND\n",
           {"ERROR size of the board", "OK", "7,7"}}},
         0},
        {"line_of_100000_characters",
         {{std::string(100000, 'A') + "\nTURN 7,7" + long_padding + "\nEND\n",
           {"UNKNOWN command", "OK", "8,8"}}},
         0},
        {"binary_and_nul_bytes",
         {{binary_noise(1000) + "\n\x01\x02\x80\xfe\n" + "\0ABOUT\nABOUT\0junk\n"s +
               "START 15\0 10\nBEGIN\nEND\n"s,
           {"UNKNOWN command", "UNKNOWN command", "UNKNOWN command", ABOUT_LINE, "OK", "7,7"}}},
         0},
    };
}

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const TranscriptCase& c, std::ostream* os) {
    *os << c.name;
}

class E2eProtocol : public testing::TestWithParam<TranscriptCase> {};

TEST_P(E2eProtocol, TranscriptMatches) {
    const TranscriptCase& c = GetParam();
    BrainProcess brain;
    ASSERT_TRUE(brain_start(brain, OMBRIX_BRAIN));
    for (size_t s = 0; s < c.steps.size(); ++s) {
        brain_send(brain, c.steps[s].input);
        for (size_t i = 0; i < c.steps[s].output.size(); ++i) {
            const std::string& want = c.steps[s].output[i];
            std::string got;
            ASSERT_TRUE(brain_read_line(brain, got, 20000))
                << "step " << s << ": no line " << i << ", expected \"" << want << "\"";
            ASSERT_TRUE(line_matches(want, got)) << "step " << s << " line " << i << ": expected \""
                                                 << want << "\", got \"" << got << "\"";
        }
    }
    brain_close_input(brain);
    std::string rest;
    EXPECT_TRUE(brain_read_rest(brain, rest, 20000)) << "output did not end";
    EXPECT_EQ(rest, "") << "output beyond the transcript";
    EXPECT_EQ(brain_wait(brain, 20000), c.exit_status);
    brain_kill(brain);
}

INSTANTIATE_TEST_SUITE_P(Transcripts, E2eProtocol, testing::ValuesIn(transcript_cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
