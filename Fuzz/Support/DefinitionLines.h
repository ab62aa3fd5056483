#pragma once
// Definition texts for the fuzz targets of definition readers. Raw bytes would rarely form a block:
// each input byte picks one line of a target's vocabulary (and, from `numberFrom` on, a small number
// after it), so every run reads real blocks and fields in arbitrary order and nesting.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace Fuzz {

// Reads the text the bytes make as the map's own definition file "map.ini" through the engine's
// block table; a reported error (an error code or an INIException) ends the load.
inline void loadDefinitionLines(const std::uint8_t* data, std::size_t size, std::span<const char* const> lines,
                                unsigned numberFrom, unsigned numberRange, INILoadMode mode)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += lines[data[i] % lines.size()];
        if (data[i] >= numberFrom)
            text += std::to_string(data[i] % numberRange);
        text += '\n';
    }
    auto bytes = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(bytes.get(), text.data(), text.size());
    auto* file = new RAMFile;
    file->openFromBuffer("map.ini", std::move(bytes), text.size());
    INI ini(definitionBlockTable());
    try {
        ini.loadOpenFile(file, "map.ini", mode, nullptr);
    } catch (ErrorCode) {
    } catch (const INIException&) {
    }
}

// The life of definitions from outside: the text read as start-up definitions, then as a map's
// overrides, then the reset between matches, then the map's overrides again; `check` runs after each
// step (it asks the stores whatever must hold), `reset` is the stores' reset.
template <typename Check, typename Reset>
void loadThroughAMatch(const std::uint8_t* data, std::size_t size, std::span<const char* const> lines,
                       unsigned numberFrom, unsigned numberRange, Check check, Reset reset)
{
    loadDefinitionLines(data, size, lines, numberFrom, numberRange, INI_LOAD_NORMAL);
    check();
    loadDefinitionLines(data, size, lines, numberFrom, numberRange, INI_LOAD_OVERRIDE);
    check();
    reset();
    check();
    loadDefinitionLines(data, size, lines, numberFrom, numberRange, INI_LOAD_OVERRIDE);
    check();
}

} // namespace Fuzz
