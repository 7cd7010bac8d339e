// Tests of keyword matching and number reading on command parameters.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "protocol/text_scan.h"

namespace {

// The expected parameter is what remains of the text after the keyword and any white space behind
// it. An empty string means the keyword matched with nothing left, which is a different result
// from nullptr.
struct KeywordCase {
    const char* keyword;
    const char* text;
    const char* parameter; // nullptr: no match
};

// A match needs no word boundary: "info" takes the first four letters of "INFORMATION" and leaves
// "RMATION". White space is skipped only after the keyword, so a leading blank in the text
// prevents the match.
TEST(ProtocolTextScan, MatchKeywordIsACaseInsensitivePrefix) {
    // clang-format off
    const KeywordCase cases[] = {
        {"turn", "TURN 7,7", "7,7"},
        {"turn", "Turn7,7", "7,7"},
        {"turn", "turn \t\v\f\r\n 7,7", "7,7"},
        {"turn", "TURNIP", "IP"},
        {"end", "ENDGAME", "GAME"},
        {"info", "INFORMATION", "RMATION"},
        {"about", "ABOUT", ""},
        {"done", "DONE ", ""},
        {"turn", "TUR", nullptr},
        {"turn", "", nullptr},
        {"turn", " TURN 7,7", nullptr},
        {"turn", "TORN", nullptr},
        // Only ASCII letters fold: '_' (0x5F) is not the upper case of DEL (0x7F), nor is
        // '@' that of '`', nor is a byte above 127 a letter.
        {"time_left", "TIME\x7f" "LEFT 5", nullptr},
        {"a`", "A@", nullptr},
        {"turn", "\xd4URN", nullptr},
    };
    // clang-format on
    for (const KeywordCase& c : cases) {
        const char* got = match_keyword(c.keyword, c.text);
        if (c.parameter == nullptr) {
            EXPECT_EQ(got, nullptr) << c.keyword << " / " << c.text;
        } else {
            // A missing match ends the whole test here, so the cases after it are not run.
            ASSERT_NE(got, nullptr) << c.keyword << " / " << c.text;
            EXPECT_STREQ(got, c.parameter) << c.keyword << " / " << c.text;
        }
    }
}

struct ScanCase {
    const char* text;
    const char* pattern;
    std::vector<int32_t> numbers; // the count read is its size
};

// A number skips white space before it, but a comma in the pattern must match at once: "7 ,7"
// stops after one number with "%d,%d". A blank in the pattern matches any run of white space, even
// none, so "%d ,%d" reads both numbers of "15,10". A sign must touch its digits.
TEST(ProtocolTextScan, ScanNumbersReadsLikeScanf) {
    const ScanCase cases[] = {
        {"7,7", "%d,%d", {7, 7}},
        {"  7,  8 rest", "%d,%d", {7, 8}},
        {"7 ,7", "%d,%d", {7}},
        {"7", "%d,%d", {7}},
        {"", "%d,%d", {}},
        {"x,7", "%d,%d", {}},
        {"-3,+4", "%d,%d", {-3, 4}},
        {"- 3", "%d,%d", {}},
        {"+-3", "%d,%d", {}},
        {"007,0", "%d,%d", {7, 0}},
        {"15 10", "%d %d", {15, 10}},
        {"15\t\n10", "%d %d", {15, 10}},
        {"1510", "%d %d", {1510}},
        {"15,10", "%d %d", {15}},
        {"15 , 10", "%d ,%d", {15, 10}},
        {"15,10", "%d ,%d", {15, 10}},
        {"15 10", "%d ,%d", {15}},
        {"3,4,2xyz", "%d,%d,%d", {3, 4, 2}},
        {"3,4", "%d,%d,%d", {3, 4}},
        // Beyond 32 bits: the nearest limit, never wrapped.
        {"2147483647,-2147483648", "%d,%d", {INT_MAX, INT_MIN}},
        {"2147483648,-2147483649", "%d,%d", {INT_MAX, INT_MIN}},
        {"99999999999999999999,1", "%d,%d", {INT_MAX, 1}},
        {"-999999999999999999999999999999999999,-0", "%d,%d", {INT_MIN, 0}},
    };
    for (const ScanCase& c : cases) {
        // No case expects 111, so a slot that is counted but never written shows up as a mismatch.
        int32_t out[3] = {111, 111, 111};
        int32_t count = scan_numbers(c.text, c.pattern, out, 3);
        // Building the vector from the first count slots checks the count and the values in one
        // comparison.
        EXPECT_EQ(std::vector<int32_t>(out, out + count), c.numbers)
            << c.text << " / " << c.pattern;
    }
}

// With room for one number, the result is the count stored, 1, not the three the text could
// supply.
TEST(ProtocolTextScan, ScanNumbersStoresNoMoreThanAsked) {
    int32_t out[2] = {111, 111};
    EXPECT_EQ(scan_numbers("1,2,3", "%d,%d,%d", out, 1), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 111);
}

// Text without a number gives 0, so the result alone cannot tell "abc" from a real zero. Values
// beyond the range stop at the nearest limit: 2147483648 becomes INT_MAX.
TEST(ProtocolTextScan, ParseClampedIntIsAtoiWithinInt32) {
    const std::pair<const char*, int32_t> cases[] = {
        {"500", 500},
        {" \t\v\f\r\n500ms", 500},
        {"+12", 12},
        {"-7", -7},
        {"0005", 5},
        {"12 34", 12},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(parse_clamped_int(text), value) << text;
}

} // namespace
