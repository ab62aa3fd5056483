// An animated cursor file from arbitrary bytes: the reader refuses or gives frames whose pixel
// buffers match their sizes and whose steps name frames that exist, within the reader's bounds.
#include "Platform/Os/AniCursor.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const std::optional<Os::AniCursor> cursor = Os::readAniCursor(data, size, &error);
    if (!cursor) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (cursor->frames.empty() || cursor->frames.size() > Os::MaxAniFrames ||
        cursor->sequence.size() > Os::MaxAniSteps || cursor->sequence.size() != cursor->rates.size())
        std::abort();
    for (const Os::AniFrame& frame : cursor->frames) {
        if (frame.width == 0 || frame.width > Os::MaxAniFrameSide || frame.height == 0 ||
            frame.height > Os::MaxAniFrameSide || frame.bgra.size() != std::size_t{frame.width} * frame.height * 4)
            std::abort();
    }
    for (const std::uint32_t step : cursor->sequence)
        if (step >= cursor->frames.size())
            std::abort();
    const Os::AniFrame scaled = Os::scaleAniFrame(cursor->frames.front(), 48);
    if (scaled.bgra.size() != 48u * 48u * 4u)
        std::abort();
    return 0;
}
