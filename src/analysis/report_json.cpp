// The analysis's results as JSON.
#include "analysis/report_json.h"

#include <cstdio>

// Builds JSON by appending to strings, with no document tree, so each function must place its own
// commas and closing brackets. The two report builders write numbers and flags directly and pass
// every piece of text through the string quoting here. They share the point fields and the
// move-line array, so both reports spell a point the same way.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and pass for control
    // characters; they are copied unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string line_json(const Candidate& candidate, int32_t height) {
    std::string out = "[";
    // A line_length of 0 gives [].
    for (int32_t i = 0; i < candidate.line_length; ++i) {
        if (i > 0) out += ", ";
        out += json_string(point_name(candidate.line_x[i], candidate.line_y[i], height));
    }
    return out + "]";
}

namespace {

// "x", "y" and "move" of a point, without braces.
std::string point_fields(int32_t x, int32_t y, int32_t height) {
    std::string out = "\"x\": ";
    out += std::to_string(x);
    out += ", \"y\": ";
    out += std::to_string(y);
    out += ", \"move\": ";
    out += json_string(point_name(x, y, height));
    return out;
}

} // namespace

std::string analysis_json(const AnalysisReport& report, int32_t height) {
    std::string out = "{\"depth\": ";
    out += std::to_string(report.depth);
    out += ", \"candidates\": [";
    for (int32_t i = 0; i < report.count; ++i) {
        const Candidate& c = report.candidates[i];
        if (i > 0) out += ", ";
        out += '{';
        out += point_fields(c.x, c.y, height);
        out += ", \"score\": ";
        out += std::to_string(c.score);
        out += ", \"ending\": ";
        // The ending's words are kept for proven results; otherwise the key stays, with an empty
        // string.
        out += json_string(c.proven ? ending_words(c.score) : "");
        out += ", \"proven\": ";
        out += c.proven ? "true" : "false";
        out += ", \"estimate\": ";
        out += json_string(estimate_word(c.score, c.proven));
        // Without a defence the key is left out, not set to null.
        if (c.has_defence) {
            out += ", \"defence\": ";
            out += json_string(point_name(c.defence_x, c.defence_y, height));
        }
        out += ", \"line\": ";
        out += line_json(c, height);
        out += '}';
    }
    return out + "]}";
}

std::string position_score_json(const PositionScore& scored, int32_t height) {
    char chance[32];
    // Four decimals: a proven win prints 1.0000, an unproven decisive one 0.9961.
    std::snprintf(chance, sizeof chance, "%.4f", winning_chance(scored.score, scored.proven));
    std::string out = "{\"score\": ";
    out += std::to_string(scored.score);
    out += ", \"chance\": ";
    out += chance;
    out += ", \"ending\": ";
    out += json_string(scored.proven ? ending_words(scored.score) : "");
    out += ", \"proven\": ";
    out += scored.proven ? "true" : "false";
    out += ", \"estimate\": ";
    out += json_string(estimate_word(scored.score, scored.proven));
    out += ", \"depth\": ";
    out += std::to_string(scored.depth);
    out += ", \"best\": ";
    // This brace closes the outer object, as the early return skips the final one.
    if (!scored.has_best) return out + "null}";
    out += '{';
    out += point_fields(scored.best.x, scored.best.y, height);
    out += ", \"line\": ";
    out += line_json(scored.best, height);
    return out + "}}";
}
