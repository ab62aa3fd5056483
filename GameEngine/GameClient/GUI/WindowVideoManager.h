#pragma once
// The window video manager plays movies inside ordinary windows: it opens a movie through the video
// player, renders its frames into a video buffer that the window draws instead of its image, pauses
// it while the window is hidden, and at the movie's end clears it, loops it or keeps its last frame.
// The challenge menu, its load screen and the command bar each own one and drive it through init,
// update and reset.
//
// Records are keyed by the window's reference: a destroyed window's record is dropped at the next
// update, its buffer and stream freed.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class GameWindow;
class VideoBuffer;
class VideoStream;

enum WindowVideoPlayType : int32_t {
    WINDOW_VIDEO_PLAY_ONCE = 0,
    WINDOW_VIDEO_LOOP = 1, // and any value other than the two others
    WINDOW_VIDEO_HOLD_LAST = 2,
};

enum WindowVideoState : int32_t {
    WINDOW_VIDEO_ENDED = 1,
    WINDOW_VIDEO_HOLDING = 2,
    WINDOW_VIDEO_PLAYING = 3,
    WINDOW_VIDEO_WINDOW_HIDDEN = 4,
};

// One movie in one window. Owns its buffer and stream; destroying it detaches the buffer from the
// window (when the window still exists) and closes the stream.
class WindowVideo {
public:
    WindowVideo(int32_t playType, WindowRef window, std::unique_ptr<VideoBuffer> buffer, VideoStream* stream,
                const AsciiString& movieName);
    ~WindowVideo();
    WindowVideo(const WindowVideo&) = delete;
    WindowVideo& operator=(const WindowVideo&) = delete;

    int32_t playType() const { return m_playType; }
    int32_t state() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    GameWindow* window() const;
    VideoBuffer* buffer() const { return m_buffer.get(); }
    VideoStream* stream() const { return m_stream; }
    const AsciiString& movieName() const { return m_movieName; }
    // Shows the buffer in the window, or takes it away.
    void attachBuffer(bool attached);

private:
    int32_t m_playType;
    WindowRef m_window;
    std::unique_ptr<VideoBuffer> m_buffer;
    VideoStream* m_stream;
    AsciiString m_movieName;
    int32_t m_state = WINDOW_VIDEO_PLAYING;
};

class WindowVideoManager : public SubsystemInterface {
public:
    WindowVideoManager();
    ~WindowVideoManager() override;

    // init and reset destroy every record.
    void init() override { reset(); }
    void reset() override;
    void update() override;

    // The window's current movie stops; the named one plays in it. A movie that cannot be opened,
    // or for which no buffer can be made, leaves the window without a movie and without a record.
    void playMovie(GameWindow* window, const AsciiString& movieName, int32_t playType);
    void stopMovie(GameWindow* window);

    // The window's record, or none.
    const WindowVideo* find(const GameWindow* window) const;
    std::size_t recordCount() const { return m_videos.size(); }

private:
    // The window's serial number → its movie.
    std::unordered_map<uint32_t, std::unique_ptr<WindowVideo>> m_videos;
};
