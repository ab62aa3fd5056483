#pragma once
// Text helpers shared by the settings files: white space is space, tab, carriage return, line feed,
// vertical tab and form feed; case-insensitive means ASCII letters only.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view SettingsWhiteSpace = " \t\r\n\v\f";

// `text` without white space at either end (empty when nothing else is left).
inline std::string_view trimSettingText(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(SettingsWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(SettingsWhiteSpace) - first + 1);
}

// `text` with "A".."Z" lowered; every other byte as it is.
inline std::string lowerSettingKey(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// The decimal number at the start of `text` after white space, an optional "+" and an optional "-"
// (what follows the digits is ignored); none without a digit. Numbers beyond 64 bits saturate.
inline std::optional<int64_t> leadingSettingNumber(std::string_view text)
{
    text = trimSettingText(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = magnitude > (limit - 9) / 10 ? limit : magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    const auto value = static_cast<int64_t>(std::min(magnitude, limit));
    return negative ? -value : value;
}

// Calls `visit(line, ended)` for each line of `text`, cut at every line feed (the feed not included;
// `ended` tells whether one followed). A text that ends with a line feed has no empty last line.
template <typename Visit>
void forEachSettingLine(std::string_view text, Visit&& visit)
{
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        visit(text.substr(0, feed), feed != std::string_view::npos);
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    }
}
