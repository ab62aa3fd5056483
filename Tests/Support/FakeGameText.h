#pragma once
// The game text of tests: every label's text is the label itself; `labels` are the labels that
// count as found, `texts` are found with their own text, and the map string files asked for are
// listed.

#include "GameEngine/Common/GameTextInterface.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tests {

class FakeGameText : public GameTextInterface {
public:
    bool labelExists(const AsciiString& label) const override
    {
        return labels.count(label.str()) != 0 || texts.count(label.str()) != 0;
    }
    UnicodeString lookUp(const char* label, bool* found) override
    {
        const auto own = texts.find(label);
        if (found != nullptr)
            *found = labels.count(label) != 0 || own != texts.end();
        UnicodeString text;
        text.setFromAscii(AsciiString(own != texts.end() ? own->second.c_str() : label));
        return text;
    }
    const std::vector<AsciiString>& labelsWithPrefix(const AsciiString&) override { return m_none; }
    void loadMapStrings(const AsciiString& path) override { mapStrings.push_back(path.str()); }
    void unloadMapStrings() override { mapStrings.clear(); }
    void deinit() override {}
    std::set<std::string> labels;
    // Labels found with a text of their own.
    std::map<std::string, std::string> texts;
    std::vector<std::string> mapStrings;

private:
    std::vector<AsciiString> m_none;
};

} // namespace Tests
