/*
 * Turns a compressed sound file into one block of interleaved 16-bit PCM. FFmpegFileSource opens
 * the file and supplies the demuxer and decoder; packets of the audio stream go to the decoder,
 * and each frame that comes out passes through S16Converter, which appends to one growing buffer.
 * A single flag carries the size limit: once a frame would exceed it, reading and decoding stop
 * and the whole sound is refused. The finished buffer is copied into the result at its exact size.
 */
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/Video/FFmpegFileSource.h"
#include "Platform/Win32/Audio/SoundDecoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <new>
#include <vector>

namespace {

// Converts decoded frames to interleaved signed 16-bit at one output format, fixed from the decoder
// (its channel count and rate) before the first frame. A frame whose layout, sample format or rate
// differs from the converter's input rebuilds the converter to the same output.
class S16Converter {
public:
    S16Converter(int channels, int sampleRate) : m_channels(channels), m_sampleRate(sampleRate) {}
    ~S16Converter()
    {
        swr_free(&m_converter);
        av_channel_layout_uninit(&m_inputLayout);
    }
    S16Converter(const S16Converter&) = delete;
    S16Converter& operator=(const S16Converter&) = delete;

    // Appends the frame's samples to `output`; false when the output would exceed MaxDecodedBytes.
    bool append(const AVFrame& frame, std::vector<uint8_t>& output)
    {
        // An empty frame, or one for which no converter can be built, is skipped without ending
        // the decoding; false is kept for the size limit.
        if (frame.nb_samples <= 0 || !prepareFor(frame))
            return true;
        // An upper bound that also covers samples the resampler still holds, so the space reserved
        // below is enough for the conversion.
        const int room = swr_get_out_samples(m_converter, frame.nb_samples);
        if (room <= 0)
            return true;
        const uint64_t frameBytes = static_cast<uint64_t>(m_channels) * 2;
        // Bytes for the worst case, checked before the buffer grows. A stereo frame with room for
        // 1152 samples adds 4 * 1152 = 4608 bytes.
        const uint64_t grown = output.size() + frameBytes * static_cast<uint64_t>(room);
        if (grown > MaxDecodedBytes)
            return false;
        const std::size_t start = output.size();
        output.resize(grown);
        uint8_t* target = output.data() + start;
        const int converted = swr_convert(m_converter, &target, room, const_cast<const uint8_t**>(frame.extended_data),
                                          frame.nb_samples);
        // Cuts the buffer back to what was really written. A negative result is an error and
        // counts as 0, so the frame leaves nothing behind.
        output.resize(start + frameBytes * static_cast<uint64_t>(converted > 0 ? converted : 0));
        return true;
    }

private:
    // Makes m_converter match the frame, reusing it when nothing changed. After a failure the
    // converter is null, so the next frame tries again.
    bool prepareFor(const AVFrame& frame)
    {
        AVChannelLayout input{};
        // A frame that states no layout is taken to have the default layout for the output channel
        // count.
        if (frame.ch_layout.nb_channels > 0)
            av_channel_layout_copy(&input, &frame.ch_layout);
        else
            av_channel_layout_default(&input, m_channels);
        const bool same = m_converter != nullptr && m_inputFormat == frame.format && m_inputRate == frame.sample_rate &&
                          av_channel_layout_compare(&m_inputLayout, &input) == 0;
        if (same) {
            av_channel_layout_uninit(&input);
            return true;
        }
        swr_free(&m_converter);
        av_channel_layout_uninit(&m_inputLayout);
        // Takes over the layout and anything it owns, so input must not be uninitialised after
        // this.
        m_inputLayout = input;
        m_inputFormat = frame.format;
        m_inputRate = frame.sample_rate;
        if (frame.sample_rate <= 0 || frame.format < 0)
            return false;
        AVChannelLayout outputLayout{};
        av_channel_layout_default(&outputLayout, m_channels);
        const int made = swr_alloc_set_opts2(&m_converter, &outputLayout, AV_SAMPLE_FMT_S16, m_sampleRate, &m_inputLayout,
                                             static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outputLayout);
        if (made < 0 || m_converter == nullptr || swr_init(m_converter) < 0) {
            swr_free(&m_converter);
            return false;
        }
        return true;
    }

    int m_channels;
    int m_sampleRate;
    SwrContext* m_converter = nullptr;
    AVChannelLayout m_inputLayout{};
    int m_inputFormat = -1;
    int m_inputRate = 0;
};

// Owns the packet and frame reused for the whole decode. Either may be null after a failed
// allocation, so the user checks both.
struct FramePackets {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~FramePackets()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

} // namespace

uint64_t compressedReservationBytes(int64_t durationMicroseconds, uint32_t sampleRate, uint32_t channels)
{
    if (durationMicroseconds <= 0 || durationMicroseconds == AV_NOPTS_VALUE)
        return 0;
    // The declared length is only a hint from the file: the reservation never exceeds the cap.
    const uint64_t seconds = static_cast<uint64_t>(durationMicroseconds / 1'000'000);
    // Two bytes per sample. For 3.5 seconds of 44100 Hz stereo this is 176400, and the result is 3
    // * 176400 = 529200.
    const uint64_t perSecond = uint64_t{sampleRate} * channels * 2;
    // Comparing by division avoids overflow in the product. At 176400 bytes per second, anything
    // above 1521 seconds gets the cap.
    if (perSecond != 0 && seconds > MaxDecodedBytes / perSecond)
        return MaxDecodedBytes;
    return seconds * perSecond;
}

std::optional<DecodedSound> decodeCompressedFile(std::string_view fileName)
{
    if (TheFileSystem == nullptr)
        return std::nullopt;
    return decodeCompressedOn(TheFileSystem->openFile(fileName, FFmpegFileSource::OpenAccess));
}

std::optional<DecodedSound> decodeCompressedOn(File* file)
{
    FFmpegFileSource source;
    if (!source.openOn(file, FFmpegFileSource::SoundFormats) || source.audioStreamIndex() < 0)
        return std::nullopt;
    AVCodecContext* decoder = source.audioDecoder();
    const int channels = decoder->ch_layout.nb_channels;
    const int sampleRate = decoder->sample_rate;
    if (sampleRate <= 0 || channels <= 0 || static_cast<uint32_t>(channels) > MaxWaveChannels)
        return std::nullopt;

    std::vector<uint8_t> output;
    // Saves repeated reallocation while frames are appended. A wrong duration does no harm to the
    // result, as the buffer still grows on demand.
    output.reserve(compressedReservationBytes(source.formatContext()->duration, static_cast<uint32_t>(sampleRate),
                                              static_cast<uint32_t>(channels)));

    S16Converter converter(channels, sampleRate);
    FramePackets work;
    if (work.packet == nullptr || work.frame == nullptr)
        return std::nullopt;
    bool fits = true;
    // Drains the decoder after each packet, since one packet may give no frame or several. It
    // stops when no frame is ready or the limit is hit.
    auto receiveAll = [&] {
        while (fits && avcodec_receive_frame(decoder, work.frame) == 0) {
            fits = converter.append(*work.frame, output);
            av_frame_unref(work.frame);
        }
    };
    while (fits && av_read_frame(source.formatContext(), work.packet) >= 0) {
        // Packets of other streams and packets the decoder rejects are dropped, and decoding goes
        // on with the next one.
        if (work.packet->stream_index == source.audioStreamIndex() && avcodec_send_packet(decoder, work.packet) == 0)
            receiveAll();
        av_packet_unref(work.packet);
    }
    if (fits) {
        // A null packet tells the decoder that the input has ended, so it releases the frames it
        // still holds back.
        avcodec_send_packet(decoder, nullptr);
        receiveAll();
    }
    source.close();
    if (!fits || output.empty())
        return std::nullopt;

    DecodedSound sound;
    // The non-throwing form makes a failed allocation of this copy return nothing instead of
    // raising an exception.
    sound.pcmData.reset(new (std::nothrow) uint8_t[output.size()]);
    if (sound.pcmData == nullptr)
        return std::nullopt;
    std::memcpy(sound.pcmData.get(), output.data(), output.size());
    sound.channels = static_cast<uint32_t>(channels);
    sound.sampleRate = static_cast<uint32_t>(sampleRate);
    sound.bitsPerSample = 16;
    // The cast cannot lose bits: append keeps the size within MaxDecodedBytes, which is 268435456.
    sound.byteLength = static_cast<uint32_t>(output.size());
    return sound;
}
