#pragma once
// A fuzz target's property check: a broken rule aborts, which libFuzzer reports as a crash with the
// input that caused it.
#include <cstdlib>

namespace Fuzz {

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace Fuzz
