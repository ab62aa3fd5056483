// The interface's looks come from definition files that mods replace: any text read with the
// readers of "ControlBarScheme", "ShellMenuScheme" and "WindowTransition" blocks installed, as
// start-up definitions and then as a map's overrides, must end in a clean load or a reported error.
#include "Fuzz/Support/DefinitionText.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/GameClient/GUI/ShellMenuScheme.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    ControlBarSchemeManager controlBarSchemes;
    ShellMenuSchemeManager shellMenuSchemes(nullptr);
    GameWindowTransitionsHandler transitions;
    Fuzz::loadDefinitionTextTwice(data, size, "Interface.ini");
    return 0;
}
