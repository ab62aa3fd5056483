// The save blocks of the stealth, detector, stealth-field, spy-vision, power-plant, gate, pulse and
// leaflet modules: any bytes loaded into one of them on a live object must load or be refused with
// a save code, a transfer status or an engine error code, never crash. A load that succeeds is
// followed by frames and, while the object lives (a loaded field or pulse may end and remove its
// object), a save.
#include "Fuzz/GameEngine/GameLogic/Object/StealthModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::loadIntoFixture<Fuzz::StealthModuleWorld>(data, size, Fuzz::LOADED_STEALTH_MODULES.size());
}
