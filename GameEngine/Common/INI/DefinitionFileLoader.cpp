/*
 * Runs a fresh INI reader for each load call and turns the bare error codes it throws into
 * exceptions whose text says what failed. Both load calls catch ErrorCode alone, so an exception
 * of another type passes through unchanged. A separate factory makes the stores of four start-up
 * steps.
 */
#include "GameEngine/Common/INI/DefinitionFileLoader.h"
#include "GameEngine/Common/System/EngineLog.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <string>

INIDefinitionLoader::INIDefinitionLoader()
{
    // Both load methods make their INI after this has run, so their readers find the table in
    // place.
    installDefinitionBlockTable();
}

namespace {

// A bare error code of the reader names no file: the error that reaches the fatal report names the
// file and line (or what else was wrong) and keeps the code.
[[noreturn]] void throwNamed(const INI& ini, const std::string& fileName, ErrorCode code)
{
    // An empty detail is taken to mean that reading never began, so the requested name stands in
    // for it. The code's text follows in brackets either way.
    std::string text = ini.errorDetail();
    if (text.empty())
        text = "definition file '" + fileName + "' not found";
    text += " (";
    text += errorCodeText(code);
    text += ")";
    throw INIException(text.c_str(), code);
}

} // namespace

void INIDefinitionLoader::loadFile(std::string_view path, DefinitionLoadMode mode, Xfer* crc)
{
    // A string_view need not end in a null character, so the copy supplies one for c_str() and for
    // the error text.
    const std::string name(path);
    INI ini;
    try {
        // The cast carries the number over unchanged, so DefinitionLoadMode and INILoadMode must
        // keep equal values for equal modes.
        ini.loadFile(AsciiString(name.c_str()), static_cast<INILoadMode>(mode), crc);
    } catch (ErrorCode code) {
        if (ini.errorDetail().empty())
            logFormat(LogCategory::IO, LogLevel::Error, "definition file '%s' not found", name.c_str());
        throwNamed(ini, name, code);
    }
}

void INIDefinitionLoader::loadDirectory(std::string_view folder, DefinitionLoadMode mode, Xfer* crc)
{
    const std::string name(folder);
    INI ini;
    try {
        ini.loadDirectory(AsciiString(name.c_str()), true, static_cast<INILoadMode>(mode), crc);
    } catch (ErrorCode code) {
        throwNamed(ini, name, code);
    }
}

bool INIDefinitionLoader::fileExists(std::string_view path)
{
    // Before the file system exists every path counts as absent.
    return TheFileSystem != nullptr && TheFileSystem->doesFileExist(path);
}

std::unique_ptr<SubsystemInterface> createDefinitionStore(StartUpStep step)
{
    switch (step) {
    case StartUpStep::GlobalData: return std::make_unique<GlobalData>();
    case StartUpStep::MultiplayerSettings: return std::make_unique<MultiplayerSettings>();
    case StartUpStep::TerrainTypes: return std::make_unique<TerrainTypeCollection>();
    case StartUpStep::TerrainRoads: return std::make_unique<TerrainRoadCollection>();
    // Callers must be ready for null, which means the step has no store here.
    default: return nullptr;
    }
}
