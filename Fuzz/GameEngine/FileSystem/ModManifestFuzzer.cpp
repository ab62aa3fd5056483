// mod.txt text and mod list texts from arbitrary bytes.
#include "GameEngine/FileSystem/Mods.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    parseModManifest(text);
    joinModList(splitModList(text));
    formatModListForDisplay(text);
    modListsMatch(text, text.substr(size / 2));
    return 0;
}
