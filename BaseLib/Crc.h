#pragma once
// CRC-32 of the base library: the reflected IEEE 802.3 polynomial 0xEDB88320 with initial and final
// complement. Name hashes (hash-table buckets, INI sections and keys) use the upper-cased variant.

#include <cstddef>
#include <cstdint>

// CRC-32 of `length` bytes chained through `previousCrc` (0 to start). Feeding a buffer in pieces,
// each call taking the result of the previous one, gives the CRC of the whole buffer.
// A null `data` with a non-zero length returns `previousCrc` unchanged.
uint32_t Compute_CRC32(const void* data, size_t length, uint32_t previousCrc = 0);

// CRC-32 of `text` (zero-terminated) with every character upper-cased (ASCII), chained through
// `seed` the same way: seed 0 gives the plain CRC-32 of the upper-cased text. Null text = empty.
uint32_t Upper_Name_CRC(const char* text, uint32_t seed = 0);
