#pragma once
// Reading numbers and blanks in text the engine is given (command lines, small settings files):
// one reader, so every place saturates and rejects the same way.

#include <cstddef>
#include <optional>
#include <string_view>

// ' ', '\t', '\n', '\v', '\f', '\r' (the C locale's isspace, without a locale).
bool isAsciiSpace(char c);

// Reads one "%d" at `pos`: blanks, an optional sign, at least one decimal digit. The value
// saturates at ±2^40 (beyond the range of every int and 32-bit unsigned field), so a caller clamps
// it to its own range. `pos` moves past the digits; false (and `pos` unchanged) when no digit follows.
bool readDecimal(std::string_view text, std::size_t& pos, long long& value);

// The word as a whole number: an optional sign and decimal digits, nothing before or after.
// Saturates like readDecimal; none for any other word.
std::optional<long long> wholeDecimal(std::string_view word);
