/*
 * Exercises the layer that lets FFmpeg read media through game files: the raw read and seek
 * callbacks first, then opening whole clips. An open takes a list of permitted demuxers and, on
 * success, leaves the stream indices, decoders and frame timing ready to query. After a close or a
 * refused open the source is empty again, with a null context and indices of -1. The clips come
 * from the shared media folder or from memory files.
 */
#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using Tests::MediaFileSystemTest;
using Tests::ramFileOf;

// FFmpeg demuxer names, not file extensions: the matroska entry also admits the .mka file below.
constexpr const char* MovieFormats = "avi,matroska,webm";

class FFmpegFileSourceTest : public MediaFileSystemTest {};

TEST_F(FFmpegFileSourceTest, ReadAndSeekCallbacksOverAGameFile)
{
    File* file = ramFileOf({1, 2, 3, 4, 5});
    uint8_t buffer[8] = {};
    // Eight bytes are asked for and five exist: a short read returns what there is, and the next
    // one must return AVERROR_EOF, because FFmpeg does not take 0 as the end.
    EXPECT_EQ(FFmpegFileSource::readPacket(file, buffer, 8), 5);
    EXPECT_EQ(FFmpegFileSource::readPacket(file, buffer, 8), AVERROR_EOF);
    // AVSEEK_SIZE asks for the file's size instead of a move.
    EXPECT_EQ(FFmpegFileSource::seekPacket(file, 0, AVSEEK_SIZE), 5);
    // FFmpeg may add AVSEEK_FORCE to the origin, so that bit has to be ignored when the origin is
    // read.
    EXPECT_EQ(FFmpegFileSource::seekPacket(file, 2, SEEK_SET | AVSEEK_FORCE), 2);
    // Continues from the position 2 set above: 2 + 1 = 3. From the end it is 5 - 1 = 4.
    EXPECT_EQ(FFmpegFileSource::seekPacket(file, 1, SEEK_CUR), 3);
    EXPECT_EQ(FFmpegFileSource::seekPacket(file, -1, SEEK_END), 4);
    EXPECT_EQ(FFmpegFileSource::seekPacket(file, 0, 3), -1);
    EXPECT_EQ(FFmpegFileSource::seekPacket(file, -9, SEEK_SET), -1);
    // An offset beyond 32 bits must fail; cut down to 32 bits it would become 0 and appear to
    // succeed.
    EXPECT_EQ(FFmpegFileSource::seekPacket(file, int64_t{1} << 40, SEEK_SET), -1);
    file->close();
}

TEST_F(FFmpegFileSourceTest, VideoClipsGiveTheirFramesAndDurations)
{
    FFmpegFileSource source;
    ASSERT_TRUE(source.openFile("Long.mkv", MovieFormats));
    EXPECT_GE(source.videoStreamIndex(), 0);
    EXPECT_EQ(source.audioStreamIndex(), -1);
    EXPECT_EQ(source.formatContext()->streams[source.videoStreamIndex()]->nb_frames, 0); // computed, not stored
    EXPECT_EQ(source.frameCount(), 250);
    // 40 ms a frame is 25 frames a second, so the 250 frames make ten seconds.
    EXPECT_EQ(source.frameDurationMs(), 40);

    // Opened again without a close between: the new file replaces the old one's streams and
    // decoders.
    ASSERT_TRUE(source.openFile("Clip.avi", MovieFormats));
    EXPECT_GE(source.videoStreamIndex(), 0);
    EXPECT_GE(source.audioStreamIndex(), 0);
    EXPECT_NE(source.videoDecoder(), nullptr);
    EXPECT_NE(source.audioDecoder(), nullptr);
    EXPECT_EQ(source.frameCount(), 30);
    // 1000 / 30 is 33.3, cut to whole milliseconds.
    EXPECT_EQ(source.frameDurationMs(), 33);
    source.close();
    EXPECT_EQ(source.formatContext(), nullptr);
    EXPECT_EQ(source.videoStreamIndex(), -1);
}

TEST_F(FFmpegFileSourceTest, FrameRatesAbove1000GiveOneMillisecond)
{
    FFmpegFileSource source;
    ASSERT_TRUE(source.openFile("Long.mkv", MovieFormats));
    // The rate as a damaged header would give it.
    source.formatContext()->streams[source.videoStreamIndex()]->avg_frame_rate = AVRational{2000, 1};
    // 1000 / 2000 would be 0 in whole milliseconds; the result is held at 1 so a frame always has
    // a length.
    EXPECT_EQ(source.frameDurationMs(), 1);
    source.formatContext()->streams[source.videoStreamIndex()]->avg_frame_rate = AVRational{0, 1};
    // A rate of zero cannot be divided by, so the default of 33 ms is used, the same as for a file
    // without video.
    EXPECT_EQ(source.frameDurationMs(), 33);
}

TEST_F(FFmpegFileSourceTest, SoundOnlyFilesOpenWithoutVideo)
{
    FFmpegFileSource source;
    ASSERT_TRUE(source.openFile("SoundOnly.mka", MovieFormats));
    EXPECT_EQ(source.videoStreamIndex(), -1);
    EXPECT_GE(source.audioStreamIndex(), 0);
    EXPECT_EQ(source.frameCount(), 0);
    EXPECT_EQ(source.frameDurationMs(), 33);

    ASSERT_TRUE(source.openFile("Tone440.mp3", FFmpegFileSource::SoundFormats));
    EXPECT_EQ(source.videoStreamIndex(), -1);
    EXPECT_NE(source.audioDecoder(), nullptr);
}

TEST_F(FFmpegFileSourceTest, OpensOnlyWhatTheCallerAllows)
{
    FFmpegFileSource source;
    EXPECT_FALSE(source.openFile("Missing.mp3", FFmpegFileSource::SoundFormats));
    // A null file is refused, so the result of a failed file open can be passed straight in.
    EXPECT_FALSE(source.openOn(nullptr, FFmpegFileSource::SoundFormats));
    // A movie is not a sound: the mp3 list refuses the AVI demuxer.
    EXPECT_FALSE(source.openFile("Clip.avi", FFmpegFileSource::SoundFormats));
    // A playlist (that names further files) is no mp3, whatever its name.
    EXPECT_FALSE(source.openFile("Playlist.mp3", FFmpegFileSource::SoundFormats));
    // Allowing the playlist demuxers does not help: the file is still refused.
    EXPECT_FALSE(source.openFile("Playlist.mp3", "hls,concat,mp3"));
    EXPECT_FALSE(source.openOn(ramFileOf({}), FFmpegFileSource::SoundFormats));
    // None of the refused opens may leave a context or a stream index behind.
    EXPECT_EQ(source.formatContext(), nullptr);
    EXPECT_EQ(source.audioStreamIndex(), -1);
}

TEST_F(FFmpegFileSourceTest, TruncatedClipOpensOrFailsCleanly)
{
    FFmpegFileSource source;
    // Either outcome passes. If the clip opens, reading has to reach an end after fewer than 60
    // packets.
    if (source.openOn(ramFileOf(media().bytesOf("Truncated.avi")), MovieFormats)) {
        AVPacket* packet = av_packet_alloc();
        int packets = 0;
        while (av_read_frame(source.formatContext(), packet) >= 0) {
            ++packets;
            // Each successful read hands over a reference to the packet's data, which has to be
            // dropped before the packet is used again.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        EXPECT_LT(packets, 60);
    }
}

} // namespace
