#pragma once
// FFmpegFileSource: lets FFmpeg read one game file (FileSystem) instead of a disk path. It wraps the
// open file in a read-only FFmpeg I/O context with a 65,536-byte buffer, opens the demuxer on it,
// picks the best video and audio streams and opens a decoder for each.
//
// Opening is bounded: only the demuxers the caller names may take the file, nothing the file says
// opens a second file or a network resource (nested opens always fail, no protocol is allowed),
// probing reads at most 1 MiB, analysis covers at most 5 s, a file has at most 16 streams and a
// decoder refuses pictures above 4096 x 4096 pixels. FFmpeg's warnings and errors go to the engine
// log.
//
// The source owns the game file from openOn on (also when the open fails) and closes it (which frees
// it) in close and in the destructor. One source is used by one thread at a time.
//
// A failed open leaves its reason in failure() ("not found", "container not allowed", ...), for the
// caller's own line naming the file.

#include <cstdint>
#include <string>
#include <string_view>

class File;
struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;

class FFmpegFileSource {
public:
    static constexpr int BufferSize = 65536;
    static constexpr int OpenAccess = 65; // File::READ | File::BINARY
    static constexpr int64_t ProbeSizeBytes = 1 << 20;
    static constexpr int64_t MaxAnalyzeMicroseconds = 5'000'000;
    static constexpr int MaxStreams = 16;
    static constexpr int64_t MaxPixels = 4096 * 4096;
    // The demuxers a compressed sound may use.
    static constexpr const char* SoundFormats = "mp3";
    // The demuxers a movie may use.
    static constexpr const char* MovieFormats = "bink,avi,matroska,webm";

    FFmpegFileSource() = default;
    ~FFmpegFileSource();
    FFmpegFileSource(const FFmpegFileSource&) = delete;
    FFmpegFileSource& operator=(const FFmpegFileSource&) = delete;

    // Opens `path` through the game file system for binary reading, then openOn. False when the
    // file does not exist or openOn fails.
    bool openFile(std::string_view path, const char* allowedFormats);
    // Takes `file` (null: false) and opens the demuxer on it with only the demuxers of the
    // comma-separated `allowedFormats` list. True when a video or an audio stream has an open
    // decoder; on false the source is closed again.
    bool openOn(File* file, const char* allowedFormats);
    // Frees the decoders, the demuxer, the buffer and the I/O context and closes the file.
    void close();
    // Why the last openFile or openOn failed; empty after a successful one.
    const std::string& failure() const { return m_failure; }
    // Why the video stream has no decoder ("no decoder for <codec>"); empty when it has one or when
    // the file has no video stream.
    const std::string& videoDecoderFailure() const { return m_videoDecoderFailure; }

    // The video stream's stored frame count, else its length times its frame rate rounded (at
    // least 1); 0 without a video stream.
    int frameCount() const;
    // 1000 / the video stream's average frame rate (30 when unknown), rounded down but at least 1;
    // 33 without one.
    int frameDurationMs() const;
    // The video stream's average frame rate, 30 when unknown or without a video stream.
    double framesPerSecond() const;

    AVFormatContext* formatContext() const { return m_format; }
    AVCodecContext* videoDecoder() const { return m_videoDecoder; }
    AVCodecContext* audioDecoder() const { return m_audioDecoder; }
    int videoStreamIndex() const { return m_videoStream; }
    int audioStreamIndex() const { return m_audioStream; }

    // The I/O callbacks over a game file (the opaque pointer): a read of 0 or fewer bytes answers
    // AVERROR_EOF; AVSEEK_SIZE answers the size; whence 0-2 (AVSEEK_FORCE ignored) seeks, any
    // other whence or a failed seek answers -1.
    static int readPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t seekPacket(void* opaque, int64_t offset, int whence);

    // Routes FFmpeg's warnings and errors to the engine log; the first call does it, later calls
    // nothing. Every open makes it.
    static void installLog();

private:
    // The decoder of the stream, or null with the reason in `failure`.
    AVCodecContext* openDecoder(int streamIndex, std::string& failure) const;
    bool fail(std::string reason);

    File* m_file = nullptr;
    AVIOContext* m_io = nullptr;
    uint8_t* m_buffer = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_videoDecoder = nullptr;
    AVCodecContext* m_audioDecoder = nullptr;
    int m_videoStream = -1;
    int m_audioStream = -1;
    std::string m_failure;
    std::string m_videoDecoderFailure;
};
