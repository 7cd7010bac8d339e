// Expected-line notation shared by the transcripts and the recorded sessions.
#include "e2e/line_match.h"

#include <cstdio>

namespace {

// "x,y" with both coordinates from 0 to 19, written without padding or sign.
bool is_move_line(const std::string& line) {
    int x = -1, y = -1;
    char rest = 0;
    if (line.empty() || line[0] < '0' || line[0] > '9') return false;
    if (std::sscanf(line.c_str(), "%d,%d%c", &x, &y, &rest) != 2) return false;
    return line == std::to_string(x) + "," + std::to_string(y) && x < 20 && y >= 0 && y < 20;
}

} // namespace

bool line_matches(const std::string& expected, const std::string& actual) {
    if (expected == ANY_MOVE) return is_move_line(actual);
    const size_t star = expected.find("S:*");
    if (star == std::string::npos) return expected == actual;
    const size_t digits = star + 2;
    if (actual.compare(0, digits, expected, 0, digits) != 0 || actual.size() <= digits)
        return false;
    size_t i = digits + (actual[digits] == '-' ? 1 : 0);
    if (i >= actual.size()) return false;
    for (; i < actual.size(); ++i)
        if (actual[i] < '0' || actual[i] > '9') return false;
    return true;
}
