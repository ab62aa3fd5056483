// Opens an arbitrary file (held in a RAM file) as a movie stream and renders its frames into a small
// CPU-memory buffer until the end. Properties: an open stream has a picture within the side limit,
// its frame index never passes the frames decoded, and rendering writes only inside the buffer (the
// sanitizer watches the buffer's storage).
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/RamFileInput.h"
#include "GameEngine/GameClient/Video/FFmpegFileSource.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"
#include "Platform/Os/Clock.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    File* file = Fuzz::ramFileInput(data, size, "fuzz.bik");
    auto source = std::make_unique<FFmpegFileSource>();
    if (!source->openOn(file, FFmpegFileSource::MovieFormats))
        return 0;
    std::unique_ptr<FFmpegVideoStream> stream = FFmpegVideoStream::create(std::move(source), Os::systemClock());
    if (!stream)
        return 0;
    Fuzz::check(stream->width() > 0 && stream->width() <= FFmpegVideoStream::MaxPictureSide);
    Fuzz::check(stream->height() > 0 && stream->height() <= FFmpegVideoStream::MaxPictureSide);
    // A small device maximum: a picture larger than the texture must stay inside it.
    MemoryVideoBuffer buffer(VideoBuffer::TYPE_R5G6B5, 32);
    Fuzz::check(buffer.allocate(static_cast<uint32_t>(stream->width()), static_cast<uint32_t>(stream->height())));
    int decoded = 1;
    for (int frames = 0; frames < 64 && !stream->isEndReached(); ++frames) {
        stream->frameRender(&buffer);
        Fuzz::check(!buffer.locked());
        if (stream->frameNext())
            ++decoded;
        Fuzz::check(stream->frameIndex() < decoded);
    }
    stream->frameGoto(0);
    stream->frameRender(&buffer);
    return 0;
}
