#pragma once
// Bounded inflation of the compressed data in archives and tagged game files. Outside data may
// claim any size and may be built to expand far beyond it, so:
// - a claimed size above MaxInflatedBytes is refused before anything is inflated;
// - the output grows in steps as bytes really come out (from 1 MiB, doubled up to the claimed
//   size), so a stream that stops early never makes the full claim allocated;
// - the first bytes can be checked (a format's magic) before the rest is inflated.
// Whole-file reads (File::readEntireAndClose, RAMFile copies) obey the same cap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Largest file an archive entry or tagged block may inflate to, and the largest whole-file read:
// 512 MiB.
constexpr std::size_t MaxInflatedBytes = std::size_t(512) << 20;

// Deflate expands at most 1,032 : 1; a claimed size above packed x 1,032 + 64 is not deflate data.
constexpr uint64_t MaxDeflateRatio = 1032;
constexpr uint64_t MaxDeflateSlack = 64;
constexpr bool fitsDeflateRatio(uint64_t packed, uint64_t inflated)
{
    return inflated <= packed * MaxDeflateRatio + MaxDeflateSlack;
}

enum class InflateFormat { Zlib, RawDeflate };

// Inflates `packed` into exactly `size` bytes. When `magic` is not empty, the output must begin with
// it; that is checked as soon as its bytes are out. False with the reason in `reason` (when given)
// for a size above the cap or beyond the deflate ratio, damaged data, another size than claimed,
// another magic, or memory refused.
bool inflateBounded(const void* packed, std::size_t packedBytes, std::size_t size, InflateFormat format,
                    std::string_view magic, std::unique_ptr<char[]>& out, std::string* reason = nullptr);
