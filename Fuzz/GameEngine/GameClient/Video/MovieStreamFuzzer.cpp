// Installs an arbitrary file as a mod's movie "Data\Movies\fuzz.bik", opens it through the video
// player by its internal name and renders its frames into a small CPU-memory buffer until the end.
// Properties: an open stream has a picture within the side limit, its frame index never passes the
// frames decoded, rendering writes only inside the buffer's texture (guard bytes follow it), and
// closing the stream empties the player's list.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/RamFileInput.h"
#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/ArchiveSource.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/Video/FFmpegVideoPlayer.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "Platform/Os/Clock.h"

#include <algorithm>
#include <memory>
#include <vector>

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

// A CPU-memory buffer (the texture size rule with the device maximum given) followed by guard bytes:
// the scaler is not compiled with the sanitizer, so a write past the texture is found by the guard.
class GuardedBuffer final : public VideoBuffer {
public:
    static constexpr std::size_t GuardBytes = 4096;
    static constexpr uint8_t GuardByte = 0xA5;

    GuardedBuffer(uint32_t type, uint32_t maxTextureSize) : VideoBuffer(type), m_maxTextureSize(maxTextureSize) {}
    bool allocate(uint32_t width, uint32_t height) override
    {
        m_width = width;
        m_height = height;
        const TextureSize size = textureSizeFor(width, height, m_maxTextureSize, m_maxTextureSize);
        m_textureWidth = size.width;
        m_textureHeight = size.height;
        m_pitch = size.width * bytesPerPixel(m_type);
        m_texels.assign(std::size_t{m_pitch} * size.height + GuardBytes, GuardByte);
        return m_pitch != 0;
    }
    void free() override {}
    void* lock() override
    {
        m_locked = true;
        return m_texels.data();
    }
    void unlock() override { m_locked = false; }
    bool valid() const override { return !m_texels.empty(); }
    TextureClass* texture() const override { return nullptr; }

    bool locked() const { return m_locked; }
    bool guardIntact() const
    {
        return std::all_of(m_texels.end() - GuardBytes, m_texels.end(), [](uint8_t b) { return b == GuardByte; });
    }

private:
    uint32_t m_maxTextureSize;
    std::vector<uint8_t> m_texels;
    bool m_locked = false;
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
    // A small device maximum: a picture larger than the texture must stay inside it. A small picture
    // also goes into a texture with room beside and below it, which the scaler writes directly.
    GuardedBuffer buffer(VideoBuffer::TYPE_R5G6B5, 32);
    Fuzz::check(buffer.allocate(static_cast<uint32_t>(stream->width()), static_cast<uint32_t>(stream->height())));
    GuardedBuffer roomy(VideoBuffer::TYPE_X8R8G8B8, 1024);
    const bool small = stream->width() <= 256 && stream->height() <= 256;
    if (small)
        Fuzz::check(roomy.allocate(static_cast<uint32_t>(stream->width()), static_cast<uint32_t>(stream->height())));
    auto render = [&] {
        stream->frameRender(&buffer);
        Fuzz::check(!buffer.locked() && buffer.guardIntact());
        if (small) {
            stream->frameRender(&roomy);
            Fuzz::check(!roomy.locked() && roomy.guardIntact());
        }
    };
    int decoded = 1;
    for (int frames = 0; frames < 64 && !stream->isEndReached(); ++frames) {
        render();
        if (stream->frameNext())
            ++decoded;
        Fuzz::check(stream->frameIndex() < decoded);
    }
    stream->frameGoto(0);
    render();
    stream->close();
    Fuzz::check(fixture.player.firstStream() == nullptr);
    return 0;
}
