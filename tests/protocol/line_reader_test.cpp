// Tests of the line reader: the 255-character cut, carriage returns and the end of input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "protocol/game_state.h"
#include "protocol/line_reader.h"

namespace {

using namespace std::string_literals;

std::string fake_input;
size_t fake_position = 0;

int fake_char() {
    if (fake_position >= fake_input.size()) return EOF;
    return static_cast<unsigned char>(fake_input[fake_position++]);
}

struct ReadCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines; // every line read before the end of input
};

TEST(ProtocolLineReader, ReadsCutsAndStripsLines) {
    const std::string a254(254, 'a'), a255(255, 'a');
    // clang-format off
    const ReadCase cases[] = {
        {"plain lines", "ABOUT\nTURN 7,7\n", {"ABOUT", "TURN 7,7"}},
        {"empty lines", "\n\n", {"", ""}},
        {"crlf", "TURN 7,7\r\n\r\n", {"TURN 7,7", ""}},
        {"only one carriage return is stripped", "A\r\r\n", {"A\r"}},
        {"carriage return inside is kept", "\rA\n", {"\rA"}},
        {"255 characters fit", a255 + "\n", {a255}},
        {"the 256th character is cut", a255 + "b\n", {a255}},
        {"rest of a long line is dropped",
         a255 + std::string(100000, 'b') + "\nNEXT\n", {a255, "NEXT"}},
        {"carriage return as 255th character", a254 + "\rbbb\n", {a254}},
        {"carriage return as 256th character", a255 + "\r\n", {a255}},
        {"partial last line is dropped", "ONE\nTWO", {"ONE"}},
        {"nothing at all", "", {}},
    };
    // clang-format on
    InputSource saved = input_source;
    input_source = fake_char;
    for (const ReadCase& c : cases) {
        fake_input = c.input;
        fake_position = 0;
        std::vector<std::string> lines;
        while (read_line()) lines.emplace_back(game.command_line);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(fake_position, c.input.size()) << c.name << ": input not read to its end";
        EXPECT_FALSE(read_line()) << c.name << ": a read after the end";
    }
    input_source = saved;
}

// A NUL byte ends the line as text, not the reading: the next line starts after the line feed.
TEST(ProtocolLineReader, NulByteDoesNotEndTheLine) {
    InputSource saved = input_source;
    input_source = fake_char;
    fake_input = "\xff\x01"
                 "AB\0CD\nX\n"s;
    fake_position = 0;
    ASSERT_TRUE(read_line());
    EXPECT_STREQ(game.command_line, "\xff\x01"
                                    "AB");
    ASSERT_TRUE(read_line());
    EXPECT_STREQ(game.command_line, "X");
    input_source = saved;
}

} // namespace
