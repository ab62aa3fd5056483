#pragma once
// FFmpegVideoStream: a movie decoded by FFmpeg from an FFmpegFileSource it owns. Frames are paced by
// the clock's 32-bit millisecond timer (differences taken modulo 2^32, so pacing holds across the
// wrap): frame n is due frameDurationMs() × n after the start tick. frameRender scales the current
// frame with a cached bilinear scaler into the buffer's picture, limited to its texture size. The
// scaler writes past the ends of rows: into a texture with ScaleRowSlack bytes beside and
// ScaleSpareRows rows below the picture it writes directly (touching only that spare room besides
// the picture); into any other it writes a picture of its own whose rows are then copied, so
// nothing outside the picture is written. Nothing is ever written past the texture.
//
// The sound track plays through a source voice on the audio engine object given at creation (none:
// the movie is silent): 16-bit PCM at the decoder's rate and channels, at the speech volume of the
// moment the voice is made. Decoded sound is converted into blocks handed to the voice without
// copying; a block is freed only once the voice no longer counts it as queued. A failed voice
// creation is tried again with the next sound frame.
//
// Main thread.

#include "GameEngine/GameClient/Video/VideoStream.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Os {
class Clock;
}
class FFmpegFileSource;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;
class IXAudio2;
class IXAudio2SourceVoice;

class FFmpegVideoStream final : public VideoStream {
public:
    // The largest picture side a movie may have.
    static constexpr int MaxPictureSide = 4096;
    // The room the scaler may write beyond a picture: ScaleRowSlack bytes beyond each row's pixels
    // and ScaleSpareRows rows below the last; the scaler's own picture has rows aligned to
    // ScaleRowAlign bytes.
    static constexpr std::size_t ScaleRowAlign = 64;
    static constexpr std::size_t ScaleRowSlack = 256;
    static constexpr int ScaleSpareRows = 2;

    // A stream over `source` with frame 0 decoded; null when the source has no video stream, its
    // picture is empty or larger than MaxPictureSide on a side, or the frames cannot be allocated
    // (the reason then goes to `refusal` when given). `device` (may be null) plays the sound track
    // at the volume `speechVolume` answers.
    static std::unique_ptr<FFmpegVideoStream> create(std::unique_ptr<FFmpegFileSource> source, Os::Clock& clock,
                                                     IXAudio2* device = nullptr,
                                                     std::function<float()> speechVolume = {},
                                                     std::string* refusal = nullptr);
    ~FFmpegVideoStream() override;

    bool isFrameReady() override;
    void frameRender(VideoBuffer* buffer) override;
    bool frameNext() override;
    int frameIndex() const override { return m_frameIndex; }
    int frameCount() const override { return m_frameCount; }
    void frameGoto(int frame) override;
    int width() const override;
    int height() const override;
    bool isEndReached() const override { return m_endReached; }

    int frameDurationMs() const override { return m_frameDurationMs; }
    uint32_t startTick() const { return m_startTick; }
    FFmpegFileSource& source() const { return *m_source; }
    // Sound blocks handed to the voice and not yet freed.
    std::size_t queuedSoundBlocks() const { return m_soundBlocks.size(); }

private:
    FFmpegVideoStream(std::unique_ptr<FFmpegFileSource> source, Os::Clock& clock);
    // Takes a decoded picture from the video decoder; true when one came.
    bool receivePicture();
    // Decodes a sound packet and queues its frames (dropped while a seek catches up).
    void decodeSound(const AVPacket* packet);
    void queueSound(const AVFrame* frame);
    void freeFinishedBlocks();

    std::unique_ptr<FFmpegFileSource> m_source;
    Os::Clock& m_clock;
    AVFrame* m_frame = nullptr;
    AVFrame* m_audioFrame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    std::vector<uint8_t> m_picture; // the scaler's output before it is copied into the buffer
    IXAudio2* m_device = nullptr;
    std::function<float()> m_speechVolume;
    IXAudio2SourceVoice* m_voice = nullptr;
    SwrContext* m_resampler = nullptr;
    std::deque<std::vector<uint8_t>> m_soundBlocks;
    bool m_dropSound = false;
    int m_frameIndex = -1;
    int m_frameCount = 0;
    int m_frameDurationMs = 33;
    uint32_t m_startTick = 0;
    bool m_endReached = false;
    bool m_frameReady = false;
    bool m_flushed = false;            // the end of the file was sent to the decoder
    bool m_indexFromTimestamp = false; // the next picture follows a seek
};
