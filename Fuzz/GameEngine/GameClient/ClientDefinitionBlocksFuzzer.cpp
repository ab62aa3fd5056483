// Definition blocks of the game client that mods replace: any text read with the readers of
// "EvaEvent", "DrawGroupInfo", "OnlineChatColors" and 2D "Animation" blocks installed, as start-up
// definitions and then as a map's overrides, must end in a clean load or a reported error.
#include "Fuzz/Support/DefinitionText.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/GameClient/ClientDefinitionStores.h"
#include "GameEngine/GameClient/DrawGroupInfo.h"
#include "GameEngine/GameClient/Eva.h"
#include "GameEngine/GameClient/System/Anim2D.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    Eva eva(nullptr);
    DrawGroupInfo drawGroups;
    DrawGroupInfoReader drawGroupReader(drawGroups);
    ClientDefinitionStores stores;
    Anim2DCollection animations;
    Fuzz::loadDefinitionTextTwice(data, size, "Client.ini");
    return 0;
}
