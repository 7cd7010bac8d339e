// Reading of command parameters, always bounded and without undefined behaviour.
#include "protocol/text_scan.h"

#include <limits>

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skip_spaces(const char* text) {
    while (is_space(*text)) ++text;
    return text;
}

namespace {

// Only A to Z change, whatever the locale; other bytes compare exactly.
char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads an optionally signed decimal number at `text`; returns the text after it, or nullptr
// when there is no digit. The value saturates at the 32-bit limits.
const char* read_number(const char* text, int32_t& value) {
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (!is_digit(*text)) return nullptr;
    int64_t magnitude = 0;
    // One above the largest int32_t, so that -2147483648 survives exactly; a positive value that
    // reaches it is lowered by one after the loop.
    constexpr int64_t LIMIT = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; is_digit(*text); ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        // Clamping at each digit keeps the next product near 2.1e10, well inside 64 bits. The loop
        // still consumes the remaining digits, so the returned text starts after the whole number.
        if (magnitude > LIMIT) magnitude = LIMIT; // saturate: never overflows
    }
    int64_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value > std::numeric_limits<int32_t>::max())
        signed_value = std::numeric_limits<int32_t>::max();
    value = static_cast<int32_t>(signed_value);
    return text;
}

} // namespace

// No word boundary is required: "STARTX" matches "START" and yields "X".
const char* match_keyword(const char* keyword, const char* text) {
    for (; *keyword; ++keyword, ++text)
        if (*text == '\0' || ascii_lower(*text) != ascii_lower(*keyword)) return nullptr;
    return skip_spaces(text);
}

int32_t scan_numbers(const char* text, const char* pattern, int32_t* out, int32_t max_count) {
    int32_t count = 0;
    while (*pattern) {
        if (pattern[0] == '%' && pattern[1] == 'd') {
            // Tested before the read, so a full `out` is never written past its end.
            if (count >= max_count) break;
            int32_t value = 0;
            // Spaces before a number are skipped even where the pattern has none: with "%d,%d",
            // "7, 8" gives 2 numbers, but "7 ,8" gives 1, because the comma is compared with the
            // space.
            const char* after = read_number(skip_spaces(text), value);
            if (!after) break;
            out[count++] = value;
            text = after;
            pattern += 2;
        } else if (is_space(*pattern)) {
            text = skip_spaces(text);
            ++pattern;
        } else {
            // The terminating NUL differs from every literal, so the scan cannot run past the end
            // of the text.
            if (*text != *pattern) break;
            ++text;
            ++pattern;
        }
    }
    return count;
}

int32_t parse_clamped_int(const char* text) {
    int32_t value = 0;
    // Text after the digits is ignored: "12abc" gives 12.
    return read_number(skip_spaces(text), value) ? value : 0;
}
