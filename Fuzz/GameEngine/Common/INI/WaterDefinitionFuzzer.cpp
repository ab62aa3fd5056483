// Water looks come from definition files that mods and maps replace: any text read with the readers
// of "WaterSet" and "WaterTransparency" blocks installed, as start-up definitions and then as a map's
// overrides, must end in a clean load or a reported error.
#include "Fuzz/Support/DefinitionText.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/WaterSettings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    WaterSettings water;
    Fuzz::loadDefinitionTextTwice(data, size, "Water.ini");
    return 0;
}
