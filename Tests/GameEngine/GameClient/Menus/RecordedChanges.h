#pragma once
// What the options screen's pages hand to Accept, as "key = value" or "key reset", recorded by a
// function of the recorder's type; and a window text as plain ASCII for comparisons.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <string>
#include <vector>

namespace Tests {

inline std::vector<std::string>& recordedChanges()
{
    static std::vector<std::string> list;
    return list;
}

inline void recordChange(const AsciiString& key, const AsciiString& value, bool reset)
{
    recordedChanges().push_back(std::string(key.str()) + (reset ? " reset" : " = " + std::string(value.str())));
}

inline std::string asciiText(const UnicodeString& text)
{
    std::string out;
    for (char16_t c : std::u16string(text.str()))
        out += static_cast<char>(c);
    return out;
}

} // namespace Tests
