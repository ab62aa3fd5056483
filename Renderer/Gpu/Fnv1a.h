#pragma once
// 64-bit FNV-1a over bytes; `hash` continues an earlier hash, so several pieces hash as one run.

#include <cstddef>
#include <cstdint>

inline constexpr uint64_t FNV1A64_START = 0xcbf29ce484222325ull;

inline uint64_t Fnv1a64(const void* data, size_t size, uint64_t hash = FNV1A64_START)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}
