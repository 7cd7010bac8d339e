// Reading of command parameters: keyword prefixes and scanf-style numbers, always bounded.
#pragma once

#include <cstdint>

// The six whitespace characters the protocol skips.
bool is_space(char c);
const char* skip_spaces(const char* text);

// Case-insensitive prefix test. Returns the text after the keyword with leading whitespace
// skipped, or nullptr when `text` does not start with `keyword`.
const char* match_keyword(const char* keyword, const char* text);

// Reads `text` against a pattern of "%d" conversions, spaces (any run of whitespace, none
// included) and literal characters, stopping at the first mismatch. Stores at most
// `max_count` numbers and returns how many were read. Numbers beyond 32 bits read as the
// nearest limit.
int32_t scan_numbers(const char* text, const char* pattern, int32_t* out, int32_t max_count);

// atoi with clamping: whitespace, an optional sign, digits; no digits give 0.
int32_t parse_clamped_int(const char* text);
