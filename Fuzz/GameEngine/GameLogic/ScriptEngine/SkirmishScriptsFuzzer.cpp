// A skirmish scripts file from arbitrary bytes ("PlayerScriptsList", "ScriptsPlayers",
// "ScriptTeams") read for the skirmish sides of a map with a civilian side and two player sides.
#include "Fuzz/GameEngine/GameLogic/ScriptEngine/ScriptFuzzSupport.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    SidesList& sides = Fuzz::scriptFuzzSides();
    sides.reset();
    sides.addPlayerByTemplate("FactionCivilian");
    sides.addPlayerByTemplate("FactionRed");
    sides.addPlayerByTemplate("FactionBlue");
    sides.validateSides();
    CachedFileInputStream stream;
    if (sides.copySidesForSkirmish() && stream.openBytes(std::string_view(reinterpret_cast<const char*>(data), size)))
        sides.readSkirmishScripts(stream);
    for (int32_t i = 0; i < sides.getNumSkirmishSides(); ++i)
        if (const ScriptList* list = sides.getSkirmishSideInfo(i)->getScriptList())
            Fuzz::exerciseScriptList(*list, sides.scriptData().templates);
    sides.reset();
    return 0;
}
