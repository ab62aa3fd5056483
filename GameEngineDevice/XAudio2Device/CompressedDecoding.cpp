/*
 * Decodes compressed sound files to interleaved signed 16-bit PCM through FFmpeg.
 * CompressedBlockDecoder reads packets, passes those of the sound stream to the decoder and has
 * S16Converter append each frame to the caller's buffer, keeping any surplus for the next call.
 * decodeCompressedOn runs the same decoder until its end to get a whole sound, while
 * openCompressedBlockDecoder hands it out for decoding in pieces. A decoder must report opened
 * before it is used, because a failed setup leaves it without a converter.
 */
#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cctype>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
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

    // Appends the frame's samples to `output`; false when the output would exceed `limitBytes`.
    bool append(const AVFrame& frame, std::vector<uint8_t>& output, uint64_t limitBytes)
    {
        // An empty frame, or one no converter can be made for, adds nothing and lets decoding go
        // on; false is kept for the size limit alone.
        if (frame.nb_samples <= 0 || !prepareFor(frame))
            return true;
        // This is an upper bound that includes samples the resampler still holds, so the real
        // count may be lower.
        const int room = swr_get_out_samples(m_converter, frame.nb_samples);
        if (room <= 0)
            return true;
        const uint64_t frameBytes = static_cast<uint64_t>(m_channels) * 2;
        // For stereo, a room of 1200 samples reserves 1200 x 4 = 4800 bytes. The limit is tested
        // against this bound before the buffer grows, so a frame can be refused although its real
        // output would just have fitted.
        const uint64_t grown = output.size() + frameBytes * static_cast<uint64_t>(room);
        if (grown > limitBytes)
            return false;
        const std::size_t start = output.size();
        output.resize(grown);
        uint8_t* target = output.data() + start;
        const int converted =
            swr_convert(m_converter, &target, room, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
        // Cuts the buffer back to what was produced: 1152 stereo samples out of a room of 1200
        // leave 4608 of the 4800 bytes. A negative result is a conversion error and leaves the
        // output at its earlier length.
        output.resize(start + frameBytes * static_cast<uint64_t>(converted > 0 ? converted : 0));
        return true;
    }

private:
    bool prepareFor(const AVFrame& frame)
    {
        AVChannelLayout input{};
        // The layout is copied because a layout may own memory that goes away with the frame. A
        // frame that names no channels is taken to have the default layout for the output's
        // channel count.
        if (frame.ch_layout.nb_channels > 0)
            av_channel_layout_copy(&input, &frame.ch_layout);
        else
            av_channel_layout_default(&input, m_channels);
        const bool same = m_converter != nullptr && m_inputFormat == frame.format && m_inputRate == frame.sample_rate &&
                          av_channel_layout_compare(&m_inputLayout, &input) == 0;
        // Keeping the converter also keeps the samples it has buffered between frames; only the
        // temporary layout copy is released.
        if (same) {
            av_channel_layout_uninit(&input);
            return true;
        }
        swr_free(&m_converter);
        av_channel_layout_uninit(&m_inputLayout);
        // Plain assignment passes ownership of the copy to the member, so input must not be
        // uninitialised after this point.
        m_inputLayout = input;
        m_inputFormat = frame.format;
        m_inputRate = frame.sample_rate;
        if (frame.sample_rate <= 0 || frame.format < 0)
            return false;
        AVChannelLayout outputLayout{};
        av_channel_layout_default(&outputLayout, m_channels);
        const int made =
            swr_alloc_set_opts2(&m_converter, &outputLayout, AV_SAMPLE_FMT_S16, m_sampleRate, &m_inputLayout,
                                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outputLayout);
        if (made < 0 || m_converter == nullptr || swr_init(m_converter) < 0) {
            // A converter that failed to initialise is freed and set to null, so the next frame
            // tries to build one instead of matching this one.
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

// Owns the one packet and one frame reused for the whole decode. Either allocation may yield null,
// which the decoder's constructor checks; the free functions accept null.
struct FramePackets {
    FramePackets() = default;
    FramePackets(const FramePackets&) = delete;
    FramePackets& operator=(const FramePackets&) = delete;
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
    const uint64_t perSecond = uint64_t{sampleRate} * channels * 2;
    // Comparing by division avoids the overflow that multiplying a huge declared length could
    // cause.
    if (perSecond != 0 && seconds > MaxDecodedBytes / perSecond)
        return MaxDecodedBytes;
    return seconds * perSecond;
}

namespace {

// Decodes the sound stream of an open source packet by packet, in file order; what one call decodes
// past the frames asked for is kept for the next.
class CompressedBlockDecoder final : public SoundBlockDecoder {
public:
    explicit CompressedBlockDecoder(File* file)
    {
        if (!m_source.openOn(file, FFmpegFileSource::SoundFormats) || m_source.audioStreamIndex() < 0)
            return;
        const AVCodecContext* decoder = m_source.audioDecoder();
        const int channels = decoder->ch_layout.nb_channels;
        if (decoder->sample_rate <= 0 || channels <= 0 || static_cast<uint32_t>(channels) > MaxWaveChannels ||
            m_work.packet == nullptr || m_work.frame == nullptr)
            return;
        m_channels = static_cast<uint32_t>(channels);
        m_sampleRate = static_cast<uint32_t>(decoder->sample_rate);
        // Created last, so that a converter being present means every earlier check passed; opened
        // relies on this.
        m_converter.emplace(channels, decoder->sample_rate);
    }

    bool opened() const { return m_converter.has_value(); }
    const FFmpegFileSource& source() const { return m_source; }

    // Appends up to the requested frames to what out already holds. End can arrive together with
    // the last bytes, so the caller must use the output before acting on the result.
    Result decode(uint32_t frames, std::vector<uint8_t>& out, uint64_t limitBytes) override
    {
        // The target is an absolute size: 100 frames of 4 bytes added to an output of 1000 bytes
        // make it 1400.
        const std::size_t wanted = out.size() + std::size_t{frames} * frameBytes();
        // The surplus of the previous call comes first to keep the sound in order. If it already
        // reaches the target, the loop below reads nothing and the excess is split off again.
        if (!m_left.empty()) {
            out.insert(out.end(), m_left.begin(), m_left.end());
            m_left.clear();
        }
        AVCodecContext* decoder = m_source.audioDecoder();
        bool fits = true;
        auto receiveAll = [&] {
            // One packet can yield several frames or none, so frames are taken until the decoder
            // has no more or the limit is hit.
            while (fits && avcodec_receive_frame(decoder, m_work.frame) == 0) {
                fits = m_converter->append(*m_work.frame, out, limitBytes);
                av_frame_unref(m_work.frame);
            }
        };
        while (fits && !m_drained && out.size() < wanted) {
            if (av_read_frame(m_source.formatContext(), m_work.packet) < 0) {
                // A null packet tells the decoder that no input follows, which releases the frames
                // it was holding back. Any read failure is handled like the end of the file.
                avcodec_send_packet(decoder, nullptr);
                receiveAll();
                m_drained = true;
                break;
            }
            // Packets of other streams, and packets the decoder rejects, are passed over. The
            // unref below runs for them as well, since each read fills the packet with a new
            // reference.
            if (m_work.packet->stream_index == m_source.audioStreamIndex() &&
                avcodec_send_packet(decoder, m_work.packet) == 0)
                receiveAll();
            av_packet_unref(m_work.packet);
        }
        if (!fits)
            return Result::TooLarge;
        if (out.size() > wanted) {
            // With a target of 1400 and 1800 bytes decoded, the last 400 move to m_left and out
            // ends at exactly 1400.
            m_left.assign(out.begin() + static_cast<std::ptrdiff_t>(wanted), out.end());
            out.resize(wanted);
        }
        // A drained file still reports More while surplus is waiting, so the tail is delivered by
        // later calls.
        return m_drained && m_left.empty() ? Result::End : Result::More;
    }

    bool rewind() override
    {
        AVFormatContext* format = m_source.formatContext();
        // Seeks to a point no later than time 0, with a seek on the sound stream as the second
        // attempt. If both fail, the surplus and the drained state are left untouched.
        if (avformat_seek_file(format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(format, m_source.audioStreamIndex(), 0, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // After the null packet a decoder accepts no more input until it is flushed, so decoding
        // again depends on this call.
        avcodec_flush_buffers(m_source.audioDecoder());
        m_left.clear();
        m_drained = false;
        return true;
    }

private:
    FFmpegFileSource m_source;
    FramePackets m_work;
    std::optional<S16Converter> m_converter;
    std::vector<uint8_t> m_left; // decoded past the last call's frames
    bool m_drained = false;      // the end of the file was sent to the decoder
};

} // namespace

bool isCompressedSoundName(std::string_view name)
{
    static constexpr char Suffix[] = ".mp3";
    if (name.size() < 4)
        return false;
    // Compares the last four characters without regard to case: for "BOOM.MP3" these are indexes 4
    // to 7. The unsigned cast keeps negative char values out of tolower, where they would be
    // undefined.
    for (std::size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - 4 + i])) != Suffix[i])
            return false;
    return true;
}

std::unique_ptr<SoundBlockDecoder> openCompressedBlockDecoder(File* file)
{
    auto decoder = std::make_unique<CompressedBlockDecoder>(file);
    if (!decoder->opened())
        return nullptr;
    return decoder;
}

std::optional<DecodedSound> decodeCompressedFile(std::string_view fileName)
{
    if (TheFileSystem == nullptr)
        return std::nullopt;
    return decodeCompressedOn(TheFileSystem->openFile(fileName, FFmpegFileSource::OpenAccess));
}

std::optional<DecodedSound> decodeCompressedOn(File* file)
{
    CompressedBlockDecoder decoder(file);
    if (!decoder.opened())
        return std::nullopt;
    std::vector<uint8_t> output;
    output.reserve(compressedReservationBytes(decoder.source().formatContext()->duration, decoder.sampleRate(),
                                              decoder.channels()));
    SoundBlockDecoder::Result result = SoundBlockDecoder::Result::More;
    // Asks for 268,435,455 frames a call, which usually covers a whole sound at once; the loop
    // continues if it does not. The limit applies to the total, because append measures the entire
    // output.
    while (result == SoundBlockDecoder::Result::More)
        result = decoder.decode(UINT32_MAX / 16, output, MaxDecodedBytes);
    // A file that opens but yields no samples counts as a failure, so a returned sound is never
    // empty.
    if (result == SoundBlockDecoder::Result::TooLarge || output.empty())
        return std::nullopt;

    DecodedSound sound;
    // A failed allocation here returns no sound instead of throwing. The vector and this
    // exact-size copy exist side by side until the function returns.
    sound.pcmData.reset(new (std::nothrow) uint8_t[output.size()]);
    if (sound.pcmData == nullptr)
        return std::nullopt;
    std::memcpy(sound.pcmData.get(), output.data(), output.size());
    sound.channels = decoder.channels();
    sound.sampleRate = decoder.sampleRate();
    sound.bitsPerSample = 16;
    // The narrowing relies on MaxDecodedBytes, which bounds the output, fitting in 32 bits.
    sound.byteLength = static_cast<uint32_t>(output.size());
    return sound;
}
