#pragma once
// Definition files from outside (mods, a map's own "map.ini"): the fuzz input read as one file
// through the engine's block table with the readers the target installed, first as start-up
// definitions and then as a map's overrides. A load ends clean or with a reported error (an error
// code or an INIException), never a crash, and the reader is left with no file open.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/RamFileInput.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/SubsystemInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Fuzz {

// One load of the input as the file `name`.
inline void loadDefinitionText(const std::uint8_t* data, std::size_t size, const char* name, INILoadMode mode)
{
    INI ini(definitionBlockTable());
    try {
        ini.loadOpenFile(ramFileInput(data, size, name), name, mode, nullptr);
    } catch (ErrorCode) {
    } catch (const INIException&) {
    }
    check(std::strcmp(ini.getFilename().str(), "None") == 0 && ini.getLineNumber() == 0);
}

// The input as start-up definitions, then as a map's overrides.
inline void loadDefinitionTextTwice(const std::uint8_t* data, std::size_t size, const char* name)
{
    loadDefinitionText(data, size, name, INI_LOAD_NORMAL);
    loadDefinitionText(data, size, name, INI_LOAD_OVERRIDE);
}

// A definition loader whose every file is the input, for readers that load their own file.
class InputDefinitions final : public DefinitionLoader {
public:
    InputDefinitions(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    void loadFile(std::string_view path, DefinitionLoadMode, Xfer*) override
    {
        loadDefinitionText(m_data, m_size, std::string(path).c_str(), INI_LOAD_NORMAL);
    }
    void loadDirectory(std::string_view, DefinitionLoadMode, Xfer*) override {}
    bool fileExists(std::string_view) override { return true; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

} // namespace Fuzz
