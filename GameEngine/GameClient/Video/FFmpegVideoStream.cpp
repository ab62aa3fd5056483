/*
 * Decodes a movie with FFmpeg, paces its pictures by a millisecond clock and plays its sound
 * through an XAudio2 voice. frameNext is the pump: it reads packets until one picture is out and
 * decodes the sound packets it meets on the way, so sound is queued only as pictures are fetched.
 * isFrameReady tells when the current picture is due, and frameRender scales it into a buffer.
 * frameGoto seeks, runs the same pump up to the wanted frame and then shifts the start time to
 * match. Sound blocks belong to the stream and must outlive their use by the voice.
 */
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"

#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "Platform/Os/Clock.h"
#include "Platform/XAudio2/XAudio2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// The buffer types name channels from the high bits down, while FFmpeg's 24 and 32 bit names
// follow byte order in memory; on a little-endian machine X8R8G8B8 therefore lies as B, G, R,
// unused. The 16-bit formats are named as packed words and keep their order.
AVPixelFormat pixelFormatOf(VideoBuffer::Type type)
{
    switch (type) {
    case VideoBuffer::TYPE_R8G8B8: return AV_PIX_FMT_BGR24;
    case VideoBuffer::TYPE_X8R8G8B8: return AV_PIX_FMT_BGR0;
    case VideoBuffer::TYPE_R5G6B5: return AV_PIX_FMT_RGB565LE;
    case VideoBuffer::TYPE_X1R5G5B5: return AV_PIX_FMT_RGB555LE;
    default: return AV_PIX_FMT_NONE;
    }
}

} // namespace

std::unique_ptr<FFmpegVideoStream> FFmpegVideoStream::create(std::unique_ptr<FFmpegFileSource> source, Os::Clock& clock,
                                                             IXAudio2* device, std::function<float()> speechVolume,
                                                             std::string* refusal)
{
    // Returns null for every refusal and writes the reason only when the caller asked for one.
    auto refuse = [refusal](std::string reason) {
        if (refusal != nullptr)
            *refusal = std::move(reason);
        return nullptr;
    };
    if (!source)
        return refuse("no source");
    if (source->videoDecoder() == nullptr)
        return refuse(source->videoDecoderFailure().empty() ? "no video stream" : source->videoDecoderFailure());
    const AVCodecContext* video = source->videoDecoder();
    if (video->width <= 0 || video->height <= 0 || video->width > MaxPictureSide || video->height > MaxPictureSide) {
        // The decoder clears a size it finds invalid; the stream still says what the file declares.
        const AVCodecParameters* declared = source->formatContext()->streams[source->videoStreamIndex()]->codecpar;
        // Both sides at 0 count as cleared. If the file declares 5000 x 100 and the decoder
        // cleared it, the reason names 5000 x 100 and not 0 x 0.
        const bool cleared = video->width <= 0 && video->height <= 0;
        const int width = cleared ? declared->width : video->width;
        const int height = cleared ? declared->height : video->height;
        if (width <= 0 || height <= 0)
            return refuse("empty picture " + std::to_string(width) + " x " + std::to_string(height));
        return refuse("picture " + std::to_string(width) + " x " + std::to_string(height) + " beyond " +
                      std::to_string(MaxPictureSide));
    }
    std::unique_ptr<FFmpegVideoStream> stream(new FFmpegVideoStream(std::move(source), clock));
    if (stream->m_frame == nullptr || stream->m_audioFrame == nullptr || stream->m_packet == nullptr)
        return refuse("out of memory");
    // The device and the volume callback must be set before frameNext, which may already meet
    // sound packets and create the voice.
    stream->m_device = device;
    stream->m_speechVolume = std::move(speechVolume);
    // Fetches the first picture. If none can be decoded the stream is still returned, already at
    // its end.
    stream->frameNext();
    return stream;
}

FFmpegVideoStream::FFmpegVideoStream(std::unique_ptr<FFmpegFileSource> source, Os::Clock& clock)
    : m_source(std::move(source)), m_clock(clock), m_frame(av_frame_alloc()), m_audioFrame(av_frame_alloc()),
      m_packet(av_packet_alloc())
{
    m_frameCount = m_source->frameCount();
    m_frameDurationMs = m_source->frameDurationMs();
    // The zero point of the picture schedule; frameGoto moves it.
    m_startTick = m_clock.multimediaTimeMs();
}

FFmpegVideoStream::~FFmpegVideoStream()
{
    // The voice goes before its blocks: the mixer may read them until DestroyVoice returns.
    if (m_voice != nullptr) {
        m_voice->Stop(0, XAUDIO2_COMMIT_NOW);
        m_voice->DestroyVoice();
        m_voice = nullptr;
    }
    m_soundBlocks.clear();
    // These free functions accept null, so a resampler or scaler that was never made needs no
    // test.
    swr_free(&m_resampler);
    sws_freeContext(m_scaler);
    av_packet_free(&m_packet);
    av_frame_free(&m_audioFrame);
    av_frame_free(&m_frame);
    m_source.reset();
}

int FFmpegVideoStream::width() const
{
    return m_source->videoDecoder() != nullptr ? m_source->videoDecoder()->width : 0;
}

int FFmpegVideoStream::height() const
{
    return m_source->videoDecoder() != nullptr ? m_source->videoDecoder()->height : 0;
}

bool FFmpegVideoStream::isFrameReady()
{
    if (!m_frameReady && m_endReached)
        return false;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const uint32_t elapsed = m_clock.multimediaTimeMs() - m_startTick;
    // At 40 ms a frame, frame 3 is due 120 ms after the start. The product is taken in 64 bits so
    // that a long movie cannot overflow it, and an index of -1 counts as 0.
    const int64_t due = int64_t{m_frameDurationMs} * std::max(m_frameIndex, 0);
    return int64_t{elapsed} >= due;
}

bool FFmpegVideoStream::receivePicture()
{
    // A failure may mean that the decoder wants more input, has ended or met an error; frameNext
    // treats them alike and feeds it further.
    if (avcodec_receive_frame(m_source->videoDecoder(), m_frame) != 0)
        return false;
    if (m_indexFromTimestamp) {
        // After a seek the decoder resumes at a key frame: its timestamp tells which frame this is.
        m_indexFromTimestamp = false;
        const AVStream* stream = m_source->formatContext()->streams[m_source->videoStreamIndex()];
        const int64_t stamp = m_frame->best_effort_timestamp;
        int index = 0;
        if (stamp != AV_NOPTS_VALUE) {
            const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
            // Stamps count in units of the stream's time base: 2000 past the start at 1/1000 is 2
            // seconds, which at 15 frames a second is frame 30.
            const double seconds = static_cast<double>(stamp - start) * av_q2d(stream->time_base);
            // A damaged stamp may say anything: the index stays within the frames the header gives.
            const double frame = std::clamp(seconds * m_source->framesPerSecond(), 0.0, double(m_frameCount));
            index = static_cast<int>(std::lround(frame));
        }
        // The inner max keeps the upper bound from falling below the lower one when the frame
        // count is 0, which std::clamp does not allow.
        m_frameIndex = std::clamp(index, 0, std::max(m_frameCount - 1, 0));
    } else {
        ++m_frameIndex;
    }
    m_frameReady = true;
    return true;
}

bool FFmpegVideoStream::frameNext()
{
    if (m_endReached)
        return false;
    // The decoder may still hold a picture from packets sent earlier, so it is asked before
    // anything more is read.
    if (receivePicture())
        return true;
    AVFormatContext* format = m_source->formatContext();
    AVCodecContext* video = m_source->videoDecoder();
    while (!m_flushed) {
        if (av_read_frame(format, m_packet) < 0) {
            // A null packet puts the decoder into draining mode, in which it gives out the
            // pictures it held back. m_flushed then stops further reading, and later calls collect
            // the rest one at a time.
            avcodec_send_packet(video, nullptr);
            m_flushed = true;
            break;
        }
        // Noted before av_packet_unref, which resets the packet's fields.
        const bool isVideo = m_packet->stream_index == m_source->videoStreamIndex();
        if (isVideo)
            avcodec_send_packet(video, m_packet);
        else if (m_packet->stream_index == m_source->audioStreamIndex())
            decodeSound(m_packet);
        av_packet_unref(m_packet);
        if (isVideo && receivePicture())
            return true;
    }
    if (receivePicture())
        return true;
    m_endReached = true;
    return false;
}

void FFmpegVideoStream::frameGoto(int frame)
{
    if (frame < 0)
        return;
    // A frame past the end becomes the last one; with a frame count of 0 this gives -1 and the
    // call does nothing.
    frame = std::min(frame, m_frameCount - 1);
    if (frame < 0)
        return;
    AVFormatContext* format = m_source->formatContext();
    const int videoIndex = m_source->videoStreamIndex();
    const AVStream* stream = format->streams[videoIndex];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // Frame 50 at 40 ms is 2000 ms, which is 50 units in a time base of 1/25.
    const int64_t target =
        start + av_rescale_q(int64_t{frame} * m_frameDurationMs, AVRational{1, 1000}, stream->time_base);
    // The backward flag lands on a key frame at or before the target, from which the pictures up
    // to the target can be decoded.
    if (av_seek_frame(format, videoIndex, target, AVSEEK_FLAG_BACKWARD) >= 0) {
        // Both decoders must forget the data from before the jump, or old pictures and sound would
        // come out after it.
        avcodec_flush_buffers(m_source->videoDecoder());
        if (m_source->audioDecoder() != nullptr)
            avcodec_flush_buffers(m_source->audioDecoder());
        m_frameIndex = -1;
        m_endReached = false;
        m_frameReady = false;
        m_flushed = false;
        m_indexFromTimestamp = true;
        // The sound of the frames skipped to is not played; what waits in the voice goes.
        if (m_voice != nullptr)
            m_voice->FlushSourceBuffers();
        m_dropSound = true;
        // If the key frame is frame 40 and the target is 50, the first pass sets the index to 40
        // and ten more reach 50, whose picture stays in m_frame for rendering. The count of tries
        // bounds the loop.
        for (int64_t tries = 0; m_frameIndex < frame && tries < int64_t{m_frameCount} + 16; ++tries)
            if (!frameNext())
                break;
        m_indexFromTimestamp = false;
        m_dropSound = false;
    }
    // Dates the start back so that the current frame is due now: frame 50 at 40 ms puts it 2000 ms
    // in the past. This also runs after a failed seek, with the index unchanged.
    m_startTick = m_clock.multimediaTimeMs() -
                  static_cast<uint32_t>(m_frameDurationMs) * static_cast<uint32_t>(std::max(m_frameIndex, 0));
}

void FFmpegVideoStream::frameRender(VideoBuffer* buffer)
{
    // avcodec_receive_frame empties m_frame even when it delivers nothing, so m_frameReady alone
    // does not prove a picture; the size tests catch that case.
    if (buffer == nullptr || m_frameIndex < 0 || !m_frameReady || m_frame->width <= 0 || m_frame->height <= 0)
        return;
    const AVPixelFormat target = pixelFormatOf(buffer->type());
    if (target == AV_PIX_FMT_NONE)
        return;
    // The picture as the buffer holds it, never beyond its texture.
    const int width = static_cast<int>(std::min(buffer->width(), buffer->textureWidth()));
    const int height = static_cast<int>(std::min(buffer->height(), buffer->textureHeight()));
    if (width <= 0 || height <= 0)
        return;
    // Reuses the scaler while sizes and formats stay the same and otherwise replaces it, so the
    // result must go back into m_scaler.
    m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, AVPixelFormat(m_frame->format), width,
                                    height, target, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (m_scaler == nullptr)
        return;
    // The scaler's converters write whole blocks of pixels, past the end of a row that is not a
    // multiple of their block (and so past the end of the last row). A buffer with room for that
    // beside and below the picture is written directly; into any other the scaler writes a picture
    // of its own with room to spare, whose rows are then copied.
    const std::size_t rowBytes = std::size_t(width) * VideoBuffer::bytesPerPixel(buffer->type());
    const bool roomy = buffer->textureHeight() >= uint32_t(height + ScaleSpareRows);
    // From here on, each path that got a pointer must unlock the buffer before returning.
    auto* pixels = static_cast<uint8_t*>(buffer->lock());
    if (pixels == nullptr)
        return;
    if (roomy && buffer->pitch() >= rowBytes + ScaleRowSlack) {
        uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
        const int strides[4] = {static_cast<int>(buffer->pitch()), 0, 0, 0};
        sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        buffer->unlock();
        return;
    }
    // Rounds the row up to a whole number of alignment units; with a unit of 64, 1950 bytes would
    // become 1984.
    const std::size_t pitch = (rowBytes + ScaleRowSlack + ScaleRowAlign - 1) / ScaleRowAlign * ScaleRowAlign;
    // The additional unit pays for moving the first row up to a boundary.
    const std::size_t needed = pitch * std::size_t(height + ScaleSpareRows) + ScaleRowAlign;
    // The scratch picture only grows and is kept between frames, which saves an allocation for
    // each picture.
    if (m_picture.size() < needed)
        m_picture.resize(needed);
    // The rows start on a block boundary, as the converters prefer.
    const std::size_t skew = reinterpret_cast<uintptr_t>(m_picture.data()) % ScaleRowAlign;
    uint8_t* picture = m_picture.data() + (skew == 0 ? 0 : ScaleRowAlign - skew);
    uint8_t* planes[4] = {picture, nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(pitch), 0, 0, 0};
    // Copies only after the scaler reports rows written, and only the visible bytes, since the two
    // pitches may differ.
    if (sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides) > 0)
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels + std::size_t(y) * buffer->pitch(), picture + std::size_t(y) * pitch, rowBytes);
    buffer->unlock();
}

void FFmpegVideoStream::decodeSound(const AVPacket* packet)
{
    // Without an audio engine nothing could be heard: the sound is not decoded.
    AVCodecContext* decoder = m_source->audioDecoder();
    if (m_device == nullptr || decoder == nullptr || avcodec_send_packet(decoder, packet) != 0)
        return;
    // One packet can yield several frames or none. While frameGoto skips ahead they are still
    // taken out of the decoder but not queued.
    while (avcodec_receive_frame(decoder, m_audioFrame) == 0) {
        if (!m_dropSound)
            queueSound(m_audioFrame);
        av_frame_unref(m_audioFrame);
    }
}

void FFmpegVideoStream::freeFinishedBlocks()
{
    // The voice plays blocks in the order submitted, so any surplus lies at the front: with 5
    // blocks held and 3 queued, the oldest 2 are finished. Requires a voice.
    XAUDIO2_VOICE_STATE state{};
    m_voice->GetState(&state);
    while (m_soundBlocks.size() > state.BuffersQueued)
        m_soundBlocks.pop_front();
}

void FFmpegVideoStream::queueSound(const AVFrame* frame)
{
    const AVCodecContext* decoder = m_source->audioDecoder();
    const int channels = decoder->ch_layout.nb_channels;
    // The voice is made from the first sound frame that gets here.
    if (m_voice == nullptr && m_device != nullptr && decoder->sample_rate > 0 && channels > 0) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = static_cast<uint16_t>(channels);
        format.nSamplesPerSec = static_cast<DWORD>(decoder->sample_rate);
        format.wBitsPerSample = 16;
        // Stereo takes 4 bytes per sample frame, so 44100 Hz gives 176400 bytes a second.
        format.nBlockAlign = static_cast<uint16_t>(channels * 2);
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        IXAudio2SourceVoice* voice = nullptr;
        if (SUCCEEDED(m_device->CreateSourceVoice(&voice, &format, 0, 2.0f, nullptr, nullptr, nullptr)) &&
            voice != nullptr) {
            m_voice = voice;
            m_voice->SetVolume(m_speechVolume ? m_speechVolume() : 1.0f, XAUDIO2_COMMIT_NOW);
            m_voice->Start(0, XAUDIO2_COMMIT_NOW);
        }
    }
    if (m_voice == nullptr)
        return; // silent; the voice is tried again with the next frame
    freeFinishedBlocks();
    // Output keeps the voice's rate, channel count and 16-bit samples; only the input side follows
    // the decoded frame.
    if (m_resampler == nullptr) {
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, channels);
        AVChannelLayout input{};
        int made = av_channel_layout_copy(&input, &frame->ch_layout);
        if (made >= 0)
            made = swr_alloc_set_opts2(&m_resampler, &layout, AV_SAMPLE_FMT_S16, decoder->sample_rate, &input,
                                       AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&input);
        av_channel_layout_uninit(&layout);
        if (made < 0 || m_resampler == nullptr || swr_init(m_resampler) < 0) {
            // Sets the pointer back to null, so the next frame tries again.
            swr_free(&m_resampler);
            return;
        }
    }
    // An upper bound that includes samples the resampler still holds; the block is sized by it,
    // the submitted length by what was really converted.
    const int room = swr_get_out_samples(m_resampler, frame->nb_samples);
    if (room <= 0)
        return;
    std::vector<uint8_t> block(static_cast<std::size_t>(room) * static_cast<std::size_t>(channels) * 2);
    uint8_t* out = block.data();
    const int samples =
        swr_convert(m_resampler, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (samples <= 0)
        return;
    XAUDIO2_BUFFER buffer{};
    buffer.AudioBytes = static_cast<UINT32>(samples * channels * 2);
    buffer.pAudioData = block.data();
    // A block the voice did not accept is not kept, as m_soundBlocks must match the voice's queue
    // for freeFinishedBlocks to count correctly.
    if (FAILED(m_voice->SubmitSourceBuffer(&buffer, nullptr)))
        return;
    m_soundBlocks.push_back(std::move(block)); // the vector's storage moves with it
}
