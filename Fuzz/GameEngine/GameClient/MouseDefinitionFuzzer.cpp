// Mouse.ini comes with mods: any text read by the mouse as its "Mouse" settings block and its
// "MouseCursor" blocks must end in a clean load or a reported error, with every cursor's directions
// within 1..8 and the tooltip's fill time above 0 (its fill step divides by it).
#include "Fuzz/Support/DefinitionText.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/GameClient/Input/Win32Mouse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    Win32Mouse mouse;
    Fuzz::InputDefinitions definitions(data, size);
    mouse.readMouseIni(&definitions);
    Fuzz::check(mouse.settings().tooltipFillTime >= 1);
    for (int32_t cursor = 0; cursor < Mouse::CURSOR_COUNT; ++cursor) {
        const int32_t directions = mouse.cursorDef(cursor).directions;
        Fuzz::check(directions >= 1 && directions <= Mouse::MAX_DIRECTIONS);
    }
    return 0;
}
