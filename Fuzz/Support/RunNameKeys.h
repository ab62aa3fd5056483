#pragma once
// The name keys of a definition fuzz target live for the whole run, as in the program (keys are only
// ever added); the stores, which are all an input changes, are made anew for each input. A generator
// of its own for every input (two tables of 45,007 buckets) cost more than reading the input.

#include "GameEngine/Common/System/NameKeyGenerator.h"

namespace Fuzz {

// Installs the run's generator; call from LLVMFuzzerInitialize.
inline void useRunNameKeys()
{
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
}

} // namespace Fuzz
