#pragma once
// Fuzz input for definition readers: each input byte picks one line of a vocabulary (a high byte
// appends a small number), and the text is read as "map.ini" through the engine's block table.
// The libraries are not coverage-instrumented, so raw bytes would rarely form a block; this way
// every run reads real blocks and fields in arbitrary order. Read errors are the expected outcome
// of most inputs and are swallowed.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace Fuzz {

template <std::size_t N>
void loadDefinitionLines(const std::uint8_t* data, std::size_t size, const char* const (&lines)[N], INILoadMode mode)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += lines[data[i] % N];
        if (data[i] >= 224)
            text += std::to_string(data[i] % 3);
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

} // namespace Fuzz
