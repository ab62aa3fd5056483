#pragma once
// Random bytes from the operating system's secure generator, for game ids, keys and counters.
// Never for anything the simulation reads: the logic draws from its own seeded generator.

#include <cstddef>

namespace Os {

// Fills `size` bytes at `buffer`; false (buffer contents unspecified) when the system refuses.
bool secureRandomBytes(void* buffer, std::size_t size);

} // namespace Os
