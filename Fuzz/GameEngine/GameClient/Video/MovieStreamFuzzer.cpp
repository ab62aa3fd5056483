// Installs an arbitrary file as a mod's movie "Data\Movies\fuzz.bik", opens it through the video
// player by its internal name and renders its frames into a small CPU-memory buffer until the end.
// Properties: an open stream has a picture within the side limit, its frame index never passes the
// frames decoded, rendering writes only inside the buffer (the sanitizer watches the buffer's
// storage), and closing the stream empties the player's list.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/RamFileInput.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/ArchiveSource.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/Video/FFmpegFileSource.h"
#include "GameEngine/GameClient/Video/FFmpegVideoPlayer.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"
#include "Platform/Os/Clock.h"

#include <memory>

namespace {

const uint8_t* g_data = nullptr;
std::size_t g_size = 0;

// A mod holding one movie whose bytes are the current input.
class InputSource final : public Engine::Vfs::ArchiveSource {
public:
    InputSource() : ArchiveSource("FuzzMod")
    {
        Engine::Vfs::ArchiveEntry entry;
        entry.name = "Data\\Movies\\fuzz.bik";
        addEntry(entry);
    }
    File* openEntry(const Engine::Vfs::ArchiveEntry&, int, std::string*) const override
    {
        return Fuzz::ramFileInput(g_data, g_size, "fuzz.bik");
    }
};

struct Player {
    ArchiveFileSystem archives;
    FileSystem files;
    FFmpegVideoPlayer player;

    Player() : player(Os::systemClock(), setup())
    {
        TheArchiveFileSystem = &archives;
        TheFileSystem = &files;
        archives.mountSource(std::make_shared<InputSource>(), MountGroup::Mod, "FuzzMod");
        player.addVideo({"fuzz", "Fuzz", ""});
    }
    static FFmpegVideoPlayerSetup setup()
    {
        FFmpegVideoPlayerSetup made;
        made.demuxers = FFmpegFileSource::MovieFormats; // the seeds are clips of the test containers
        return made;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Never destroyed: the slots and the block readers it fills outlive every input.
    static Player& fixture = *new Player;
    g_data = data;
    g_size = size;
    VideoStream* stream = fixture.player.open("Fuzz");
    if (stream == nullptr)
        return 0;
    Fuzz::check(fixture.player.firstStream() == stream);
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
    stream->close();
    Fuzz::check(fixture.player.firstStream() == nullptr);
    return 0;
}
