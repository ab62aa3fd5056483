// The save blocks of the hazard-cleanup, heal-pad seeking, pilot, demolition-trap and hunting updates: any
// bytes loaded into one of them on a live object must load or be refused with a save code, a
// transfer status or an engine error code, never crash. A load that succeeds is followed by frames
// and, while the object lives (a loaded trap may go off and die), a save.
#include "Fuzz/GameEngine/GameLogic/Object/UnitActionModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::loadIntoFixture<Fuzz::UnitActionModuleWorld>(data, size, Fuzz::LOADED_UNIT_ACTION_MODULES.size());
}
