#pragma once
// Helpers of the definition block tests: loading a definition text through the full block table,
// and a global data made in a temporary folder with settings from a table.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INIException.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"
#include "Tests/Support/TempFolder.h"

#include <map>
#include <memory>
#include <string>

namespace Tests {

// Loads `text` as the file `name` with the definition block table. Answers the error: empty when the
// load succeeded, the INIException text, or "code 0x..." for a bare error code.
inline std::string loadDefinitions(std::string_view text, INILoadMode mode = INI_LOAD_NORMAL,
                                   const char* name = "Data\\INI\\Test.ini")
{
    INI ini(definitionBlockTable());
    try {
        ini.loadOpenFile(memoryFile(text, name), name, mode, nullptr);
    } catch (const INIException& error) {
        return error.getMessage();
    } catch (ErrorCode code) {
        char text[32];
        std::snprintf(text, sizeof(text), "code 0x%08X", static_cast<unsigned>(code));
        return text;
    }
    return {};
}

// Older name of the temporary folder, kept for the tests that still use it.
using ScratchFolder = TempFolder;

// Settings for a global data: key -> value; absent keys answer none.
using SettingTable = std::map<std::string, std::string, std::less<>>;

inline GlobalDataEnvironment testEnvironment(const std::string& documents, bool expansion = true)
{
    GlobalDataEnvironment environment;
    environment.commandLine = {"Orvane"};
    environment.documentsFolder = documents;
    environment.expansion = expansion;
    return environment;
}

inline GlobalDataEnvironment::SettingLookup lookupIn(const SettingTable& table)
{
    return [&table](std::string_view key) -> std::optional<std::string> {
        const auto found = table.find(key);
        return found == table.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

} // namespace Tests
