#include "GameEngine/Common/INI/DefinitionFileLoader.h"
#include "GameEngine/Common/System/EngineLog.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <string>

INIDefinitionLoader::INIDefinitionLoader()
{
    installDefinitionBlockTable();
}

void INIDefinitionLoader::loadFile(std::string_view path, DefinitionLoadMode mode, Xfer* crc)
{
    const std::string name(path);
    INI ini;
    try {
        ini.loadFile(AsciiString(name.c_str()), static_cast<INILoadMode>(mode), crc);
    } catch (ErrorCode) {
        // A missing file passes out as a bare error code, which names no file: say which one it was.
        if (!fileExists(path))
            logFormat(LogCategory::IO, LogLevel::Error, "definition file '%s' not found", name.c_str());
        throw;
    }
}

void INIDefinitionLoader::loadDirectory(std::string_view folder, DefinitionLoadMode mode, Xfer* crc)
{
    INI ini;
    ini.loadDirectory(AsciiString(std::string(folder).c_str()), true, static_cast<INILoadMode>(mode), crc);
}

bool INIDefinitionLoader::fileExists(std::string_view path)
{
    return TheFileSystem != nullptr && TheFileSystem->doesFileExist(path);
}

std::unique_ptr<SubsystemInterface> createDefinitionStore(StartUpStep step)
{
    switch (step) {
    case StartUpStep::GlobalData: return std::make_unique<GlobalData>();
    case StartUpStep::MultiplayerSettings: return std::make_unique<MultiplayerSettings>();
    case StartUpStep::TerrainTypes: return std::make_unique<TerrainTypeCollection>();
    case StartUpStep::TerrainRoads: return std::make_unique<TerrainRoadCollection>();
    default: return nullptr;
    }
}
