// The save blocks of the hacker, deploy-style and assault-transport AI modules: any bytes loaded
// into one of them on a live object must load or be refused with a save code, a transfer status or
// an engine error code, never crash. A load that succeeds is followed by frames (a pending order
// runs, a transition ends, members are recruited or dropped), a save and the deletion of what the
// fixture made.
#include "Fuzz/GameEngine/GameLogic/Object/UnitKindAILoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::loadIntoFixture<Fuzz::UnitKindAIWorld>(data, size, Fuzz::UNIT_KIND_AI_FIXTURE_COUNT);
}
