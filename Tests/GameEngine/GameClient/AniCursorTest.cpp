// Animated cursor files: what the art writer makes reads back frame for frame; files that break
// the format's bounds are refused with their reason; the sample cursors are the writer's bytes.

#include "Platform/Os/AniCursor.h"
#include "Tests/Support/SampleCursors.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace AniCursorTests {

// The bytes are viewed in place, so the string must live through the call. A caller that passes no
// error string learns of a refusal only from the empty optional.
std::optional<Os::AniCursor> read(const std::string& bytes, std::string* error = nullptr)
{
    return Os::readAniCursor(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

// The expectation is not fatal: a file that is wrongly accepted is reported here, and the caller
// still gets the text to compare with the reason it names.
std::string refusal(const std::string& bytes)
{
    std::string error;
    EXPECT_FALSE(read(bytes, &error).has_value());
    return error;
}

// Overwrites four bytes in place, lowest byte first as RIFF files store numbers: 4096 becomes 00
// 10 00 00. The string never grows, so offset + 3 must lie inside it.
void put32(std::string& bytes, std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(AniCursorTest, WrittenFramesReadBackWithHotSpotsStepsAndRates)
{
    const Os::AniCursor written = Tests::busyCursor();
    const std::string bytes = ArtWriter::Write_Ani(written, 6);
    std::string error;
    const std::optional<Os::AniCursor> cursor = read(bytes, &error);
    ASSERT_TRUE(cursor.has_value()) << error;
    // Fatal on purpose, because the loop below indexes the read frames by the written count.
    ASSERT_EQ(cursor->frames.size(), written.frames.size());
    for (std::size_t i = 0; i < written.frames.size(); ++i) {
        EXPECT_EQ(cursor->frames[i].width, 32u);
        EXPECT_EQ(cursor->frames[i].hotX, written.frames[i].hotX);
        EXPECT_EQ(cursor->frames[i].hotY, written.frames[i].hotY);
        EXPECT_EQ(cursor->frames[i].bgra, written.frames[i].bgra) << "frame " << i;
    }
    EXPECT_EQ(cursor->sequence, written.sequence);
    EXPECT_EQ(cursor->rates, written.rates);

    // Without rate and seq every frame is one step at the header's rate.
    const std::optional<Os::AniCursor> still = read(ArtWriter::Write_Ani(Tests::pointerCursor(), 10));
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->sequence, (std::vector<uint32_t>{0}));
    EXPECT_EQ(still->rates, (std::vector<uint32_t>{10}));
}

TEST(AniCursorTest, FilesOutsideTheFormatsBoundsAreRefused)
{
    const std::string good = ArtWriter::Write_Ani(Tests::busyCursor(), 6);
    EXPECT_EQ(refusal("RIFF"), "not a RIFF ACON file");
    // Only the tail is cut; the sizes stored in the chunk headers stay as written and now reach
    // beyond the data.
    EXPECT_EQ(refusal(good.substr(0, good.size() - 100)), "a chunk runs past the end of the file");

    std::string moreFrames = good;
    // Offset 24: the RIFF header takes 12 bytes, the chunk's id and size 8, and the structure's
    // own size field 4.
    put32(moreFrames, 12 + 8 + 4, 3); // anih: 3 frames for 2 icons
    EXPECT_EQ(refusal(moreFrames), "frame count does not match the icons");

    // The first icon's image is a PNG.
    std::string png = good;
    const std::size_t icon = png.find("icon");
    ASSERT_NE(icon, std::string::npos);
    // Past the chunk's id and size (8 bytes), the icon directory (6) and its single entry (16)
    // lies the image itself.
    const std::size_t image = icon + 8 + 22;
    // Eight bytes replace eight, so each chunk size stays true and the signature is the only thing
    // to object to.
    png.replace(image, 8, std::string("\x89PNG\r\n\x1A\n", 8));
    EXPECT_EQ(refusal(png), "frame is stored as PNG");

    // A frame wider than 256 pixels.
    std::string wide = good;
    // In a bitmap header the width follows the 4-byte header size.
    put32(wide, image + 4, 4096);
    EXPECT_EQ(refusal(wide), "frame's size is outside 1..256 pixels");

    // A seq step naming a frame the file lacks.
    std::string badStep = good;
    const std::size_t seq = badStep.find("seq ");
    ASSERT_NE(seq, std::string::npos);
    // Skips the chunk's id and size to reach the first step. With two icons only 0 and 1 are
    // valid, so 7 is out of range.
    put32(badStep, seq + 8, 7);
    EXPECT_EQ(refusal(badStep), "seq names a frame the file does not have");
}

TEST(AniCursorTest, ScalingMovesTheHotSpot)
{
    const Os::AniFrame frame = Tests::pointerCursor().frames[0];
    const Os::AniFrame scaled = Os::scaleAniFrame(frame, 48);
    EXPECT_EQ(scaled.width, 48u);
    EXPECT_EQ(scaled.bgra.size(), 48u * 48u * 4u);
    // The multiplication comes first: a hot spot of 5 gives 240 / 32 = 7, while 48 / 32 taken
    // first would round to 1 and leave it unmoved.
    EXPECT_EQ(scaled.hotX, frame.hotX * 48 / 32);
    EXPECT_EQ(scaled.hotY, frame.hotY * 48 / 32);
}

TEST(AniCursorTest, SampleCursorsAreTheWritersBytes)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "ORVANE_SOURCE_DIR is not set";
    for (const Tests::SampleCursor& sample : Tests::sampleCursors()) {
        // Binary mode keeps the platform from translating line endings, which would spoil the byte
        // comparison.
        std::ifstream file(std::string(source) + "/SampleData/Data/Cursors/" + sample.file, std::ios::binary);
        ASSERT_TRUE(file.good()) << sample.file;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, ArtWriter::Write_Ani(sample.cursor, sample.displayRate)) << sample.file;
    }
}

} // namespace AniCursorTests
