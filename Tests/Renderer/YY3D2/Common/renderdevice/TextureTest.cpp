// Textures over a recording render core with the asset manager installed and a recording loader:
// names and levels, reduction, companion normal maps, texturing off, the texture definition chunk,
// the sampling tables and the texture table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/INIClass.h"
#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/MetalTable.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

// The slot numbers under which the recording core files these two calls; Calls_Of picks them out
// by number.
constexpr uint32_t SLOT_SET_SAMPLER_STATE = 36;
constexpr uint32_t SLOT_SET_TEXTURE = 37;

// Names the loader was asked to load, in order ("F:" foreground, "B:" background).
std::vector<std::string> loadRequests;

// The loader hooks only write down which texture was asked for and load nothing, so a file texture
// stays unready until a test hands it a device texture. The hooks capture nothing, which is why
// the list they fill lies outside the class.
class TextureTest : public YY3DFrame {
protected:
    void SetUp() override
    {
        YY3DFrame::SetUp();
        // The list outlives each test, so requests left by the one before are dropped here.
        loadRequests.clear();
        TextureLoaderHooks loader;
        loader.requestForeground = [](TextureClass* texture) {
            loadRequests.push_back("F:" + texture->Get_Texture_Name());
        };
        loader.requestBackground = [](TextureClass* texture) {
            loadRequests.push_back("B:" + texture->Get_Texture_Name());
        };
        TextureClass::Set_Loader_Hooks(loader);
        // The manager is made after the hooks are in place, so that requests from textures it
        // makes reach the recording loader.
        manager.emplace();
    }

    void TearDown() override
    {
        // The manager goes first, while the hooks and the device layer are still there for the
        // textures it lets go. The settings after it are shared by all tests, so each one that a
        // test may have changed is put back before the base fixture is taken down.
        manager.reset();
        TextureClass::Set_Loader_Hooks({});
        RenderDevice::Set_Effect_Settings(EffectSettings{});
        YY3D::Enable_Texturing(true);
        YY3D::Set_Texture_Reduction(0, 1);
        Device_Caps::Reset();
        YY3DFrame::TearDown();
    }

    // A texture whose device texture is a width × height A8R8G8B8 texture of the recording core.
    TextureClass* Loaded(const char* name, int32_t levels, uint32_t width, uint32_t height)
    {
        auto* texture = new TextureClass(name, nullptr, levels, 0, true, true);
        CoreTexture* device = RenderDevice::Create_Texture(width, height, YY3D_FORMAT_A8R8G8B8, 1, 1, false);
        // The texture keeps its own reference to the device texture, so the one from
        // Create_Texture is given back right after. The caller owns the returned texture and
        // releases it.
        texture->Take_Device_Texture(device, true, false);
        RenderDevice::Release_Texture(device);
        return texture;
    }

    // The last value sent for a sampler state of the stage, or -1.
    int64_t Sampler_State(uint32_t stage, uint32_t state) const
    {
        // A 64-bit result keeps "never sent" (-1) apart from any 32-bit state value. The last
        // matching call wins, so the answer is what the stage was most recently told.
        int64_t value = -1;
        for (const RecordedCall& call : core.Calls_Of(SLOT_SET_SAMPLER_STATE))
            if (call.args[0] == stage && call.args[1] == state)
                value = call.args[2];
        return value;
    }

    // Replaces the whole set of effect settings, so all the others go back to their defaults as
    // well.
    static void Ask_For_Normal_Maps(bool on)
    {
        EffectSettings settings;
        settings.flags = on ? TextureClass::NORMAL_MAP_EFFECT_BIT : 0;
        RenderDevice::Set_Effect_Settings(settings);
    }

    // Reads one texture definition chunk from the bytes.
    TextureClass* Read_Chunk(const std::string& bytes)
    {
        // The file and the reader end with this call, so the texture must not depend on them
        // afterwards. The result is null when no texture could be made; otherwise the caller owns
        // a reference.
        Tests::MemoryFileClass file(bytes);
        file.Open();
        ChunkReaderClass reader(&file);
        return TextureClass::Load_Texture_Chunk(reader);
    }

    // Optional so that TearDown can end it at a chosen moment. A plain member would live until the
    // fixture is destroyed, after the base TearDown has run.
    std::optional<YY3DAssetManager> manager;
};

TEST_F(TextureTest, NamesAndLevelsChooseTheFilters)
{
    struct Case {
        const char* name;
        int32_t levels;
        int32_t min, mag, mip;
    };
    // A plus sign in the name gives filter 1 instead of 3. Asking for exactly one level turns the
    // mip filter off (0), whatever the name, while 0 levels keeps it equal to the other two.
    const Case cases[] = {
        {"rock+moss.dds", 0, 1, 1, 1},
        {"rock+moss.dds", 1, 1, 1, 0},
        {"rock.dds", 0, 3, 3, 3},
        {"rock.dds", 1, 3, 3, 0},
    };
    for (const Case& c : cases) {
        auto* texture = new TextureClass(c.name, nullptr, c.levels, 0, true, true);
        EXPECT_EQ(texture->Is_Plus_Named(), std::string(c.name).find('+') != std::string::npos) << c.name;
        const TextureFilterSettingsClass& filter = texture->Get_Filter();
        EXPECT_EQ(filter.MinFilter, c.min) << c.name << " " << c.levels;
        EXPECT_EQ(filter.MagFilter, c.mag) << c.name << " " << c.levels;
        EXPECT_EQ(filter.MipFilter, c.mip) << c.name << " " << c.levels;
        texture->Release_Ref();
    }
    // Made on the render thread without a device texture: a foreground load, then (still not
    // ready) a background load.
    ASSERT_EQ(loadRequests.size(), 8u);
    EXPECT_EQ(loadRequests[0], "F:rock+moss.dds");
    EXPECT_EQ(loadRequests[1], "B:rock+moss.dds");
}

TEST_F(TextureTest, LevelSkipFollowsTheReductionTheLevelsWantedAndTheSize)
{
    struct Case {
        int32_t reduction;
        int32_t levels;
        uint32_t width;
        int32_t skip;
    };
    // The number of levels limits the skip: a reduction of 3 with 2 levels skips 2, one level
    // skips nothing, and 0 levels sets no limit. Size matters too: with a reduction of 3, a width
    // of 64 skips all 3 and ends at 8, while a width of 32 skips none at all rather than fewer.
    const Case cases[] = {
        {2, 0, 512, 2}, {2, 1, 512, 0}, {2, 3, 512, 2}, {3, 2, 512, 2}, {3, 0, 32, 0}, {3, 0, 64, 3},
    };
    for (const Case& c : cases) {
        // This comes before the texture is made, because changing the reduction drops the device
        // textures that file textures hold, as the statistics test shows.
        YY3D::Set_Texture_Reduction(c.reduction, 1);
        TextureClass* texture = Loaded("wall.tga", c.levels, c.width, c.width);
        EXPECT_EQ(texture->Get_Level_Skip(), c.skip) << c.reduction << " " << c.levels << " " << c.width;
        texture->Release_Ref();
    }
}

TEST_F(TextureTest, CompanionNormalMapsAreLookedForOnceOnStageZero)
{
    Tests::MemoryFileFactoryClass files;
    // The content does not matter, since the recording loader never reads it; what counts is that
    // the file exists.
    files.Add("wall_n.dds", "x");
    files.Add("slab_n.dds", "x");
    Ask_For_Normal_Maps(true);

    struct Case {
        const char* name;
        const char* companion; // null: none is looked up
    };
    // The companion's name is the texture's name without its extension plus "_n.dds", so "slab"
    // works without an extension too. A name that already ends that way gets no companion of its
    // own, and door.tga has no such file.
    const Case cases[] = {
        {"wall.tga", "wall_n.dds"}, {"wall_n.dds", nullptr}, {"slab", "slab_n.dds"}, {"door.tga", nullptr}};
    for (const Case& c : cases) {
        TextureClass* texture = manager->Get_Texture(c.name);
        core.Clear_Calls();
        texture->Apply(0);
        // The second bind must not look for the companion again, but it does send the pair again,
        // which makes the two sends counted below.
        texture->Apply(0);
        EXPECT_TRUE(texture->Was_Normal_Map_Checked()) << c.name;
        if (c.companion != nullptr) {
            ASSERT_NE(texture->Peek_Normal_Map(), nullptr) << c.name;
            EXPECT_EQ(texture->Peek_Normal_Map()->Get_Texture_Name(), c.companion);
        } else {
            EXPECT_EQ(texture->Peek_Normal_Map(), nullptr) << c.name;
        }
        // The pair goes to the render core on every stage-0 bind, also without a companion.
        EXPECT_EQ(core.normalMapsSent.size(), 2u) << c.name;
        texture->Release_Ref();
    }
    // The companion was entered in the texture table once.
    EXPECT_EQ(manager->Get_Texture_Count(), 5);

    // Stage 1 never touches the normal map; with the effect bit clear nothing is looked up or bound.
    TextureClass* other = manager->Get_Texture("wall.tga");
    // "slab.tga" is a different name from "slab", so this is a new entry that has not been checked
    // yet.
    TextureClass* fresh = manager->Get_Texture("slab.tga");
    core.Clear_Calls();
    fresh->Apply(1);
    EXPECT_FALSE(fresh->Was_Normal_Map_Checked());
    Ask_For_Normal_Maps(false);
    fresh->Apply(0);
    // This one found its companion earlier, which shows that a known normal map is not bound
    // either while the bit is clear.
    other->Apply(0);
    EXPECT_FALSE(fresh->Was_Normal_Map_Checked());
    EXPECT_TRUE(core.normalMapsSent.empty());
    other->Release_Ref();
    fresh->Release_Ref();
}

TEST_F(TextureTest, WithTexturingOffAFileTextureIsReadyAndBindsNull)
{
    // Texturing has to be off before the texture is made, because the constructor would otherwise
    // ask the loader at once.
    YY3D::Enable_Texturing(false);
    auto* texture = new TextureClass("grass.tga", nullptr, 0, 0, true, true);
    EXPECT_TRUE(texture->Is_Ready());
    EXPECT_EQ(texture->Device_Texture(), nullptr);
    EXPECT_TRUE(loadRequests.empty());
    CoreTexture* missing = RenderDevice::Get_Missing_Texture();
    // Puts something other than null on stage 0 first. If the stage were already empty, binding
    // null could be dropped as no change, and there would be no call to look at.
    RenderDevice::Set_Texture(0, missing);
    RenderDevice::Release_Texture(missing);
    core.Clear_Calls();
    texture->Apply(0);
    const std::vector<RecordedCall> binds = core.Calls_Of(SLOT_SET_TEXTURE);
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].pointer, nullptr);
    EXPECT_TRUE(loadRequests.empty());
    texture->Release_Ref();
    RenderDevice::Set_Texture(0, nullptr);
}

TEST_F(TextureTest, BindingAnUnreadyTextureAsksTheLoaderAndSendsTheSampling)
{
    auto* texture = new TextureClass("late.tga", nullptr, 0, 0, true, true);
    // Making the texture already asked for a load. Emptying the list leaves only the requests that
    // Apply makes.
    loadRequests.clear();
    // Only U is changed; V keeps its default, so the two states below must differ.
    texture->Get_Filter().UAddressMode = 1;
    texture->Apply(2);
    EXPECT_EQ(loadRequests, (std::vector<std::string>{"F:late.tga", "B:late.tga"}));
    EXPECT_EQ(Sampler_State(2, 1), 3); // clamp
    EXPECT_EQ(Sampler_State(2, 2), 1); // wrap
    // The loader hands the pixels over: the texture is ready and takes the level's size and format.
    CoreTexture* device = RenderDevice::Create_Texture(64, 32, YY3D_FORMAT_R5G6B5, 0, 1, false);
    texture->Take_Device_Texture(device, true, false);
    RenderDevice::Release_Texture(device);
    EXPECT_TRUE(texture->Is_Ready());
    EXPECT_EQ(texture->Get_Width(), 64u);
    EXPECT_EQ(texture->Get_Format(), uint32_t(YY3D_FORMAT_R5G6B5));
    // 64 × 32 + 32 × 16 + ... + 1 × 1 texels of 2 bytes.
    EXPECT_EQ(texture->Get_Texture_Memory_Usage(), 2u * (2048 + 512 + 128 + 32 + 8 + 2 + 1));
    loadRequests.clear();
    texture->Apply(0);
    EXPECT_TRUE(loadRequests.empty());
    texture->Release_Ref();
}

TEST_F(TextureTest, SamplingTablesFollowTheFilterLevelAndTheCapabilities)
{
    uint32_t caps[DEVICE_CAPS_VALUE_COUNT] = {1, 0, 0, 0, 1, 1, 1024, 1024, 8, 16384, 16384, 16};
    // The capabilities are set before the filter tables are built, since the tables are chosen
    // from them.
    Device_Caps::Set_Device_Caps(caps);
    struct Case {
        int32_t mode;
        uint32_t stage;
        int64_t bestMin, bestMag, bestMip;
    };
    // Mode 1 differs from mode 0 only in the mip value. Mode 2 raises min and mag to 3 on stage 0,
    // while stage 1 stays at 2.
    const Case cases[] = {
        {0, 0, 2, 2, 1},
        {1, 0, 2, 2, 2},
        {2, 0, 3, 3, 2},
        {2, 1, 2, 2, 2},
    };
    for (const Case& c : cases) {
        TextureClass::Init_Texture_Filter_Tables(c.mode);
        auto* texture = new TextureClass("a.tga", nullptr, 0, 0, true, true);
        // Only the min filter is set to 2. Mag and mip keep the 3 that a name without a plus sign
        // gets.
        texture->Get_Filter().MinFilter = 2;
        texture->Apply(c.stage);
        // The recorded calls are not cleared between cases. A value that is not sent again because
        // it did not change is therefore still found, as the last one for its stage.
        EXPECT_EQ(Sampler_State(c.stage, 6), c.bestMin) << c.mode << " " << c.stage;
        EXPECT_EQ(Sampler_State(c.stage, 5), c.bestMag) << c.mode << " " << c.stage;
        EXPECT_EQ(Sampler_State(c.stage, 7), c.bestMip) << c.mode << " " << c.stage;
        texture->Get_Filter().MinFilter = 0;
        texture->Get_Filter().MipFilter = 0;
        // The filter fields are read on each Apply, so a change takes effect at the next bind
        // without making a new texture.
        texture->Apply(c.stage);
        EXPECT_EQ(Sampler_State(c.stage, 6), 1) << c.mode; // none: point
        EXPECT_EQ(Sampler_State(c.stage, 7), 0) << c.mode; // none: no mips
        texture->Release_Ref();
    }
    // No texture is bound on stage 7 in this test, so this state does not come from an Apply.
    EXPECT_EQ(Sampler_State(7, 10), 16);
}

TEST_F(TextureTest, TheTextureChunkChoosesLevelsFormatAndAddressing)
{
    uint32_t caps[DEVICE_CAPS_VALUE_COUNT] = {1, 0, 0, 0, 1};
    Device_Caps::Set_Device_Caps(caps);
    // The f.tga case expects this format, so the device has to report it as supported before the
    // chunk is read.
    Device_Caps::Set_Format_Support(YY3D_FORMAT_U8V8, true);
    struct Case {
        const char* name;
        int32_t attributes; // -1: no info record
        int infoBytes;
        int32_t levels;
        uint32_t format;
        int32_t mip, u, v;
    };
    // The levels are bits 6 and 7 plus one: 0x40 gives 2, 0x80 gives 3 and 0xC0 gives 4. Adding
    // 0x4 to 0xC0 brings them down to 1 and turns the mip filter off. 0x8 clamps U and 0x10 clamps
    // V. 0x1000 gives a single-level U8V8 texture. Eleven bytes instead of 12 have the same result
    // as no record.
    const Case cases[] = {
        {"a.tga", -1, 12, 0, 0, 3, 0, 0},          {"b.tga", 0xC0, 12, 4, 0, 3, 0, 0},
        {"c.tga", 0xC4, 12, 1, 0, 0, 0, 0},        {"d.tga", 0x40 | 0x8, 12, 2, 0, 3, 1, 0},
        {"e.tga", 0x80 | 0x10, 12, 3, 0, 3, 0, 1}, {"f.tga", 0x1000, 12, 1, YY3D_FORMAT_U8V8, 0, 0, 0},
        {"g.tga", 0xC0, 11, 0, 0, 3, 0, 0}, // a short info record is ignored
    };
    for (const Case& c : cases) {
        ModelFileBuilder file;
        file.Texture(c.name, c.attributes, c.infoBytes);
        TextureClass* texture = Read_Chunk(file.Bytes());
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->Get_Levels_Wanted(), c.levels) << c.name;
        EXPECT_EQ(texture->Get_Format(), c.format) << c.name;
        EXPECT_EQ(texture->Get_Filter().MipFilter, c.mip) << c.name;
        EXPECT_EQ(texture->Get_Filter().UAddressMode, c.u) << c.name;
        EXPECT_EQ(texture->Get_Filter().VAddressMode, c.v) << c.name;
        texture->Release_Ref();
    }
    // Another chunk, no chunk, or no name: null.
    ModelFileBuilder other;
    other.Raw_Chunk(0x30, "abc");
    EXPECT_EQ(Read_Chunk(other.Bytes()), nullptr);
    EXPECT_EQ(Read_Chunk(""), nullptr);
    ModelFileBuilder unnamed;
    unnamed.Texture("", 0);
    EXPECT_EQ(Read_Chunk(unnamed.Bytes()), nullptr);
    // A name longer than the buffer is cut to 255 bytes.
    ModelFileBuilder longName;
    longName.Texture(std::string(400, 'q'), 0);
    TextureClass* cut = Read_Chunk(longName.Bytes());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->Get_Texture_Name(), std::string(255, 'q'));
    cut->Release_Ref();
}

// ---- the texture table ----

using TextureTableTest = TextureTest;

TEST_F(TextureTableTest, NamesAreFoldedAndEachCallAddsAReference)
{
    TextureClass* upper = manager->Get_Texture("Foo.TGA");
    TextureClass* lower = manager->Get_Texture("foo.tga");
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(upper->Get_Texture_Name(), "foo.tga");
    EXPECT_EQ(upper->Num_Refs(), 3); // the table's and two callers'
    // Asked this way, a name that is not in the table gives null. The count below shows that
    // neither this call nor the empty name added an entry. The plain call for bump.tga further
    // down does make one.
    EXPECT_EQ(manager->Get_Texture("unknown.tga", 0, 0, true, true), nullptr);
    EXPECT_EQ(manager->Get_Texture(""), nullptr);
    EXPECT_EQ(manager->Get_Texture_Count(), 1);
    // The hook the 2D renderer calls reaches the same table.
    TextureClass* hooked = RenderDevice::Get_Device_Layer_Hooks().getTexture("FOO.tga", 0, 0, true, false, true);
    EXPECT_EQ(hooked, upper);
    // The hook adds a reference like any other call. Giving it back here returns the count to 3
    // for the checks below.
    hooked->Release_Ref();
    // A U8V8 texture wants one level.
    TextureClass* bump = manager->Get_Texture("bump.tga", 0, YY3D_FORMAT_U8V8);
    EXPECT_EQ(bump->Get_Levels_Wanted(), 1);
    bump->Release_Ref();

    // Takes the entry out and drops the table's own reference, so the count goes from 3 to 2 and
    // both callers can still use the texture.
    manager->Release_Texture(upper);
    EXPECT_EQ(upper->Num_Refs(), 2);
    manager->Release_Texture(upper); // no longer in the table: nothing is released
    EXPECT_EQ(upper->Num_Refs(), 2);
    upper->Release_Ref();
    lower->Release_Ref();
}

TEST_F(TextureTableTest, ReleasingUnusedTexturesReleasesEveryOneHeldOnlyByTheTable)
{
    // Each reference is handed back at once, so the table alone holds the textures. With this many
    // entries, a walk that skips some while it removes others would leave a count above 1.
    for (int i = 0; i < 300; ++i)
        manager->Get_Texture(("t" + std::to_string(i) + ".tga").c_str())->Release_Ref();
    // The name is already in the table, so the count stays 300 and the texture has two references,
    // which must save it from the release.
    TextureClass* kept = manager->Get_Texture("t7.tga");
    ASSERT_EQ(manager->Get_Texture_Count(), 300);
    manager->Release_Unused_Textures();
    EXPECT_EQ(manager->Get_Texture_Count(), 1);
    EXPECT_EQ(kept->Num_Refs(), 2);
    // A texture renamed after it was entered still leaves the table.
    kept->Set_Name("renamed.tga");
    kept->Release_Ref();
    manager->Release_Unused_Assets();
    EXPECT_EQ(manager->Get_Texture_Count(), 0);
}

TEST_F(TextureTableTest, StatisticsCountWhatTheTableHolds)
{
    TextureClass* loaded = manager->Get_Texture("loaded.tga");
    CoreTexture* device = RenderDevice::Create_Texture(64, 16, YY3D_FORMAT_A8R8G8B8, 1, 1, false);
    loaded->Take_Device_Texture(device, true, false);
    RenderDevice::Release_Texture(device);
    // This one never gets a device texture, so it counts as pending and adds nothing to the other
    // figures.
    TextureClass* pending = manager->Get_Texture("pending.tga");
    TextureStatisticsStruct statistics;
    manager->Compute_Texture_Statistics(statistics);
    EXPECT_EQ(statistics.Count, 1u);
    EXPECT_EQ(statistics.Pending, 1u);
    EXPECT_EQ(statistics.Bytes, 64u * 16 * 4);
    EXPECT_EQ(statistics.Texels, 64u * 16);
    EXPECT_EQ(statistics.LargestEdge, 64u);
    EXPECT_EQ(statistics.SingleLevelCount, 1u);
    EXPECT_EQ(statistics.CompressedCount, 0u);
    // A reduction change drops every file texture's device texture.
    YY3D::Set_Texture_Reduction(1, 1);
    EXPECT_EQ(loaded->Device_Texture(), nullptr);
    EXPECT_FALSE(loaded->Is_Ready());
    loaded->Release_Ref();
    pending->Release_Ref();
}

// The render core on the GPU always draws at 32 bits; the recording one keeps the depth asked for.
using MetalTableSixteenBitTest = TextureTest;

TEST_F(MetalTableSixteenBitTest, ASixteenBitDeviceGetsFormatSevenAndNamesCountOn)
{
    // The depth is set before the table is made, because the metal textures take their format from
    // the device's depth.
    ASSERT_TRUE(RenderDevice::Set_Device(-1, -1, -1, 16, -1, false, true, true));
    std::string text;
    // Writes eight empty sections, Metal00 to Metal07; the table counts the sections even though
    // they have no entries.
    for (int i = 0; i < 8; ++i)
        text += "[Metal0" + std::to_string(i) + "]\n";
    Tests::MemoryFileClass file(text, "metals.ini");
    const MetalTableClass table{INIClass(file)};
    ASSERT_EQ(table.Get_Count(), 8);
    EXPECT_TRUE(table.Is_16_Bit());
    TextureClass* seventh = table.Get_Metal_Texture(7);
    // Textures are numbered from 0 with two digits, so index 7 is "!m07.tga". The call hands out a
    // reference, which is released below.
    EXPECT_EQ(seventh->Get_Texture_Name(), "!m07.tga");
    EXPECT_EQ(seventh->Get_Format(), uint32_t(YY3D_FORMAT_A4R4G4B4));
    seventh->Release_Ref();
}

} // namespace
