// The save blocks of the crate kinds, the unit actions built on them and the hijacker's ride: any
// bytes loaded into one of them on a live object must load or be refused with a save code, a
// transfer status or an engine error code, never crash. A load that succeeds is followed by frames
// and, while the object lives (a used-up crate or unit is removed), a save.
#include "Fuzz/GameEngine/GameLogic/Object/CrateModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SmallQuarantine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::loadIntoFixture<Fuzz::CrateModuleWorld>(data, size, Fuzz::LOADED_CRATE_MODULES.size());
}
