// A chunk file from arbitrary bytes read for its "SidesList" chunk (sides, build lists, teams and
// the sides' scripts); a list that was read is validated, saved and loaded, and its script lists
// copied, qualified and shown.
#include "Fuzz/GameEngine/GameLogic/ScriptEngine/ScriptFuzzSupport.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    SidesList& sides = Fuzz::scriptFuzzSides();
    sides.reset();
    bool read = false;
    try {
        CachedFileInputStream stream;
        if (!stream.openBytes(std::string_view(reinterpret_cast<const char*>(data), size)))
            return 0;
        ChunkFileReader file(stream);
        sides.registerParsers(file);
        read = file.parse();
    } catch (ErrorCode) {
        read = false;
    }
    if (read) {
        sides.validateSides();
        Tests::RecordingXfer save;
        sides.xfer(save);
        Tests::ReplayXfer load(save.bytes());
        sides.xfer(load);
        for (int32_t i = 0; i < sides.getNumSides(); ++i)
            if (const ScriptList* list = sides.getSideInfo(i)->getScriptList())
                Fuzz::exerciseScriptList(*list, sides.scriptData().templates);
    }
    sides.reset();
    return 0;
}
