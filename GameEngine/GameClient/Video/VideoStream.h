#pragma once
// VideoStream: one open movie, driven by its caller once per frame: when isFrameReady(),
// frameDecompress(), frameRender() into a buffer, then frameNext(). The stream does not wrap: after
// the last frame frameNext() fails, the index stays at the last frame and isEndReached() answers
// true. Callers that wait for the end test isEndReached() as well as frameIndex() + 1 == frameCount():
// a short or damaged file never reaches its header's count.
//
// A stream opened by the video player is in the player's list (newest first) until it is closed;
// close() deletes it, and its destructor takes it out of the list.
//
// Main thread.

class VideoBuffer;
class VideoPlayer;

class VideoStream {
public:
    // Unlinks the stream from its player's list.
    virtual ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    // The next older stream of the player's list; null at its end or outside a list.
    VideoStream* next() const { return m_next; }
    virtual void update() {}
    // Deletes the stream (a stream the player handed out is closed, never deleted by its caller).
    virtual void close() { delete this; }
    // The current frame is due by the clock.
    virtual bool isFrameReady() { return true; }
    virtual void frameDecompress() {}
    // Converts the current frame into the buffer.
    virtual void frameRender(VideoBuffer* /*buffer*/) {}
    // Decodes the next frame; false at the end.
    virtual bool frameNext() { return false; }
    virtual int frameIndex() const { return 0; }
    virtual int frameCount() const { return 0; }
    // Moves to frame `frame` (clamped to the last); nothing for a negative one.
    virtual void frameGoto(int /*frame*/) {}
    virtual int width() const { return 0; }
    virtual int height() const { return 0; }
    // frameNext has failed at the end of the file.
    virtual bool isEndReached() const { return false; }
    // How long one frame shows, in milliseconds.
    virtual int frameDurationMs() const { return 33; }

protected:
    VideoStream() = default;

private:
    friend class VideoPlayer;
    VideoPlayer* m_player = nullptr; // the list holding the stream
    VideoStream* m_next = nullptr;
};
