#pragma once
// Reading values in text the engine is given (command lines, small settings files, setting
// values): one reader of each, so every place saturates, rejects and compares the same way.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// `text` for a log line or a message: bytes below 32, 127 and above as "\xNN", a backslash as
// itself; at most `limit` bytes of `text` are shown, then "...".
std::string printableText(std::string_view text, std::size_t limit = 256);

// A setting value that says "yes" (any case); false for any other value and for a missing one.
bool isYes(std::string_view value);
bool isYes(const std::optional<std::string>& value);

// ' ', '\t', '\n', '\v', '\f', '\r' (the C locale's isspace, without a locale).
bool isAsciiSpace(char c);

// Reads one "%d" at `pos`: blanks, an optional sign, at least one decimal digit. The value
// saturates at ±2^40 (beyond the range of every int and 32-bit unsigned field), so a caller clamps
// it to its own range. `pos` moves past the digits; false (and `pos` unchanged) when no digit follows.
bool readDecimal(std::string_view text, std::size_t& pos, long long& value);

// The word as a whole number: an optional sign and decimal digits, nothing before or after.
// Saturates like readDecimal; none for any other word.
std::optional<long long> wholeDecimal(std::string_view word);

// readDecimal into an int, clamped to the int range.
bool readDecimalInt(std::string_view text, std::size_t& pos, int& value);
