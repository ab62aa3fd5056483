#pragma once
// Media files made at test time with the encoders and muxers of the FFmpeg libraries, in a temporary
// folder that goes with the object: no binary fixture is committed and no outside program runs.
//
// writeMedia() writes one file of a container with an optional video stream (a lossless codec, a
// moving gradient) and an optional sound stream (a sine, any encoder FFmpeg has). MediaFixtures
// writes the set the media tests share.

#include "Tests/Support/TempFolder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tests {

struct MediaVideo {
    int width = 64;
    int height = 48;
    int fps = 30;
    int frames = 30;
    const char* encoder = "ffv1";
    int solidLuma = -1; // 0..255: every pixel that luma with neutral colour instead of the gradient
};

struct MediaSound {
    const char* encoder = "pcm_s16le";
    int sampleRate = 22050;
    int channels = 2;
    double seconds = 1.0;
    double frequency = 440.0;
    double amplitude = 0.5;
    int64_t bitRate = 0;       // 0: the encoder's default
    int compressionLevel = -1; // the encoder's speed against quality; -1: its default (libmp3lame: 9 fastest)
};

namespace MediaDetail {

struct Stream {
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr;
    int64_t next = 0;   // pts of the next frame, in the encoder's time base
    int64_t total = 0;  // frames (video) or samples (sound) to write
    int solidLuma = -1; // see MediaVideo
    bool flushed = false;
};

inline void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("media fixture: ") + what);
}

inline void writePackets(AVFormatContext* output, Stream& s)
{
    AVPacket* packet = av_packet_alloc();
    check(packet != nullptr, "packet");
    while (avcodec_receive_packet(s.encoder, packet) == 0) {
        if (s.encoder->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration == 0)
            packet->duration = 1;
        av_packet_rescale_ts(packet, s.encoder->time_base, s.stream->time_base);
        packet->stream_index = s.stream->index;
        check(av_interleaved_write_frame(output, packet) >= 0, "write packet");
    }
    av_packet_free(&packet);
}

inline Stream addStream(AVFormatContext* output, const char* encoderName)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    check(codec != nullptr, encoderName);
    Stream s;
    s.stream = avformat_new_stream(output, nullptr);
    s.encoder = avcodec_alloc_context3(codec);
    s.frame = av_frame_alloc();
    check(s.stream != nullptr && s.encoder != nullptr && s.frame != nullptr, "stream");
    return s;
}

inline void openStream(AVFormatContext* output, Stream& s)
{
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(s.encoder, s.encoder->codec, nullptr) >= 0, "open encoder");
    check(avcodec_parameters_from_context(s.stream->codecpar, s.encoder) >= 0, "parameters");
    s.stream->time_base = s.encoder->time_base;
}

inline void fillVideoFrame(Stream& s)
{
    AVFrame* f = s.frame;
    check(av_frame_make_writable(f) >= 0, "writable");
    const int t = static_cast<int>(s.next);
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x)
            f->data[0][y * f->linesize[0] + x] =
                static_cast<uint8_t>(s.solidLuma >= 0 ? s.solidLuma : x * 3 + y * 2 + t * 5);
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < (f->height + 1) / 2; ++y)
            for (int x = 0; x < (f->width + 1) / 2; ++x)
                f->data[plane][y * f->linesize[plane] + x] =
                    static_cast<uint8_t>(s.solidLuma >= 0 ? 128 : 128 + plane * 20 + t);
    f->pts = s.next++;
}

inline void fillSoundFrame(Stream& s, const MediaSound& sound)
{
    constexpr double Pi = 3.14159265358979323846;
    AVFrame* f = s.frame;
    check(av_frame_make_writable(f) >= 0, "writable");
    const int channels = s.encoder->ch_layout.nb_channels;
    const AVSampleFormat format = s.encoder->sample_fmt;
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    for (int i = 0; i < f->nb_samples; ++i) {
        const int64_t n = s.next + i;
        const double value =
            n < s.total ? sound.amplitude * std::sin(2.0 * Pi * sound.frequency * n / sound.sampleRate) : 0.0;
        for (int c = 0; c < channels; ++c) {
            const int plane = planar ? c : 0;
            const int index = planar ? i : i * channels + c;
            switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_S16:
                reinterpret_cast<int16_t*>(f->data[plane])[index] = static_cast<int16_t>(std::lround(value * 32767.0));
                break;
            case AV_SAMPLE_FMT_S32:
                reinterpret_cast<int32_t*>(f->data[plane])[index] =
                    static_cast<int32_t>(std::lround(value * 2147483647.0));
                break;
            case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(f->data[plane])[index] = static_cast<float>(value); break;
            default: check(false, "sample format");
            }
        }
    }
    f->pts = s.next;
    s.next += f->nb_samples;
}

} // namespace MediaDetail

// Writes `path` in the container named `container` ("avi", "matroska", "mp3", "wav", ...). Throws
// when FFmpeg lacks an encoder or a step fails.
inline void writeMedia(const std::string& path, const char* container, const MediaVideo* video, const MediaSound* sound)
{
    using namespace MediaDetail;
    AVFormatContext* output = nullptr;
    check(avformat_alloc_output_context2(&output, nullptr, container, path.c_str()) >= 0, container);
    std::vector<Stream> streams;
    if (video != nullptr) {
        Stream s = addStream(output, video->encoder);
        s.encoder->width = video->width;
        s.encoder->height = video->height;
        s.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        s.encoder->time_base = AVRational{1, video->fps};
        s.encoder->framerate = AVRational{video->fps, 1};
        s.stream->avg_frame_rate = s.encoder->framerate;
        openStream(output, s);
        s.frame->format = s.encoder->pix_fmt;
        s.frame->width = video->width;
        s.frame->height = video->height;
        check(av_frame_get_buffer(s.frame, 0) >= 0, "frame");
        s.total = video->frames;
        s.solidLuma = video->solidLuma;
        streams.push_back(s);
    }
    if (sound != nullptr) {
        Stream s = addStream(output, sound->encoder);
        const AVCodec* codec = s.encoder->codec;
        s.encoder->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        s.encoder->sample_rate = sound->sampleRate;
        av_channel_layout_default(&s.encoder->ch_layout, sound->channels);
        s.encoder->time_base = AVRational{1, sound->sampleRate};
        if (sound->bitRate > 0)
            s.encoder->bit_rate = sound->bitRate;
        s.encoder->compression_level = sound->compressionLevel;
        openStream(output, s);
        s.frame->format = s.encoder->sample_fmt;
        s.frame->sample_rate = sound->sampleRate;
        check(av_channel_layout_copy(&s.frame->ch_layout, &s.encoder->ch_layout) >= 0, "layout");
        s.frame->nb_samples = s.encoder->frame_size > 0 ? s.encoder->frame_size : 1024;
        check(av_frame_get_buffer(s.frame, 0) >= 0, "frame");
        s.total = static_cast<int64_t>(std::llround(sound->seconds * sound->sampleRate));
        streams.push_back(s);
    }
    check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0, "open output");
    check(avformat_write_header(output, nullptr) >= 0, "header");
    for (;;) {
        // The stream that is furthest behind in time writes its next frame.
        Stream* behind = nullptr;
        for (Stream& s : streams)
            if (!s.flushed && (behind == nullptr || av_compare_ts(s.next, s.encoder->time_base, behind->next,
                                                                  behind->encoder->time_base) < 0))
                behind = &s;
        if (behind == nullptr)
            break;
        Stream& s = *behind;
        if (s.next >= s.total) {
            check(avcodec_send_frame(s.encoder, nullptr) >= 0, "flush");
            writePackets(output, s);
            s.flushed = true;
            continue;
        }
        if (s.encoder->codec_type == AVMEDIA_TYPE_VIDEO)
            fillVideoFrame(s);
        else
            fillSoundFrame(s, *sound);
        check(avcodec_send_frame(s.encoder, s.frame) >= 0, "encode");
        writePackets(output, s);
    }
    check(av_write_trailer(output) >= 0, "trailer");
    for (Stream& s : streams) {
        av_frame_free(&s.frame);
        avcodec_free_context(&s.encoder);
    }
    avio_closep(&output->pb);
    avformat_free_context(output);
}

inline std::vector<uint8_t> readMediaFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shared set, written under folder.path() on construction:
//   Tone440.mp3      1 s of 440 Hz, mono 22,050 Hz (libmp3lame)
//   Tone440Long.mp3  the same tone for 2 s
//   ImaTone.wav      1 s of 440 Hz IMA ADPCM (adpcm_ima_wav), mono 22,050 Hz
//   Clip.avi         64 x 48, 30 fps, 30 frames, with 1 s of stereo sound
//   Long.mkv         16 x 16, 25 fps, 250 frames, no sound, no stored frame count
//   SoundOnly.mka    1 s of stereo sound in Matroska, no video
//   Playlist.mp3     a playlist text that names another file
//   Truncated.avi    the first third of Clip.avi
class MediaFixtures {
public:
    MediaFixtures()
    {
        MediaSound mono;
        mono.encoder = "libmp3lame";
        mono.channels = 1;
        mono.bitRate = 64000;
        writeMedia(path("Tone440.mp3"), "mp3", nullptr, &mono);
        mono.seconds = 2.0;
        writeMedia(path("Tone440Long.mp3"), "mp3", nullptr, &mono);

        MediaSound ima;
        ima.encoder = "adpcm_ima_wav";
        ima.channels = 1;
        writeMedia(path("ImaTone.wav"), "wav", nullptr, &ima);

        const MediaVideo clip;
        const MediaSound stereo;
        writeMedia(path("Clip.avi"), "avi", &clip, &stereo);

        MediaVideo longClip;
        longClip.width = 16;
        longClip.height = 16;
        longClip.fps = 25;
        longClip.frames = 250;
        writeMedia(path("Long.mkv"), "matroska", &longClip, nullptr);

        writeMedia(path("SoundOnly.mka"), "matroska", nullptr, &stereo);

        folder.writeFile("Playlist.mp3", "#EXTM3U\n#EXTINF:1,\nTone440.mp3\nfile:///etc/hostname\n");

        const std::vector<uint8_t> bytes = bytesOf("Clip.avi");
        std::ofstream(path("Truncated.avi"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 3));
    }

    std::string path(const std::string& name) const { return folder.path(name); }
    std::vector<uint8_t> bytesOf(const std::string& name) const { return readMediaFile(path(name)); }

    TempFolder folder;
};

} // namespace Tests
