// Opens an arbitrary file (held in a RAM file) with the movie and sound demuxers and reads every
// packet, decoding those of the chosen streams. Properties: an open source has a stream with a
// decoder, and its frame count and duration are positive.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/RamFileInput.h"
#include "GameEngine/Common/Media/FFmpegFileSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

void decodePacket(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame)
{
    if (decoder == nullptr || avcodec_send_packet(decoder, packet) != 0)
        return;
    while (avcodec_receive_frame(decoder, frame) == 0)
        av_frame_unref(frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    File* file = Fuzz::ramFileInput(data, size, "fuzz.media");
    FFmpegFileSource source;
    if (!source.openOn(file, "bink,avi,matroska,webm,mp3"))
        return 0;
    Fuzz::check(source.videoStreamIndex() >= 0 || source.audioStreamIndex() >= 0);
    Fuzz::check(source.videoStreamIndex() < 0 || source.videoDecoder() != nullptr);
    Fuzz::check(source.audioStreamIndex() < 0 || source.audioDecoder() != nullptr);
    Fuzz::check(source.frameDurationMs() > 0);
    Fuzz::check(source.videoStreamIndex() < 0 ? source.frameCount() == 0 : source.frameCount() > 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (int packets = 0; packets < 200 && av_read_frame(source.formatContext(), packet) >= 0; ++packets) {
        if (packet->stream_index == source.videoStreamIndex())
            decodePacket(source.videoDecoder(), packet, frame);
        else if (packet->stream_index == source.audioStreamIndex())
            decodePacket(source.audioDecoder(), packet, frame);
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return 0;
}
