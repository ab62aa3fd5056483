// Map files arrive from other players: the header read of any bytes must end in a map left out or
// a header whose playable area has an extent and at most 1,024 boundaries; the checksum reads every
// byte.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MapHeader header;
    if (readMapHeaderBytes(bytes, header)) {
        Fuzz::check(header.width > 2 * static_cast<int64_t>(header.border));
        Fuzz::check(header.height > 2 * static_cast<int64_t>(header.border));
        Fuzz::check(header.boundaries.size() <= static_cast<std::size_t>(MapCache::MaxBoundaries));
    } else {
        Fuzz::check(header.boundaries.empty() && header.waypoints.empty() && header.width == 0);
    }
    (void)mapBytesChecksum(bytes);
    TheNameKeyGenerator = nullptr;
    return 0;
}
