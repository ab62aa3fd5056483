// A dock machine from a save file (see GuardMachineLoadFuzz.h).
#include "Fuzz/GameEngine/GameLogic/AI/GuardMachineLoadFuzz.h"
#include "GameEngine/GameLogic/AI/AIDockStates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    return fuzzMachineLoad<AIDockMachine>(data, size);
}
