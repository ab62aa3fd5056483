// A chunk file from arbitrary bytes read for its "PlayerScriptsList" chunks (script lists, groups,
// scripts, conditions, actions and their parameters); every list read is copied, qualified, shown
// and saved.
#include "Fuzz/GameEngine/GameLogic/ScriptEngine/ScriptFuzzSupport.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    SidesList& sides = Fuzz::scriptFuzzSides();
    ScriptData& scripts = sides.scriptData();
    try {
        CachedFileInputStream stream;
        if (!stream.openBytes(std::string_view(reinterpret_cast<const char*>(data), size)))
            return 0;
        ChunkFileReader file(stream);
        file.registerParser("PlayerScriptsList", "", ScriptList::parsePlayerScriptsChunk, &scripts);
        file.parse();
    } catch (ErrorCode) {
    }
    ScriptList* lists[ScriptList::MAX_LISTS] = {};
    const int32_t count = ScriptList::takeReadScriptLists(scripts, lists);
    for (int32_t i = 0; i < count; ++i) {
        Fuzz::exerciseScriptList(*lists[i], scripts.templates);
        delete lists[i];
    }
    scripts.reset();
    return 0;
}
