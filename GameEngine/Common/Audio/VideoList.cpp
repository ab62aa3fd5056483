/*
 * Keeps the movie records in a vector that is searched from front to back; overwriting on a
 * repeated name keeps names unique and indices stable.
 */
#include "GameEngine/Common/Audio/VideoList.h"

void VideoList::addVideo(const Video& video)
{
    for (Video& known : m_videos) {
        if (known.internalName == video.internalName) {
            known = video;
            return;
        }
    }
    // Growth can move the records, so don't keep pointers from videoAt or findVideo across an add.
    m_videos.push_back(video);
}

const Video* VideoList::videoAt(int index) const
{
    if (index < 0 || index >= videoCount())
        return nullptr;
    return &m_videos[static_cast<std::size_t>(index)];
}

const Video* VideoList::findVideo(const AsciiString& internalName) const
{
    for (const Video& known : m_videos)
        if (known.internalName == internalName)
            return &known;
    return nullptr;
}
