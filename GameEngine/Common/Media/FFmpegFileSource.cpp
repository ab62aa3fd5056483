/*
 * Connects an engine File to FFmpeg and keeps the resulting objects together for a decoder loop
 * elsewhere to use. openOn builds the chain from file to I/O context to demuxer to decoders; from
 * the moment it stores the file, each failure goes through fail, which tears down whatever exists
 * and then records the reason. close undoes the chain in reverse and also serves as the reset
 * before an open. The timing queries read only the open demuxer and fall back to fixed values
 * without a video stream.
 */
#include "GameEngine/Common/Media/FFmpegFileSource.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/FileSystem.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <climits>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace {

// FFmpeg asks to open a further resource (a playlist entry, a segment, a reference): always refused.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

void ffmpegLogLine(void* context, int level, const char* format, va_list arguments)
{
    // FFmpeg's levels grow with detail, so a larger number is less severe. The filter is needed
    // here because the level set in installLog is applied by FFmpeg's default callback, not by a
    // custom one.
    if (level > AV_LOG_WARNING)
        return;
    char line[512];
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof(line), &prefix);
    std::size_t length = std::strlen(line);
    // FFmpeg ends its messages with a newline; it is cut off, and a message that was nothing but
    // line ends is dropped.
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        --length;
    if (length == 0)
        return;
    logText(LogCategory::Client, level <= AV_LOG_ERROR ? LogLevel::Error : LogLevel::Warn,
            std::string_view(line, length));
}

std::string ffmpegErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

} // namespace

FFmpegFileSource::~FFmpegFileSource()
{
    close();
}

void FFmpegFileSource::installLog()
{
    // FFmpeg's log callback is global to the process, so one installation covers every source,
    // even when two threads open their first files together.
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(ffmpegLogLine);
    });
}

// close clears m_failure, so the reason is stored after it. Taking the string by value keeps it
// intact even when it comes from a member that close clears. Returns false so that callers can
// return the call itself.
bool FFmpegFileSource::fail(std::string reason)
{
    close();
    m_failure = std::move(reason);
    return false;
}

bool FFmpegFileSource::openFile(std::string_view path, const char* allowedFormats)
{
    close();
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(path, OpenAccess) : nullptr;
    if (file == nullptr)
        return fail("not found");
    return openOn(file, allowedFormats);
}

bool FFmpegFileSource::openOn(File* file, const char* allowedFormats)
{
    close();
    installLog();
    m_file = file;
    if (m_file == nullptr)
        return fail("not found");
    // Makes the close of the file also free it, so close() needs no delete.
    m_file->deleteOnClose();

    m_buffer = static_cast<uint8_t*>(av_malloc(BufferSize));
    // The 0 makes the context read-only, and m_file becomes the opaque pointer of both callbacks.
    // If this allocation fails, m_buffer is still ours and close frees it.
    if (m_buffer != nullptr)
        m_io = avio_alloc_context(m_buffer, BufferSize, 0, m_file, readPacket, nullptr, seekPacket);
    if (m_io == nullptr)
        return fail("out of memory");

    m_format = avformat_alloc_context();
    if (m_format == nullptr)
        return fail("out of memory");
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->io_open = refuseNestedOpen;
    // The lists are copied with av_strdup because the format context frees them itself with
    // FFmpeg's allocator; a literal must not be stored there.
    m_format->format_whitelist = av_strdup(allowedFormats != nullptr ? allowedFormats : "");
    m_format->protocol_whitelist = av_strdup("");
    m_format->probesize = ProbeSizeBytes;
    m_format->max_analyze_duration = MaxAnalyzeMicroseconds;
    m_format->max_streams = MaxStreams;
    if (m_format->format_whitelist == nullptr || m_format->protocol_whitelist == nullptr)
        return fail("out of memory");
    // On failure avformat_open_input frees the context (the custom I/O context stays ours). A
    // container recognised but missing from the list answers EINVAL.
    if (const int opened = avformat_open_input(&m_format, nullptr, nullptr, nullptr); opened < 0) {
        // The context is already freed, so the pointer must be null before fail calls close.
        m_format = nullptr;
        return fail(opened == AVERROR(EINVAL) ? std::string("container not allowed")
                                              : "not a readable container (" + ffmpegErrorText(opened) + ")");
    }
    if (const int found = avformat_find_stream_info(m_format, nullptr); found < 0)
        return fail("streams not readable (" + ffmpegErrorText(found) + ")");

    m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_audioStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // av_find_best_stream answers a negative error code when there is no such stream; it is turned
    // into -1, the one value for "none".
    if (m_videoStream < 0)
        m_videoStream = -1;
    if (m_audioStream < 0)
        m_audioStream = -1;
    if (m_videoStream < 0 && m_audioStream < 0)
        return fail("no video or sound stream");
    std::string audioFailure;
    // One usable stream is enough. A movie with an unsupported picture codec but working sound
    // opens with sound only, and m_videoDecoderFailure keeps the reason.
    if (m_videoStream >= 0) {
        m_videoDecoder = openDecoder(m_videoStream, m_videoDecoderFailure);
        if (m_videoDecoder == nullptr)
            m_videoStream = -1;
    }
    if (m_audioStream >= 0) {
        m_audioDecoder = openDecoder(m_audioStream, audioFailure);
        if (m_audioDecoder == nullptr)
            m_audioStream = -1;
    }
    if (m_videoStream < 0 && m_audioStream < 0) {
        // When both decoders fail, the video reason is preferred over the sound reason.
        std::string reason = m_videoDecoderFailure.empty() ? audioFailure : m_videoDecoderFailure;
        return fail(std::move(reason));
    }
    return true;
}

AVCodecContext* FFmpegFileSource::openDecoder(int streamIndex, std::string& failure) const
{
    const AVStream* stream = m_format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    const char* codecName = avcodec_get_name(stream->codecpar->codec_id);
    // The reason is set in advance so that every early return carries it, and cleared only on
    // success. It reads the same whether the codec is missing or refuses to open.
    failure = std::string("no decoder for ") + (codecName != nullptr ? codecName : "an unknown codec");
    if (codec == nullptr)
        return nullptr;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (decoder == nullptr)
        return nullptr;
    // Must be set before avcodec_open2 so that the limit already holds while the codec opens.
    decoder->max_pixels = MaxPixels;
    if (avcodec_parameters_to_context(decoder, stream->codecpar) < 0 || avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return nullptr;
    }
    failure.clear();
    return decoder;
}

// The order matters: the demuxer refers to the I/O context, which in turn calls into the file, so
// the file goes last. Each pointer is null afterwards, so a second call, or one after a partly
// finished open, does no harm.
void FFmpegFileSource::close()
{
    avcodec_free_context(&m_videoDecoder);
    avcodec_free_context(&m_audioDecoder);
    if (m_format != nullptr) {
        // The I/O context is ours (custom I/O): closing the demuxer leaves it.
        avformat_close_input(&m_format);
    }
    if (m_io != nullptr) {
        // The I/O context may have replaced its buffer; it owns whichever it holds now.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
        // The buffer went with the I/O context; without this the av_freep below would free it a
        // second time.
        m_buffer = nullptr;
    }
    av_freep(&m_buffer);
    if (m_file != nullptr) {
        m_file->close();
        m_file = nullptr;
    }
    m_videoStream = -1;
    m_audioStream = -1;
    m_failure.clear();
    m_videoDecoderFailure.clear();
}

int FFmpegFileSource::frameCount() const
{
    if (m_format == nullptr || m_videoStream < 0)
        return 0;
    const AVStream* stream = m_format->streams[m_videoStream];
    if (stream->nb_frames > 0)
        return stream->nb_frames > INT_MAX ? INT_MAX : static_cast<int>(stream->nb_frames);
    const double fps = framesPerSecond();
    double seconds = 0.0;
    // The stream's duration counts in its own time base, the container's in microseconds. Example:
    // 10 s at 30000/1001 fps is 299.7, plus 0.5 is 300.2, so 300 frames.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        seconds = static_cast<double>(m_format->duration) / 1'000'000.0;
    const double count = seconds * fps + 0.5;
    // Written as a negation so that a NaN also ends up as 1.
    if (!(count >= 1.0))
        return 1;
    return count >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

double FFmpegFileSource::framesPerSecond() const
{
    if (m_format == nullptr || m_videoStream < 0)
        return 30.0;
    const double fps = av_q2d(m_format->streams[m_videoStream]->avg_frame_rate);
    // An unknown rate stored as 0/0 becomes NaN, which fails the comparison and gives 30 as well.
    return fps > 0.0 ? fps : 30.0;
}

int FFmpegFileSource::frameDurationMs() const
{
    if (m_format == nullptr || m_videoStream < 0)
        return 33;
    // A rate above 1000 frames per second would round to 0 ms, which no caller can wait on; a
    // tiny rate from a damaged file would not fit an int.
    const double milliseconds = 1000.0 / framesPerSecond();
    // 30 fps gives 33.3 and so 33 ms; 2000 fps gives 0.5 and so 1 ms.
    if (!(milliseconds >= 1.0))
        return 1;
    return milliseconds >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(milliseconds);
}

int FFmpegFileSource::readPacket(void* opaque, uint8_t* buffer, int size)
{
    const int read = static_cast<File*>(opaque)->read(buffer, size);
    return read <= 0 ? AVERROR_EOF : read;
}

int64_t FFmpegFileSource::seekPacket(void* opaque, int64_t offset, int whence)
{
    File* file = static_cast<File*>(opaque);
    // A size query moves nothing, so it is answered before whence is treated as a seek mode.
    if (whence == AVSEEK_SIZE)
        return file->size();
    whence &= ~AVSEEK_FORCE;
    // File::seek takes an int, so an offset outside its range is refused instead of being cut to a
    // wrong position.
    if (whence < 0 || whence > 2 || offset < INT_MIN || offset > INT_MAX)
        return -1;
    const int position = file->seek(static_cast<int>(offset), static_cast<File::SeekMode>(whence));
    return position < 0 ? -1 : position;
}
