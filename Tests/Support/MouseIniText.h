#pragma once
// "Data\INI\Mouse.ini" from a text, for mice read in tests; the reader's error text is kept.

#include "GameEngine/Common/SubsystemInterface.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <string>
#include <string_view>

namespace Tests {

class MouseIniText final : public DefinitionLoader {
public:
    explicit MouseIniText(std::string text) : m_text(std::move(text)) {}
    void loadFile(std::string_view path, DefinitionLoadMode, Xfer*) override
    {
        error = Tests::loadDefinitions(m_text, INI_LOAD_NORMAL, std::string(path).c_str());
    }
    void loadDirectory(std::string_view, DefinitionLoadMode, Xfer*) override {}
    bool fileExists(std::string_view path) override { return path == "Data\\INI\\Mouse.ini"; }
    std::string error;

private:
    std::string m_text;
};

} // namespace Tests
