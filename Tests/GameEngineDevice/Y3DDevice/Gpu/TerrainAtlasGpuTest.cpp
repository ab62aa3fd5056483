// The terrain atlas made on the device (Mesa's CPU renderer under the validation layers): level 0
// read back from the GPU equals the atlas built on the CPU byte for byte, level 1 is within 1 of the
// 2 x 2 boxes of level 0. Both levels are saved as PNG. After a device loss the atlas and the radar
// are written into the new device again.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DRadar.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LosingGpuOutput.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/MapWriter/MapWriter.h"

namespace {

// One level of a device texture copied on the GPU into a staging texture and mapped: 4 bytes a
// pixel, rows packed. A texture of an earlier device is made on the current one first, as a draw
// would.
std::vector<uint8_t> readLevel(CoreTexture& texture, uint32_t level)
{
    auto* core = static_cast<RenderCore*>(RenderDevice::Get_Render_Backend());
    if (core->Revive_Texture(&texture) != YY3D_OK)
        return {};
    GPU_TEXTURE2D_DESC desc = {};
    texture.texture->GetDesc(&desc);
    const uint32_t width = std::max(desc.Width >> level, 1u);
    const uint32_t height = std::max(desc.Height >> level, 1u);
    GPU_TEXTURE2D_DESC stagingDesc = desc;
    stagingDesc.Width = width;
    stagingDesc.Height = height;
    stagingDesc.MipLevels = 1;
    stagingDesc.Usage = D3D11_USAGE_STAGING;
    stagingDesc.BindFlags = 0;
    stagingDesc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    stagingDesc.MiscFlags = 0;
    GpuRef<GpuTexture2D> staging;
    if (core->Get_Device()->CreateTexture2D(&stagingDesc, nullptr, staging.Put()) != S_OK)
        return {};
    GpuContext* context = core->Get_Context();
    context->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture.texture.Get(), level, nullptr);
    GPU_MAPPED_SUBRESOURCE mapped = {};
    if (context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped) != S_OK)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(&bytes[static_cast<size_t>(row) * width * 4],
                    static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch, static_cast<size_t>(width) * 4);
    context->Unmap(staging.Get(), 0);
    return bytes;
}

// A map of two classes two tiles wide, read for the logic and for the renderer, and its tiles:
// every tile a ramp of its own, so each 2 x 2 box of level 0 differs.
struct AtlasMap {
    AtlasMap()
    {
        MapWriter writer;
        writer.setHeights(8, 8, 0, std::vector<uint8_t>(64, 0));
        writer.addTextureClass("Grass");
        writer.setTextureClass(writer.addTextureClass("Rock"), 0, 0, 4, 4);
        const std::string bytes = writer.write();
        logic = Tests::readMap(bytes);
        CachedFileInputStream stream;
        EXPECT_TRUE(stream.openBytes(bytes));
        render = std::make_unique<WorldHeightMap>(stream, *logic);
        tiles = std::make_unique<TerrainTiles>();
        for (std::size_t t = 0; t < 8; ++t) {
            tiles->source[t] = std::make_unique<TileData>(64);
            uint8_t* p = tiles->source[t]->pixels();
            for (int32_t y = 0; y < 64; ++y)
                for (int32_t x = 0; x < 64; ++x, p += 4) {
                    p[0] = static_cast<uint8_t>(x * 4 + 1);
                    p[1] = static_cast<uint8_t>(y * 3 + x);
                    p[2] = static_cast<uint8_t>(t * 31 + (x ^ y));
                    p[3] = 7; // forced to 255 in the atlas
                }
        }
    }
    Tests::MapReadScope scope;
    std::unique_ptr<WorldHeightMap> logic;
    std::unique_ptr<WorldHeightMap> render;
    std::unique_ptr<TerrainTiles> tiles;
};

TEST(TerrainAtlasGpuTest, TheDeviceAtlasReadsBackAsTheCpuAtlas)
{
    GpuTest::DeviceLayerHarness harness;
    ASSERT_EQ(harness.Start(), "");
    GlobalData global;
    GlobalData* const previousGlobal = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    global.logTextureStatsInterval = 1;
    Tests::TempFolder folder;
    static std::string logFile;
    logFile = folder.path("log.txt");
    setLogLineSettingsSource([](LogLineSettings& settings) {
        settings.diagnosticLogFile = logFile;
        return true;
    });

    const AtlasMap map;
    ASSERT_FALSE(map.render->loadFailed()) << map.render->loadError();
    WorldHeightMap& render = *map.render;
    TerrainTiles& tiles = *map.tiles;
    const GroundDetailNames names;
    {
        const TerrainTextureSet set(render, tiles, &names);
        ASSERT_EQ(set.storedHeight(), 256);
        ASSERT_NE(set.getTerrainTexture(), nullptr);
        CoreTexture* texture = set.getTerrainTexture()->Peek_Device_Texture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(RenderDevice::Get_Level_Count(texture), 3u);
        EXPECT_EQ(set.getAlphaTerrainTexture()->Peek_Device_Texture(), texture);

        const std::vector<uint8_t> expected0 = set.atlas().fillAtlas();
        const std::vector<uint8_t> level0 = readLevel(*texture, 0);
        ASSERT_EQ(level0.size(), expected0.size());
        size_t differing0 = 0;
        for (size_t i = 0; i < level0.size(); ++i)
            differing0 += level0[i] != expected0[i] ? 1 : 0;
        EXPECT_EQ(differing0, 0u);

        const std::vector<uint8_t> expected1 = halveImage(level0, 2048, 256);
        const std::vector<uint8_t> level1 = readLevel(*texture, 1);
        ASSERT_EQ(level1.size(), expected1.size());
        size_t outside1 = 0;
        for (size_t i = 0; i < level1.size(); ++i)
            outside1 += std::abs(int(level1[i]) - int(expected1[i])) > 1 ? 1 : 0;
        EXPECT_EQ(outside1, 0u);
        // A probe inside a tile, so the comparison cannot pass on an empty atlas.
        EXPECT_EQ(level0[(10u * 2048u + 10u) * 4u + 3u], 255);

        const std::filesystem::path shot0 = Tests::Save_Test_Shot(level0, 2048, 256);
        const std::filesystem::path shot1 = Tests::Save_Test_Shot(level1, 1024, 128);
        std::printf("level 0: %zu bytes compared, %zu differ; saved %s\n", level0.size(), differing0,
                    shot0.string().c_str());
        std::printf("level 1: %zu bytes compared, %zu more than 1 off their 2 x 2 box; saved %s\n", level1.size(),
                    outside1, shot1.string().c_str());
    }
    closeDiagnosticLogFile();
    setLogLineSettingsSource(nullptr);
    TheWritableGlobalData = previousGlobal;
    // The atlas's size line (256 rows of 10,752 bytes with their levels); nothing was left unfilled.
    const std::vector<std::string> lines = Tests::textLines(Tests::readFileText(logFile));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "TERRAINATLAS 2048 x 256 used 256 bytes 2752512");
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("unfilled"), std::string::npos) << line;
}

// The device lost after the first frame (the output answers "device removed"): the next frame
// resets the device layer, which makes a new device; the atlas and the radar's pictures, written
// once before, are written again. Level 0 of the atlas and the radar's shroud read back from the
// new device equal what was written (they come back blank otherwise); both saved as PNG.
TEST(TerrainAtlasGpuTest, AfterADeviceLossTheAtlasAndTheRadarAreWrittenAgain)
{
    GpuBackEndRegistryClass registry;
    registry.Register(&GpuTest::Losing_Vulkan_Back_End_Desc());
    RenderDevice::Set_Back_End_Registry(&registry);
    GpuTest::LosingGpuOutput& output = GpuTest::Losing_Vulkan_Output();
    {
        GpuTest::DeviceLayerHarness harness;
        ASSERT_EQ(harness.Start(), "");
        GlobalData global;
        GlobalData* const previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        global.partitionCellSize = 10.0f; // a shroud cell is one radar cell
        const AtlasMap map;
        ASSERT_FALSE(map.render->loadFailed()) << map.render->loadError();
        const GroundDetailNames names;
        {
            TerrainTextureSet set(*map.render, *map.tiles, &names);
            ASSERT_EQ(set.storedHeight(), 256);
            HeightMapRenderObjClass* terrain = new HeightMapRenderObjClass();
            terrain->setTerrainTextures(&set);
            struct SquareMap final : TerrainLogic {
                void getExtent(Region3D& extent) const override
                {
                    extent = Region3D{{0.0f, 0.0f, 0.0f}, {1280.0f, 1280.0f, 100.0f}};
                }
            } radarMap;
            Y3DRadar radar;
            radar.init();
            radar.newMap(&radarMap);
            ASSERT_NE(radar.shroudImage(), nullptr);
            auto* shroud = static_cast<TextureClass*>(radar.shroudImage()->getRawTexture());
            ASSERT_NE(shroud, nullptr);
            radar.beginSetShroudLevel();
            radar.setShroudLevel(20, 30, 2);
            radar.endSetShroudLevel();
            radar.uploadTextures();

            CoreTexture* atlas = set.getTerrainTexture()->Peek_Device_Texture();
            const std::vector<uint8_t> expected = set.atlas().fillAtlas();
            ASSERT_EQ(readLevel(*atlas, 0), expected) << "the atlas before the loss";
            const std::vector<uint8_t> shroudBefore = readLevel(*shroud->Peek_Device_Texture(), 0);
            const auto opaque = [](const std::vector<uint8_t>& bgra) {
                size_t count = 0;
                for (size_t i = 3; i < bgra.size(); i += 4)
                    count += bgra[i] == 0xFF ? 1 : 0;
                return count;
            };
            ASSERT_GT(opaque(shroudBefore), 0u) << "the shrouded cell's texels";

            const int devices = output.Devices_Made();
            const uint32_t resets = RenderDevice::Get_Reset_Count();
            output.Lose_Device();
            const float black[3] = {0.0f, 0.0f, 0.0f};
            EXPECT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
            EXPECT_EQ(YY3D::End_Render(true), 0);
            EXPECT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), YY3D::FRAME_SKIPPED) << "the frame that resets";
            ASSERT_EQ(output.Devices_Made(), devices + 1) << "a new device was made";
            EXPECT_EQ(RenderDevice::Get_Reset_Count(), resets + 1);
            radar.uploadTextures(); // as the next radar draw does

            const std::vector<uint8_t> after = readLevel(*atlas, 0);
            ASSERT_EQ(after.size(), expected.size());
            size_t differing = 0;
            for (size_t i = 0; i < after.size(); ++i)
                differing += after[i] != expected[i] ? 1 : 0;
            EXPECT_EQ(differing, 0u) << "atlas bytes that differ from the built atlas after the new device";
            const std::vector<uint8_t> shroudAfter = readLevel(*shroud->Peek_Device_Texture(), 0);
            EXPECT_EQ(shroudAfter, shroudBefore) << "the radar's shroud after the new device";
            const std::filesystem::path atlasShot = Tests::Save_Test_Shot(after, 2048, 256);
            const std::filesystem::path shroudShot = Tests::Save_Test_Shot(shroudAfter, 128, 128);
            std::printf("after the new device: %zu of %zu atlas bytes differ; saved %s and %s\n", differing,
                        after.size(), atlasShot.string().c_str(), shroudShot.string().c_str());
            terrain->setTerrainTextures(nullptr);
            terrain->Release_Ref();
        }
        TheWritableGlobalData = previousGlobal;
    }
    RenderDevice::Set_Back_End_Registry(nullptr);
}

} // namespace
