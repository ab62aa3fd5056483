// The movie list comes from "Video" blocks of the definition files, which mods replace: any text read
// with the engine's block table while a video player reads those blocks must end in a clean load or a
// reported error, never a crash or a hang. Afterwards the list holds at most one record per internal
// name, each found by that name, and opening each one (no file system: nothing is found) gives null.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/RamFileInput.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/GameClient/Video/FFmpegVideoPlayer.h"
#include "GameEngine/Settings/XferCRC.h"
#include "Platform/Os/Clock.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    // Never destroyed: it stays the reader of the "Video" blocks for every input.
    static FFmpegVideoPlayer& player = *new FFmpegVideoPlayer(Os::systemClock(), FFmpegVideoPlayerSetup{});
    while (player.videoCount() > 0)
        player.removeVideo(player.videoAt(0)->internalName);

    INI ini(definitionBlockTable());
    XferCRC crc;
    try {
        ini.loadOpenFile(Fuzz::ramFileInput(data, size, "Video.ini"), "Video.ini", INI_LOAD_NORMAL, &crc);
    } catch (ErrorCode) {
    } catch (const INIException&) {
    }
    Fuzz::check(std::strcmp(ini.getFilename().str(), "None") == 0 && ini.getLineNumber() == 0);

    std::set<std::string> names;
    for (int i = 0; i < player.videoCount(); ++i) {
        const Video* video = player.videoAt(i);
        Fuzz::check(video != nullptr && names.insert(video->internalName.str()).second);
        Fuzz::check(player.findVideo(video->internalName) == video);
        Fuzz::check(player.open(video->internalName) == nullptr);
    }
    Fuzz::check(player.videoAt(player.videoCount()) == nullptr && player.firstStream() == nullptr);
    return 0;
}
