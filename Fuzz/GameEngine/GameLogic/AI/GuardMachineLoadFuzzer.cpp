// A guard or guard-and-retaliate machine from a save file (see GuardMachineLoadFuzz.h); the first
// byte chooses the machine (even: guard, odd: retaliate), the rest is the save.
#include "Fuzz/GameEngine/GameLogic/AI/GuardMachineLoadFuzz.h"
#include "GameEngine/GameLogic/AI/AIGuardStates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) != 0)
        return fuzzMachineLoad<AIGuardRetaliateMachine, true>(data + 1, size - 1);
    return fuzzMachineLoad<AIGuardMachine, true>(data + 1, size - 1);
}
