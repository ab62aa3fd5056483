/*
 * Opens, advances and ends the movies shown in windows. playMovie builds a record from a stream, a
 * buffer of the stream's size and the window's reference, and files it under the reference's
 * serial. update then takes at most one frame per record and call, and moves the record between
 * its states. Stopping a movie means erasing its record, whose destructor takes the buffer from
 * the window and closes the stream.
 */
#include "GameEngine/GameClient/GUI/WindowVideoManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameClient/Video/VideoStream.h"
#include "GameEngine/GameClient/VideoBuffer.h"

WindowVideo::WindowVideo(int32_t playType, WindowRef window, std::unique_ptr<VideoBuffer> buffer, VideoStream* stream,
                         const AsciiString& movieName)
    : m_playType(playType), m_window(window), m_buffer(std::move(buffer)), m_stream(stream), m_movieName(movieName)
{}

WindowVideo::~WindowVideo()
{
    // The window was given a raw pointer to the buffer, so it is taken away here, while m_buffer
    // still lives: members are destroyed after this body has run.
    attachBuffer(false);
    if (m_stream != nullptr)
        m_stream->close();
}

GameWindow* WindowVideo::window() const
{
    return TheWindowManager != nullptr ? TheWindowManager->resolve(m_window) : nullptr;
}

void WindowVideo::attachBuffer(bool attached)
{
    if (GameWindow* shown = window())
        shown->getInstanceData()->setVideoBuffer(attached ? m_buffer.get() : nullptr);
}

WindowVideoManager::WindowVideoManager() = default;

WindowVideoManager::~WindowVideoManager()
{
    reset();
}

void WindowVideoManager::reset()
{
    m_videos.clear();
}

void WindowVideoManager::playMovie(GameWindow* window, const AsciiString& movieName, int32_t playType)
{
    if (window == nullptr || TheWindowManager == nullptr)
        return;
    // Must precede attaching the new buffer. If the assignment at the end replaced the old record
    // instead, that record's destructor would run last and detach the new buffer.
    stopMovie(window);
    if (TheVideoPlayer == nullptr)
        return;
    VideoStream* stream = TheVideoPlayer->open(movieName);
    if (stream == nullptr)
        return;
    std::unique_ptr<VideoBuffer> buffer = TheDisplay != nullptr ? TheDisplay->createVideoBuffer() : nullptr;
    // The sizes are tested before the casts, since a width of -1 would turn into 4294967295. No
    // WindowVideo owns the stream yet, so this path closes it by hand.
    if (buffer == nullptr || stream->width() <= 0 || stream->height() <= 0 ||
        !buffer->allocate(static_cast<uint32_t>(stream->width()), static_cast<uint32_t>(stream->height()))) {
        stream->close();
        return;
    }
    const WindowRef ref = TheWindowManager->refOf(window);
    auto video = std::make_unique<WindowVideo>(playType, ref, std::move(buffer), stream, movieName);
    video->attachBuffer(true);
    m_videos[ref.serial] = std::move(video);
}

void WindowVideoManager::stopMovie(GameWindow* window)
{
    if (window == nullptr || TheWindowManager == nullptr)
        return;
    m_videos.erase(TheWindowManager->refOf(window).serial);
}

const WindowVideo* WindowVideoManager::find(const GameWindow* window) const
{
    if (window == nullptr || TheWindowManager == nullptr)
        return nullptr;
    const auto found = m_videos.find(TheWindowManager->refOf(window).serial);
    return found != m_videos.end() ? found->second.get() : nullptr;
}

void WindowVideoManager::update()
{
    for (auto it = m_videos.begin(); it != m_videos.end();) {
        WindowVideo& video = *it->second;
        const GameWindow* window = video.window();
        if (window == nullptr) {
            // The window was destroyed: its movie goes with it.
            it = m_videos.erase(it);
            continue;
        }
        // Advanced before the continue statements below, which would otherwise visit the same
        // record for ever.
        ++it;
        const bool hidden = window->isHidden();
        // Only playing movies change over to the hidden state and back. An ended or holding one
        // keeps its state however often its window is hidden and shown.
        if (video.state() == WINDOW_VIDEO_WINDOW_HIDDEN && !hidden) {
            video.setState(WINDOW_VIDEO_PLAYING);
            video.attachBuffer(true);
        }
        if (video.state() == WINDOW_VIDEO_PLAYING && hidden)
            video.setState(WINDOW_VIDEO_WINDOW_HIDDEN);
        VideoStream* stream = video.stream();
        if (video.state() != WINDOW_VIDEO_PLAYING || stream == nullptr || video.buffer() == nullptr ||
            !stream->isFrameReady())
            continue;
        stream->frameDecompress();
        stream->frameRender(video.buffer());
        // The streams do not wrap: the movie has ended when the next frame cannot be had.
        const bool ended = !stream->frameNext() || stream->isEndReached();
        if (!ended)
            continue;
        switch (video.playType()) {
        case WINDOW_VIDEO_PLAY_ONCE:
            video.setState(WINDOW_VIDEO_ENDED);
            video.attachBuffer(false);
            break;
        case WINDOW_VIDEO_HOLD_LAST: video.setState(WINDOW_VIDEO_HOLDING); break;
        // The state stays playing, so the next ready frame is frame 0 again.
        default: stream->frameGoto(0); break;
        }
    }
}
