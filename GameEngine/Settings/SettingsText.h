#pragma once
// Text helpers shared by the settings files: white space is space, tab, carriage return, line feed,
// vertical tab and form feed; case-insensitive means ASCII letters only.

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
