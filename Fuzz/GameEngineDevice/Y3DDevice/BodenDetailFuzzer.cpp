// The ground-kind table of terrain textures from arbitrary text, asked for a few names.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    GroundDetailNames names;
    names.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* name : {"", "Rock.tga", "a"})
        names.kindOf(name);
    for (const GroundDetailNames::Entry& entry : names.entries())
        names.kindOf(entry.key);
    return 0;
}
