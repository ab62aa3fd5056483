// Particle emitter definitions read from and written as emitter chunks: names and texture names cut
// to their fields, user text, the legacy conversion and the black last-key fix-up, unknown
// sub-chunks, counts and lengths refused before anything is allocated, and load -> save -> load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitterDef.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

// An emitter chunk built sub-chunk by sub-chunk.
class EmitterChunk {
public:
    // The bytes are copied, so the caller's value may go away before Bytes is called. Returning
    // the object allows calls to be chained, and sub-chunks are written in the order they were
    // added.
    EmitterChunk& Add(uint32_t id, const void* bytes, size_t count)
    {
        parts.push_back({id, std::string(static_cast<const char*>(bytes), count)});
        return *this;
    }
    // Takes the raw memory of the value, so T must be plain data laid out as the loader reads it.
    // An array keeps its type here: a uint32_t[3] adds all 12 bytes, not a pointer.
    template <typename T>
    EmitterChunk& Add(uint32_t id, const T& value)
    {
        return Add(id, &value, sizeof value);
    }
    // Wraps the parts in one outer chunk, 0x500. The data is taken only after the outer chunk is
    // finished, and nothing is checked for sense, so tests can build chunks that Save would not
    // write.
    std::string Bytes() const
    {
        Tests::MemoryFileClass file;
        file.Open(FileClass::WRITE);
        ChunkWriterClass writer(&file);
        EXPECT_TRUE(writer.Start_Chunk(0x500));
        for (const auto& [id, bytes] : parts) {
            EXPECT_TRUE(writer.Start_Chunk(id));
            EXPECT_EQ(writer.Write_Bytes(bytes.data(), int(bytes.size())), int(bytes.size()));
            EXPECT_TRUE(writer.Finish_Chunk());
        }
        EXPECT_TRUE(writer.Finish_Chunk());
        return file.Data();
    }

private:
    // Pairs of id and content, kept as a list and not a map because order matters and an id may be
    // left out or repeated.
    std::vector<std::pair<uint32_t, std::string>> parts;
};

// The content of sub-chunk 0x501, 20 bytes: the version, then a fixed name field that a shorter
// name leaves padded with zeros.
struct Header {
    uint32_t version;
    char name[16];
};

// Loads the first top-level chunk of the bytes; the result code.
int32_t Load_From(const std::string& bytes, ParticleEmitterDefClass& definition)
{
    Tests::MemoryFileClass file(bytes);
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    // Load expects the reader to be inside the emitter chunk already, so the chunk is entered here
    // and left again below, also after a failed load.
    EXPECT_TRUE(reader.Next_Chunk());
    const int32_t result = definition.Load(reader);
    reader.Leave_Chunk();
    return result;
}

// Returns the complete bytes, outer chunk included, so they can be given to Load_From or compared
// with another save.
std::string Save_Of(const ParticleEmitterDefClass& definition)
{
    Tests::MemoryFileClass file;
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    EXPECT_EQ(definition.Save(writer), ParticleEmitterDefClass::SAVE_OK);
    return file.Data();
}

// A current-format definition with every list filled.
void Fill(ParticleEmitterDefClass& d)
{
    d.Set_Name("Sparks");
    d.Set_User_String("kind=spark");
    d.Set_User_Type(3);
    d.Set_Texture_Filename("art\\fx\\spark.tga");
    d.Set_Lifetime(1.5f);
    d.Set_Emission_Rate(10.0f);
    d.Set_Burst_Size(2);
    d.Set_Velocity({0.0f, 1.0f, 0.0f});
    d.Set_Creation_Volume(std::make_unique<Vector3SolidSphereRandomizer>(0.5f));
    d.Set_Velocity_Random(std::make_unique<Vector3SolidCylinderRandomizer>(1.0f, 0.25f));
    d.Set_Render_Mode(2);
    d.Set_Line_Subdivision_Level(3);
    d.Set_Line_Mapping_Mode(1);
    d.Set_Extra_Value(7.0f);
    // The key lists point at these local arrays, which are gone once Fill returns, while the
    // definition is saved later. This relies on the setters keeping their own copies.
    float times[2] = {0.5f, 1.0f};
    Vector3 colours[2] = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    // The key count leaves out the start value: red at the start, then green at 0.5 and blue at
    // 1.0. The last key is not black, so the black last-key fix-up leaves it alone.
    d.Set_Color_Keys(ColourKeyList{{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2, times, colours});
    float sizes[2] = {2.0f, 3.0f};
    d.Set_Size_Keys(ScalarKeyList{1.0f, 0.25f, 2, times, sizes});
    // With a count of 1 only the first entry of each array is used. The 0.75 is not part of the
    // list and comes back as the initial orientation random.
    d.Set_Rotation_Keys(ScalarKeyList{0.5f, 0.1f, 1, times, sizes}, 0.75f);
    d.Set_Blur_Time_Keys(ScalarKeyList{0.2f, 0.0f, 1, times, sizes});
}

} // namespace

TEST(EmitterDefTest, SaveLoadSaveKeepsEverythingButTheVersion)
{
    ParticleEmitterDefClass source;
    Fill(source);
    EXPECT_STREQ(source.Get_Texture_Filename(), "spark.tga") << "the path is stripped";
    const std::string first = Save_Of(source);
    ParticleEmitterDefClass loaded;
    ASSERT_EQ(Load_From(first, loaded), ParticleEmitterDefClass::LOAD_OK) << loaded.Last_Failure();
    EXPECT_EQ(loaded.Get_Version(), 0x20000u);
    EXPECT_STREQ(loaded.Get_Name(), "Sparks");
    EXPECT_STREQ(loaded.Get_User_String(), "kind=spark");
    EXPECT_EQ(loaded.Peek_Color_Keys().NumKeyFrames, 2u);
    EXPECT_FLOAT_EQ(loaded.Peek_Color_Keys().Values[1].Z, 1.0f);
    EXPECT_FLOAT_EQ(loaded.Peek_Size_Keys().Rand, 0.25f);
    EXPECT_FLOAT_EQ(loaded.Get_Initial_Orientation_Random(), 0.75f);
    EXPECT_FLOAT_EQ(loaded.Peek_Blur_Time_Keys().Start, 0.2f);
    ASSERT_NE(loaded.Peek_Velocity_Random(), nullptr);
    EXPECT_EQ(loaded.Peek_Velocity_Random()->Class_ID(), Vector3Randomizer::CLASSID_SOLIDCYLINDER);
    // The line mapping mode is stored in the top 8 bits of the flags, so the mode 1 set in Fill is
    // found after shifting by 24.
    EXPECT_EQ(loaded.Peek_Line_Properties().Flags >> 24, 1u);
    // Comparing the bytes of both saves also covers every saved field that has no check of its own
    // above.
    EXPECT_EQ(Save_Of(loaded), first);
}

TEST(EmitterDefTest, NamesAndTextsAreCutToTheirFields)
{
    ParticleEmitterDefClass source;
    // The name field holds 16 bytes with its terminator, so 15 characters survive and the P is
    // lost.
    source.Set_Name("ABCDEFGHIJKLMNOP"); // 16 characters
    source.Set_User_String(nullptr);
    ParticleEmitterDefClass loaded;
    ASSERT_EQ(Load_From(Save_Of(source), loaded), ParticleEmitterDefClass::LOAD_OK);
    EXPECT_STREQ(loaded.Get_Name(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(loaded.Get_User_String(), nullptr) << "a text of length 0 is no text";

    // A texture name filling its 260 bytes without a terminator is cut inside the field.
    EmitterInfoRecord info = {};
    // Every byte of the field is set, leaving no terminator. Reading it as a plain C string would
    // run on into whatever follows, so the loader has to end it itself, which leaves 259
    // characters.
    std::memset(info.TextureFilename, 'x', sizeof info.TextureFilename);
    // Version 0x10000 sends the loader down the legacy path, whereas Save writes 0x20000.
    const Header header = {0x10000, "Old"};
    const uint32_t user[3] = {0, 0, 0};
    ParticleEmitterDefClass legacy;
    ASSERT_EQ(Load_From(EmitterChunk().Add(0x501, header).Add(0x502, user).Add(0x503, info).Bytes(), legacy),
              ParticleEmitterDefClass::LOAD_OK);
    EXPECT_EQ(std::strlen(legacy.Get_Texture_Filename()), 259u);
}

TEST(EmitterDefTest, LegacyColoursBecomeKeysAndBlackEndsStayBlack)
{
    EmitterInfoRecord info = {};
    // The fade time becomes the time of the one key that the conversion makes.
    info.FadeTime = 2.0f;
    info.StartSize = 0.5f;
    // The bytes are red, green, blue and alpha. The start gives (1, 0, 0), the end gives the key
    // (0, 0, 1), and the end alpha of 0 goes into the opacity keys instead of the colour.
    const uint8_t start[4] = {255, 0, 0, 255};
    const uint8_t end[4] = {0, 0, 255, 0};
    std::memcpy(info.StartColour, start, 4);
    std::memcpy(info.EndColour, end, 4);
    const Header header = {0x10000, "Old"};
    const uint32_t user[3] = {0, 0, 0};
    ParticleEmitterDefClass legacy;
    ASSERT_EQ(Load_From(EmitterChunk().Add(0x501, header).Add(0x502, user).Add(0x503, info).Bytes(), legacy),
              ParticleEmitterDefClass::LOAD_OK);
    const ColourKeyList& colours = legacy.Peek_Color_Keys();
    EXPECT_EQ(colours.Start, Vector3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(colours.NumKeyFrames, 1u);
    EXPECT_FLOAT_EQ(colours.KeyTimes[0], 2.0f);
    EXPECT_EQ(colours.Values[0], Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(colours.Rand, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(legacy.Peek_Opacity_Keys().Values[0], 0.0f);
    // The rest of the record is zero, yet the burst size comes out as 1.
    EXPECT_EQ(legacy.Get_Burst_Size(), 1u);

    // Current format: one black key stays black; the last of two becomes the negated random colour.
    for (uint32_t keysAfterStart : {1u, 2u}) {
        ParticleEmitterDefClass source;
        float times[2] = {0.5f, 1.0f};
        Vector3 values[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        // With two keys the first is made white, so that just the last one is black.
        if (keysAfterStart == 2)
            values[0] = {1.0f, 1.0f, 1.0f};
        source.Set_Color_Keys(ColourKeyList{{1, 1, 1}, {0.2f, 0.0f, 0.0f}, keysAfterStart, times, values});
        ParticleEmitterDefClass loaded;
        ASSERT_EQ(Load_From(Save_Of(source), loaded), ParticleEmitterDefClass::LOAD_OK);
        const Vector3& last = loaded.Peek_Color_Keys().Values[keysAfterStart - 1];
        if (keysAfterStart == 1) {
            EXPECT_EQ(last, Vector3(0.0f, 0.0f, 0.0f));
        } else {
            // The random red of 0.2 is stored as a byte, 0.2 × 255 = 51, and comes back negated as
            // -51/255. Green had no random part, and a negated zero still equals 0.
            EXPECT_NEAR(last.X, -51.0f / 255.0f, 1e-6f);
            EXPECT_EQ(last.Y, 0.0f);
        }
    }
}

TEST(EmitterDefTest, UnknownSubChunksAreSkippedAndOversizedCountsRefused)
{
    ParticleEmitterDefClass source;
    Fill(source);
    std::string bytes = Save_Of(source);
    // A chunk of an unknown id added to the end of the emitter chunk (its size grows by 8 + 4).
    {
        Tests::MemoryFileClass file;
        file.Open(FileClass::WRITE);
        ChunkWriterClass writer(&file);
        ASSERT_TRUE(writer.Start_Chunk(0x5FF) && writer.Write_Bytes("abcd", 4) == 4 && writer.Finish_Chunk());
        const std::string extra = file.Data();
        uint32_t size = 0;
        // A chunk begins with a 4-byte id, then a 4-byte size, so the size of the outer chunk is
        // at byte 4.
        std::memcpy(&size, &bytes[4], 4);
        // The top bit of the size is a flag and not part of the length. It is set aside and put
        // back, so that only the lower 31 bits grow by 12.
        const uint32_t flags = size & 0x80000000u;
        size = ((size & 0x7FFFFFFFu) + uint32_t(extra.size())) | flags;
        std::memcpy(&bytes[4], &size, 4);
        // Appending at the end puts the new chunk inside the emitter chunk, because that is the
        // only top-level chunk and its size now takes in the extra bytes.
        bytes += extra;
    }
    ParticleEmitterDefClass loaded;
    EXPECT_EQ(Load_From(bytes, loaded), ParticleEmitterDefClass::LOAD_OK) << loaded.Last_Failure();

    // A user text of 0xFFFFFFFF bytes and a key count of a thousand million: refused, nothing made.
    const Header header = {0x20000, "Bad"};
    // The second word is the length of the user text. This is the largest 32-bit value, so adding
    // even 1 for a terminator would wrap round to 0 and get past a careless size check.
    const uint32_t hugeText[3] = {0, 0xFFFFFFFFu, 0};
    const EmitterInfoRecord info = {};
    ParticleEmitterDefClass text;
    EXPECT_EQ(Load_From(EmitterChunk().Add(0x501, header).Add(0x502, hugeText).Add(0x503, info).Bytes(), text),
              ParticleEmitterDefClass::LOAD_ERROR);
    // LOAD_ERROR alone could come from some other fault in the bytes. The message shows that the
    // length was the cause.
    EXPECT_NE(text.Last_Failure().find("longer than its chunk"), std::string::npos) << text.Last_Failure();

    const uint32_t user[3] = {0, 0, 0};
    EmitterPropertiesRecord properties = {};
    uint8_t keyHeader[40] = {};
    // The three counts open the 40-byte key header. No key data follows, so the chunk can't hold
    // the thousand million keys that the first one announces.
    const uint32_t counts[3] = {1000000000u, 1, 1};
    std::memcpy(keyHeader, counts, sizeof counts);
    ParticleEmitterDefClass keys;
    EXPECT_EQ(Load_From(EmitterChunk()
                            .Add(0x501, header)
                            .Add(0x502, user)
                            .Add(0x503, info)
                            .Add(0x504, properties)
                            .Add(0x505, keyHeader)
                            .Bytes(),
                        keys),
              ParticleEmitterDefClass::LOAD_ERROR);
    EXPECT_NE(keys.Last_Failure().find("exceed"), std::string::npos) << keys.Last_Failure();

    // A missing header fails through the loader, which then makes no prototype.
    ParticleEmitterLoaderClass loader;
    Tests::MemoryFileClass file(EmitterChunk().Add(0x502, user).Bytes());
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    ASSERT_TRUE(reader.Next_Chunk());
    EXPECT_EQ(loader.Load(reader), nullptr);
    // The pointer is checked first because building a std::string from null is undefined.
    ASSERT_NE(loader.Last_Failure(), nullptr);
    // The message has to name the sub-chunk that was not found.
    EXPECT_NE(std::string(loader.Last_Failure()).find("0x501"), std::string::npos);
}
