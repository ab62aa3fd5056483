/*
 * Keeps the movie records and an owning, singly linked list of open streams. The constructor
 * registers the block reader before init loads the files, and a block read comes back through
 * readVideoBlock and readVideo to addVideo. Streams enter by attachStream and leave when their
 * destructor calls unlinkStream, so closing one and closing all share one path.
 */
#include "GameEngine/GameClient/Video/VideoPlayer.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Video/VideoStream.h"

#include <algorithm>
#include <cstddef>

namespace {

void readVideoBlock(INI& ini, void* player)
{
    static_cast<VideoPlayer*>(player)->readVideo(ini);
}

} // namespace

VideoStream::~VideoStream()
{
    if (m_player != nullptr)
        m_player->unlinkStream(this);
}

VideoPlayer::VideoPlayer(DefinitionLoader* definitions) : m_definitions(definitions)
{
    installDefinitionStore(TheVideoPlayer, SlotRule::ALWAYS, this, {{"Video", &readVideoBlock}});
}

VideoPlayer::~VideoPlayer()
{
    // Streams go first: their destructors call back into this player, so none may outlive it.
    closeAllStreams();
    removeDefinitionStore(TheVideoPlayer, this, "Video");
}

void VideoPlayer::init()
{
    if (m_definitions == nullptr)
        return;
    // Order matters: a name in both files ends with VideoFile's record, because addVideo replaces
    // the earlier one.
    for (const char* file : {DefaultVideoFile, VideoFile})
        m_definitions->loadFile(file, DefinitionLoadMode::Overwrite, nullptr);
}

void VideoPlayer::reset()
{
    closeAllStreams();
}

void VideoPlayer::update()
{
    for (VideoStream* stream = m_firstStream; stream != nullptr; stream = stream->next())
        stream->update();
}

VideoStream* VideoPlayer::open(const AsciiString& /*internalName*/)
{
    return nullptr;
}

VideoStream* VideoPlayer::load(const AsciiString& /*internalName*/)
{
    return nullptr;
}

void VideoPlayer::closeAllStreams()
{
    // Ends only because close() destroys the head, whose destructor advances m_firstStream; an
    // override of close must still do so.
    while (m_firstStream != nullptr)
        m_firstStream->close();
}

VideoStream* VideoPlayer::attachStream(std::unique_ptr<VideoStream> stream)
{
    VideoStream* attached = stream.release();
    attached->m_player = this;
    attached->m_next = m_firstStream;
    m_firstStream = attached;
    return attached;
}

void VideoPlayer::unlinkStream(VideoStream* stream)
{
    // Walks the pointers that lead to streams, so the head needs no special case: in C, B, A,
    // removing B writes A into C's m_next.
    for (VideoStream** link = &m_firstStream; *link != nullptr; link = &(*link)->m_next) {
        if (*link == stream) {
            *link = stream->m_next;
            break;
        }
    }
    stream->m_player = nullptr;
    stream->m_next = nullptr;
}

void VideoPlayer::addVideo(const Video& video)
{
    for (Video& known : m_videos) {
        if (known.internalName == video.internalName) {
            known = video;
            return;
        }
    }
    m_videos.push_back(video);
}

void VideoPlayer::removeVideo(const AsciiString& internalName)
{
    const auto found = std::find_if(m_videos.begin(), m_videos.end(),
                                    [&](const Video& known) { return known.internalName == internalName; });
    if (found != m_videos.end())
        m_videos.erase(found);
}

const Video* VideoPlayer::videoAt(int index) const
{
    if (index < 0 || index >= videoCount())
        return nullptr;
    // Points into the vector, so adding a new name or removing a record can invalidate it.
    return &m_videos[static_cast<std::size_t>(index)];
}

const Video* VideoPlayer::findVideo(const AsciiString& internalName) const
{
    for (const Video& known : m_videos)
        if (known.internalName == internalName)
            return &known;
    return nullptr;
}

const FieldParse* VideoPlayer::videoFieldTable() const
{
    static const FieldParse table[] = {
        {"Filename", INI::parseAsciiString, nullptr, offsetof(Video, fileName)},
        {"Comment", INI::parseAsciiString, nullptr, offsetof(Video, comment)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

void VideoPlayer::readVideo(INI& ini)
{
    // Starting from a fresh record means a redefinition without Comment does not inherit the
    // earlier block's comment.
    Video video;
    video.internalName = ini.nextToken();
    ini.parseFields(&video, videoFieldTable());
    addVideo(video);
}
