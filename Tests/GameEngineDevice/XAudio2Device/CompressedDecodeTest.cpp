/*
 * Checks that mp3 files decode to 16-bit PCM, that other containers and playlists are refused, and
 * that a false length in a header cannot inflate the memory reserved. The tests open names from a
 * shared media folder through the game file system. For the playlist, inotify watches that folder,
 * which shows what was really opened. For the false length, a copy of the tone gets a patched
 * frame count, and the declared duration, the reservation and the decoded size are compared in
 * turn.
 */
#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>

namespace {

using Tests::MediaFileSystemTest;

class CompressedDecodeTest : public MediaFileSystemTest {};

TEST_F(CompressedDecodeTest, ToneDecodesToSixteenBitsAtItsFrequency)
{
    const std::optional<DecodedSound> sound = decodeCompressedFile("Tone440.mp3");
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->channels, 1u);
    EXPECT_EQ(sound->sampleRate, 22050u);
    EXPECT_EQ(sound->bitsPerSample, 16u);
    // Two bytes per sample: at 22050 Hz mono one second is 44,100 bytes. The range allows a tenth
    // of a second beyond the tone for padding.
    const double seconds = sound->byteLength / (2.0 * sound->channels * sound->sampleRate);
    EXPECT_GE(seconds, 1.0);
    EXPECT_LE(seconds, 1.1);
    EXPECT_NEAR(Tests::zeroCrossingFrequency(sound->pcmData.get(), sound->byteLength, 1, 22050), 440.0, 10.0);
}

TEST_F(CompressedDecodeTest, OnlyMp3FilesDecode)
{
    EXPECT_FALSE(decodeCompressedFile("Missing.mp3").has_value());
    EXPECT_FALSE(decodeCompressedFile("ImaTone.wav").has_value());
    EXPECT_FALSE(decodeCompressedFile("SoundOnly.mka").has_value());
}

// Names opened in the folder while `action` runs, seen by the operating system.
template <typename Action>
std::vector<std::string> namesOpenedIn(const std::string& folder, Action action)
{
    // Non-blocking, so that the read loop below ends when the queue is empty instead of waiting
    // for another event.
    const int watch = inotify_init1(IN_NONBLOCK);
    EXPECT_GE(watch, 0);
    // The watch has to stand before the action runs, since inotify reports nothing that happened
    // earlier.
    inotify_add_watch(watch, folder.c_str(), IN_OPEN);
    action();
    std::vector<std::string> names;
    // Aligned because the bytes are read in place as inotify_event.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(watch, buffer, sizeof(buffer))) > 0;)
        for (char* p = buffer; p < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            names.emplace_back(event->len > 0 ? event->name : "");
            // Records vary in size: len counts the name with its padding, and is 0 when the event
            // concerns the folder itself, which is recorded as an empty name.
            p += sizeof(inotify_event) + event->len;
        }
    close(watch);
    return names;
}

TEST_F(CompressedDecodeTest, PlaylistIsRefusedAndOpensNothingElse)
{
    const std::vector<std::string> opened = namesOpenedIn(media().folder.path(), [] {
        EXPECT_FALSE(decodeCompressedFile("Playlist.mp3").has_value());
        // Even with the playlist demuxers allowed, nothing the file names is opened.
        FFmpegFileSource source;
        EXPECT_FALSE(source.openFile("Playlist.mp3", "hls,concat,mp3"));
    });
    ASSERT_FALSE(opened.empty()); // the spy sees the playlist itself
    for (const std::string& name : opened)
        EXPECT_EQ(name, "Playlist.mp3");
}

// Sets the frame count of the first "Xing"/"Info" tag (adding its flag) of an mp3.
bool declareFrames(std::vector<uint8_t>& bytes, uint32_t frames)
{
    // The bound keeps the tag, its flags and the count (bytes i to i + 11) inside the buffer.
    for (std::size_t i = 0; i + 16 <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], "Xing", 4) != 0 && std::memcmp(&bytes[i], "Info", 4) != 0)
            continue;
        // The fields are big-endian. Bit 0 of the flags says that a frame count follows; without
        // it the bytes are left untouched and the result is false.
        const uint32_t flags =
            uint32_t{bytes[i + 4]} << 24 | uint32_t{bytes[i + 5]} << 16 | bytes[i + 6] << 8 | bytes[i + 7];
        if ((flags & 1) == 0)
            return false; // the count field is present in every tag the muxer writes
        // Writes the highest byte first, with shifts of 24, 16, 8 and 0.
        for (int b = 0; b < 4; ++b)
            bytes[i + 8 + b] = static_cast<uint8_t>(frames >> (24 - 8 * b));
        return true;
    }
    return false;
}

TEST_F(CompressedDecodeTest, DeclaredLengthReservesNoMoreThanTheCap)
{
    std::vector<uint8_t> bytes = media().bytesOf("Tone440.mp3");
    // 36,000 s x 22,050 / 576 gives 1,378,125 frames; the product 793,800,000 still fits a 32-bit
    // int.
    const uint32_t tenHours = 10 * 3600 * 22050 / 576; // frames of 576 samples at 22,050 Hz
    ASSERT_TRUE(declareFrames(bytes, tenHours));
    Tests::TempFolder patched;
    patched.writeFile("Long.mp3", std::string(bytes.begin(), bytes.end()));
    // A second file system over the patched folder, so that "Long.mp3" is found there by both
    // opens below.
    const Tests::FolderFileSystem patchedFiles(patched.path());

    FFmpegFileSource source;
    ASSERT_TRUE(source.openFile("Long.mp3", FFmpegFileSource::SoundFormats));
    const int64_t declared = source.formatContext()->duration;
    // FFmpeg gives the duration in microseconds; one second of slack covers rounding in its
    // estimate.
    EXPECT_GT(declared, int64_t{36000} * 1'000'000 - 1'000'000);
    // Ten hours of 16-bit mono would be 36,000 x 44,100 = 1,587,600,000 bytes, so the cap decides
    // the result.
    EXPECT_EQ(compressedReservationBytes(declared, 22050, 1), MaxDecodedBytes);
    source.close();

    const std::optional<DecodedSound> sound = decodeCompressedFile("Long.mp3");
    ASSERT_TRUE(sound.has_value());
    // 88,200 bytes are two seconds of sound.
    EXPECT_LT(sound->byteLength, 22050u * 2 * 2); // what the file holds, not what it declares

    struct Case {
        int64_t microseconds;
        uint32_t rate, channels;
        uint64_t bytes;
    };
    // 1,999,999 microseconds count as one whole second, hence 22050 x 2 = 44,100 bytes. The
    // largest duration must reach the cap without overflowing on the way, and zero or negative
    // durations reserve nothing.
    for (const Case& c : {Case{0, 44100, 2, 0}, Case{1'999'999, 22050, 1, 44100},
                          Case{INT64_MAX, 48000, 8, MaxDecodedBytes}, Case{INT64_MIN, 48000, 2, 0}})
        EXPECT_EQ(compressedReservationBytes(c.microseconds, c.rate, c.channels), c.bytes) << c.microseconds;
}

} // namespace
