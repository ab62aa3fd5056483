// The choices of a multiplayer set-up come from definition files that mods replace: any text read
// with the readers of "MultiplayerSettings", "MultiplayerColor", "MultiplayerStartingMoneyChoice"
// and "PlayerTemplate" blocks installed, as start-up definitions and then as a map's overrides, must
// end in a clean load or a reported error.
#include "Fuzz/Support/DefinitionText.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    // The engine's name keys exist before any definition is read; the templates are found by them.
    static NameKeyGenerator* const keys = TheNameKeyGenerator = new NameKeyGenerator;
    (void)keys;
    MultiplayerSettings settings;
    PlayerTemplateStore templates;
    Fuzz::check(TheMultiplayerSettings == &settings);
    Fuzz::loadDefinitionTextTwice(data, size, "Multiplayer.ini");
    return 0;
}
