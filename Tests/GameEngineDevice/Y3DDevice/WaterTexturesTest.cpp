// The water's textures: the own DDS reader and its refusals, the choice of own or game textures, the
// standing-water substitution, the program-folder fallback, the environment values, the turbidity
// queries and the wave normal texture.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "Platform/TexConv/TexConv.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using Tests::TempFolder;

// A BGRA file of `size` x `size`, `mips` levels (0: full chain), every level one colour.
std::string bgraFile(uint32_t size, uint32_t mips, ArtWriter::Rgba colour = {10, 20, 30, 255})
{
    ArtWriter::DdsDescription description;
    description.width = description.height = size;
    description.format = TexConv::FORMAT_B8G8R8A8_UNORM;
    description.mipLevels = mips;
    // The single fill stands for the whole chain. Rgba lists red, green, blue, alpha, so the
    // default {10, 20, 30, 255} is read back by texel() as 0xFF0A141E, with alpha in the top byte.
    description.levels = {ArtWriter::Fill::Solid(colour)};
    return ArtWriter::Write_Dds(description);
}

// Overwrites four bytes in place, in the machine's own byte order, so it matches the little-endian
// DDS header only on a little-endian machine. The offset is not checked: offset + 4 must not pass
// the end of the string.
void putWord(std::string& bytes, std::size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Returns null for a refused file, with the cause in `reason` if the caller passed a string. A
// texture that does come back belongs to the caller, who ends with Release_Ref().
TextureClass* fromBytes(const std::string& bytes, std::string* reason = nullptr)
{
    return WaterTextureDetail::textureFromOwnDds(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason);
}

// Reads one 32-bit texel through a lock of its level. x and y count texels of that level, not of
// level 0, and are not range-checked. A failed lock gives a marker that is not 0, so it cannot
// pass for a level left empty.
uint32_t texel(TextureClass* texture, uint32_t level, uint32_t x, uint32_t y)
{
    YY3DLockedRect locked = {};
    if (RenderDevice::Lock_Texture_Level(texture->Peek_Device_Texture(), level, &locked, nullptr, 0) != YY3D_OK)
        return 0xDEADBEEFu;
    uint32_t value = 0;
    // Rows are `pitch` bytes apart, which may be more than 4 x width, so the row offset must come
    // from the lock and not from the texture's size.
    std::memcpy(&value,
                static_cast<const uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch + 4 * x, 4);
    RenderDevice::Unlock_Texture_Level(texture->Peek_Device_Texture(), level);
    return value;
}

// Points the engine's global pointers at its own members, so each test starts with an empty
// temporary folder, a fresh recording device and the own water textures selected.
class WaterTextureTest : public ::testing::Test {
protected:
    WaterTextureTest() : m_previousGlobal(TheWritableGlobalData), local(folder.path())
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
        TheLocalFileSystem = &local;
        TheArchiveFileSystem = &archives;
        TheFileSystem = &files;
        global.waterTexture = 1;
    }
    ~WaterTextureTest() override
    {
        // The body of the destructor runs before the members are destroyed, so no global pointer
        // is left aimed at a dead file system, device or settings object.
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }
    // May be called repeatedly, since existing folders are no error. The ASSERT only leaves this
    // helper: after a failed write the test itself goes on.
    void writeOwn(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(folder.path("ProjectData/Textures/Wasser"));
        ASSERT_TRUE(ArtWriter::Write_File(folder.path("ProjectData/Textures/Wasser/" + name), bytes));
    }

    GlobalData global;
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
    // Must stay declared before `local`, whose initializer takes folder.path(); members are built
    // in the order of declaration.
    TempFolder folder;
    LocalFileSystem local;
    ArchiveFileSystem archives;
    FileSystem files;
};

TEST_F(WaterTextureTest, OwnFilesOutsideTheRulesAreRefused)
{
    // A 4 x 4 file of one level has 128 + 64 bytes. Keeping only the header tests the boundary
    // itself, where 128 is still too short.
    std::string exactly128 = bgraFile(4, 1).substr(0, 128);
    std::string wide = bgraFile(4, 1);
    // One past the upper limit of 2048. Only the width word changes; the height and the picture
    // data stay those of the 4 x 4 file.
    putWord(wide, 16, 2049);
    ArtWriter::DdsDescription dxt;
    dxt.width = dxt.height = 8;
    dxt.format = TexConv::FORMAT_BC1_UNORM;
    std::string bits24 = bgraFile(4, 1);
    putWord(bits24, 88, 24);
    putWord(bits24, 104, 0);
    // A side of 2048 = 2^11 has 12 levels, from 2048 down to 1, so 13 is the smallest count that
    // is too many.
    std::string thirteen = bgraFile(2048, 1);
    putWord(thirteen, 8, 0x0002100F); // the mip-count flag
    putWord(thirteen, 28, 13);
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"exactly 128 bytes", exactly128, "128 bytes or less"},
        {"2049 wide", wide, "width or height outside 4..2048"},
        {"13 mips", thirteen, "more mip levels than the size has"},
        {"DXT", ArtWriter::Write_Dds(dxt), "not an uncompressed 2D picture"},
        {"24 bits", bits24, "not 32-bit BGRA"},
        {"one level where the device makes 3", bgraFile(4, 1), "fewer mip levels than the device's chain"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left by the case before cannot satisfy the comparison.
        std::string reason;
        EXPECT_EQ(fromBytes(c.bytes, &reason), nullptr) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    // The accepted counterpart of the last case: a full chain for 4 x 4 is 4, 2, 1, the three
    // levels the device makes. Level 2 is the single texel read below.
    TextureClass* full = fromBytes(bgraFile(4, 0));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(RenderDevice::Get_Level_Count(full->Peek_Device_Texture()), 3u);
    EXPECT_EQ(texel(full, 2, 0, 0), 0xFF0A141Eu);
    full->Release_Ref();
}

TEST_F(WaterTextureTest, TheProgramsOwnSetIsReadAndTheSameEveryRun)
{
    const auto set = ArtWriter::Water_Textures();
    // The set is generated a second time and compared byte for byte, so anything random or taken
    // from the clock in the writer would fail here.
    EXPECT_EQ(set, ArtWriter::Water_Textures());
    ASSERT_EQ(set.size(), 14u);
    for (const auto& [name, bytes] : set) {
        std::string reason;
        TextureClass* texture = fromBytes(bytes, &reason);
        ASSERT_NE(texture, nullptr) << name << ": " << reason;
        // Seven levels are the full chain of a 64-texel side: 64, 32, 16, 8, 4, 2, 1.
        EXPECT_EQ(RenderDevice::Get_Level_Count(texture->Peek_Device_Texture()), 7u) << name;
        texture->Release_Ref();
    }
}

TEST_F(WaterTextureTest, CutLevelsStayAsCreatedAndTheFirstAreFilled)
{
    // 8 x 8, four levels: 256 + 64 + 16 + 4 bytes after the 128-byte header; cut inside level 2.
    std::string bytes = bgraFile(8, 0, {1, 2, 3, 4});
    ASSERT_EQ(bytes.size(), 128u + 340u);
    // Leaves 8 of the 16 bytes of level 2. Half a level is not copied in part: texel (0, 0) lies
    // within the bytes that are present and still reads 0 below.
    bytes.resize(128 + 256 + 64 + 8);
    TextureClass* texture = fromBytes(bytes);
    ASSERT_NE(texture, nullptr);
    // The last texel of each whole level is read, so a copy that stopped early would show.
    EXPECT_EQ(texel(texture, 0, 7, 7), 0x04010203u);
    EXPECT_EQ(texel(texture, 1, 3, 3), 0x04010203u);
    EXPECT_EQ(texel(texture, 2, 0, 0), 0u);
    EXPECT_EQ(texel(texture, 3, 0, 0), 0u);
    texture->Release_Ref();
}

TEST_F(WaterTextureTest, TextureSourceFromTheSettingAndTheClassicLook)
{
    // The classic look gives 0 whatever the setting says. Without it only the whole word NGX, in
    // upper or lower case, gives 0; an empty or unknown word, or a longer one such as "ngxx",
    // gives 1.
    const struct {
        bool classic;
        const char* setting;
        int32_t source;
    } cases[] = {{false, "NGX", 0},  {false, "ngx", 0},  {false, "nGx", 0}, {false, "", 1}, {false, "free", 1},
                 {false, "blue", 1}, {false, "ngxx", 1}, {true, "free", 0}, {true, "", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(WaterTextureDetail::waterTextureSourceFor(c.classic, c.setting), c.source)
            << c.setting << " " << c.classic;
    // Decided once, then the global data answers.
    global.waterTexture = -1;
    // With -1 stored the first query decides, here 0 from the classic look, and writes the result
    // back to the global data. The look is shared by the whole process, so it is switched off
    // again at once.
    waterClassicLook().on = true;
    EXPECT_FALSE(useFreeWaterTextures());
    waterClassicLook().on = false;
    EXPECT_EQ(global.waterTexture, 0);
    global.waterTexture = 1;
    EXPECT_TRUE(useFreeWaterTextures());
}

TEST_F(WaterTextureTest, StandingWaterSubstitutionAndItsSingleTry)
{
    WaterSettings settings;
    // The two files differ in colour, so a single texel tells which one was chosen: 0xFF0000C8 for
    // this one, 0xFF5A5A00 for the next.
    writeOwn("wasser_fluss.dds", bgraFile(4, 0, {0, 0, 200, 255}));
    writeOwn("wasser_trueb.dds", bgraFile(4, 0, {90, 90, 0, 255}));
    auto* water = new WaterRenderObjClass();
    // Loads a block naming the texture, then asks for the given kind and returns its first texel,
    // or 0 for no texture. Override loading is needed because the block is read several times, and
    // a repeat is refused in normal loading.
    const auto standing = [&](const char* name, int32_t kind) {
        const std::string text = std::string("WaterTransparency\n  StandingWaterTexture = ") + name + "\nEnd\n";
        EXPECT_EQ(Tests::loadDefinitions(text, INI_LOAD_OVERRIDE), "");
        TextureClass* texture = water->getStandingWaterTexture(kind);
        return texture != nullptr ? texel(texture, 0, 0, 0) : 0u;
    };
    // This name picks wasser_trueb.dds for both kinds, whatever its case and with either
    // extension. With TWWater01 the kind decides: 1 gives wasser_fluss.dds, 0 asks for
    // wasser_see.dds.
    EXPECT_EQ(standing("TsWater03.TGA", 0), 0xFF5A5A00u);
    EXPECT_EQ(standing("tswater03.dds", 1), 0xFF5A5A00u);
    EXPECT_EQ(standing("TWWater01.tga", 1), 0xFF0000C8u);
    // No own lake file: the game texture (none here), and the file is not looked for again.
    EXPECT_EQ(standing("TWWater01.tga", 0), 0u);
    writeOwn("wasser_see.dds", bgraFile(4, 0));
    EXPECT_EQ(standing("TWWater01.tga", 0), 0u);
    // Releasing also forgets the failed try, so the file written meanwhile is found by the next
    // call.
    water->releaseStandingWaterTextures();
    EXPECT_EQ(standing("TWWater01.tga", 0), 0xFF0A141Eu);
    // The game textures selected: no substitution.
    global.waterTexture = 0;
    EXPECT_EQ(standing("TSWater03.tga", 0), 0u);
    water->Release_Ref();
}

TEST_F(WaterTextureTest, TheProgramFolderFallbackStaysInsideIt)
{
    EXPECT_EQ(WaterTextureDetail::pathInsideFolder("/opt/game", "ProjectData\\Textures\\Wasser\\a.dds"),
              "/opt/game/ProjectData/Textures/Wasser/a.dds");
    // In order: three folders down and then four up, which ends beside /opt/game; a direct step
    // up; an absolute path; an empty path. Each gives an empty string instead of a shortened path.
    for (const char* leaving :
         {"ProjectData\\Textures\\Wasser\\..\\..\\..\\..\\etc\\passwd", "..\\x.dds", "/etc/passwd", ""})
        EXPECT_EQ(WaterTextureDetail::pathInsideFolder("/opt/game", leaving), "") << leaving;
    // Beside the folder of the files: not reached through "..".
    ASSERT_TRUE(ArtWriter::Write_File(folder.path("outside.dds"), bgraFile(4, 0)));
    EXPECT_EQ(loadOwnWaterTexture("..\\..\\..\\..\\outside.dds"), nullptr);
}

TEST_F(WaterTextureTest, EnvironmentValues)
{
    // Both readers take the leading number, so "7x" is 7 and "abc" is 0. The repeat count is then
    // held to 1..200, which turns 250 into 200 and -3 into 1, while the variant keeps its value
    // and sign.
    const struct {
        const char* text;
        int32_t repeats;
        int32_t variant;
    } cases[] = {{"0", 1, 0},     {"-3", 1, -3}, {"abc", 1, 0}, {"250", 200, 250},
                 {nullptr, 1, 0}, {"-5", 1, -5}, {"7x", 7, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(WaterTextureDetail::repeatCountFromText(c.text), c.repeats) << (c.text ? c.text : "unset");
        EXPECT_EQ(WaterTextureDetail::variantFromText(c.text), c.variant) << (c.text ? c.text : "unset");
    }
    // Read once: a later change of the environment is not seen.
    WaterTextureDetail::forgetWaterTestValues();
    ::setenv("SKV_WASSER_MESSUNG", "250", 1);
    ::unsetenv("SKV_WASSER_FASSUNG");
    EXPECT_EQ(getWaterTestValue(1), 200);
    EXPECT_EQ(getWaterTestValue(0), 0);
    ::setenv("SKV_WASSER_FASSUNG", "9", 1);
    EXPECT_EQ(getWaterTestValue(0), 0);
    ::unsetenv("SKV_WASSER_MESSUNG");
    ::unsetenv("SKV_WASSER_FASSUNG");
    // The values are kept for the whole process; without this call later tests would see 200.
    WaterTextureDetail::forgetWaterTestValues();
}

TEST_F(WaterTextureTest, TurbidityDepthRangeAndMinimumOpacity)
{
    // Asked before this test makes a settings object, so these are the values used when no block
    // has been read.
    EXPECT_EQ(getWaterTurbidityRange(), 30.0f);
    EXPECT_EQ(getWaterMinOpacity(), 1.0f);
    WaterSettings settings;
    EXPECT_EQ(Tests::loadDefinitions("WaterTransparency\n  TurbidityDepth = 10\n  TurbidityColor = R:70 G:115 B:120\n"
                                     "  TransparentWaterMinOpacity = 1.0\n  TransparentWaterDepth = 3\nEnd\n",
                                     INI_LOAD_OVERRIDE),
              "");
    ASSERT_NE(settings.getTransparency(), nullptr);
    EXPECT_NEAR(settings.getTransparency()->effectiveTurbidityDepth(), 3.53f, 0.005f);
    EXPECT_EQ(getWaterTurbidityRange(), 16.0f);
    // Works on a copy, so the loaded setting stays as it is. Each of the two conditions is broken
    // alone, and either one is enough to keep the full depth of 10 instead of about 3.53.
    WaterTransparencySetting weak = *settings.getTransparency();
    weak.minWaterOpacity = 0.5f; // below 0.99: the depth as given
    EXPECT_EQ(weak.effectiveTurbidityDepth(), 10.0f);
    weak.minWaterOpacity = 1.0f;
    weak.transparentWaterDepth = 0.0f;
    EXPECT_EQ(weak.effectiveTurbidityDepth(), 10.0f);
    EXPECT_EQ(
        Tests::loadDefinitions("WaterTransparency\n  TransparentWaterMinOpacity = 0.25\nEnd\n", INI_LOAD_OVERRIDE), "");
    EXPECT_EQ(getWaterMinOpacity(), 0.25f);
}

TEST_F(WaterTextureTest, WaveNormalsAndTheQualityTextures)
{
    // Column 0, row 0: sum a·fx·cos p = 0.63797 and sum a·fy·cos p = -0.90254 over S = 10.6306:
    // red 127.5 - 7.65 = 119, green 127.5 + 10.82 = 138.
    EXPECT_EQ(WaterRenderObjClass::waveNormalTexel(0, 0), 0xFF778AFFu);
    auto* water = new WaterRenderObjClass();
    water->buildWaveNormalTexture();
    TextureClass* normals = water->peekWaveNormalTexture();
    ASSERT_NE(normals, nullptr);
    // The column and row differ, so a builder that swapped them would be noticed.
    EXPECT_EQ(texel(normals, 0, 37, 91), WaterRenderObjClass::waveNormalTexel(37, 91));
    EXPECT_EQ(normals->Get_Filter().UAddressMode, 0);
    // Six of seven: not usable, and not looked for again until released.
    for (const char* name :
         {"wellen.dds", "schaum.dds", "wind.dds", "himmel_morgen.dds", "himmel_tag.dds", "himmel_abend.dds"})
        writeOwn(name, bgraFile(4, 0));
    EXPECT_FALSE(water->loadQualityTextures());
    // The set is now complete, yet the next call still answers from the failed try. Only
    // releaseQualityTextures() makes the loader look at the files again.
    writeOwn("himmel_nacht.dds", bgraFile(4, 0));
    EXPECT_FALSE(water->loadQualityTextures());
    water->releaseQualityTextures();
    EXPECT_TRUE(water->loadQualityTextures());
    water->Release_Ref();
}

} // namespace
