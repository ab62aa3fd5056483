// Ghosts and the device radar on Mesa's CPU Vulkan renderer at 320 x 240: a yellow building fogged
// after its live model turned blue still shows yellow in the game scene, and blue once clear; the
// radar's terrain texture read back equals the texels computed on the CPU (in the texture's
// format), and the radar drawn at (0, 0, 128, 128) for a map twice as wide as tall shows black
// strips above and below the picture and the view box with its top edge in (225, 225, 0) and its
// bottom edge in (158, 158, 0) at the pixels computed from the view's corners. Every read-back is
// saved as PNG and its path printed.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGhostObject.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DRadar.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/renderdevice/PixelConvert.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/GhostFixtures.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/MemoryFileClass.h"

namespace ghosts_radar_gpu_test {

// GpuDisplay is started at this size, and shoot() and pixel() use WIDTH as the row length of the
// captures, so it has to match the size of each read-back.
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// Land rising to the east, a lake over the north-east quarter.
class SlopeAndLake final : public TerrainLogic {
public:
    // The height depends on x alone and climbs linearly from 0 to 90 across the map: with the
    // default size, x = 640 gives 45. The normal is reported as straight up in spite of the slope.
    // Callers may pass null when they don't want it, as isUnderwater does.
    float getGroundHeight(float x, float y, Coord3D* normal) const override
    {
        (void)y;
        if (normal != nullptr)
            *normal = Coord3D{0.0f, 0.0f, 1.0f};
        return x / size.x * 90.0f;
    }
    // Both heights are written even for a dry point, and either pointer may be null. The water
    // ends where the ground reaches its level of 70: at the default size that is x of about 995,
    // so the lake covers x from 640 to there and not the whole quarter.
    bool isUnderwater(float x, float y, float* waterZ, float* groundZ) const override
    {
        const float ground = getGroundHeight(x, y, nullptr);
        if (groundZ != nullptr)
            *groundZ = ground;
        if (waterZ != nullptr)
            *waterZ = 70.0f;
        return x > size.x * 0.5f && y > size.y * 0.5f && ground < 70.0f;
    }
    void getExtent(Region3D& extent) const override { extent = Region3D{{0.0f, 0.0f, 0.0f}, {size.x, size.y, 100.0f}}; }
    // getGroundHeight divides by size.x, so it must not be zero. A test that wants another map
    // shape changes this before newMap() is given the terrain.
    Coord2D size{1280.0f, 1280.0f};
};

// Screen pixels straight onto the ground: world = origin + (x, height - y) * scale.
class GroundView final : public HeadlessView {
public:
    // Screen y grows downwards and world y upwards, hence the flip. With a height of 100, pixel
    // (0, 0) gives (800, 600) and pixel (200, 100) gives (1200, 400). The requested z is passed
    // through unchanged.
    void screenToWorldAtZ(const PixelPoint* pixel, Coord3D* world, float z) override
    {
        *world = Coord3D{origin.x + static_cast<float>(pixel->x) * scale,
                         origin.y + static_cast<float>(getHeight() - pixel->y) * scale, z};
    }
    Coord2D origin{800.0f, 400.0f};
    float scale = 2.0f;
};

// Saves the two global pointers and puts them back on scope exit, which also covers a test that a
// failed ASSERT leaves early. Declare it after the GpuDisplay and before the view and radar:
// locals die in reverse order, so the radar goes while TheDisplay is still valid, and the globals
// are restored before the display they pointed to is gone.
struct Slots {
    Slots() : display(TheDisplay), view(TheTacticalView) {}
    ~Slots()
    {
        TheDisplay = display;
        TheTacticalView = view;
    }
    Display* display;
    View* view;
};

// The fogged building: the hut of GhostFixtures.h filling the harness's orthographic view.
class GhostPictureGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                                MODULE_IFACE_DRAW);
        client.h.load(Tests::ghostTypes());
        TheThingClient = &client.client;
        // Made before harness.Start(), because the manager installs the mesh renderer that the
        // device start relies on.
        assets = new Y3DAssetManager;
        ASSERT_EQ(harness.Start(), "");
        {
            // The in-memory files live only in this block, so that later reads, such as the
            // shaders, go to the program's folder again.
            Tests::MemoryFileFactoryClass files;
            files.Add("hut.y3d", Tests::hutModelFile());
            ASSERT_TRUE(assets->Load_3D_Assets("hut.y3d"));
        }
        scene = new RTS3DScene();
        TheDrawModuleScene = scene;
        savedGhosts = TheGhostObjectManager;
        TheGhostObjectManager = &ghosts;
        // The same player index that the test passes to takeSnapshot() and dropSnapshot(); with
        // another index the snapshots would not concern the player whose view is drawn.
        ghosts.changeLocalPlayer(1);
    }
    // Undoes SetUp from the users down to what they use: ghosts and drawables go while the scene
    // and the assets still exist, then the scene, then the assets. It also runs after a fatal
    // failure in SetUp, so the scene may still be null here.
    void TearDown() override
    {
        ghosts.reset();
        TheGhostObjectManager = savedGhosts;
        // The head is fetched anew each time, because discarding a drawable changes the list.
        while (client.client.drawableListHead() != nullptr)
            client.client.discardDrawable(client.client.drawableListHead());
        TheDrawModuleScene = nullptr;
        if (scene != nullptr)
            scene->Release_Ref();
        delete assets;
        TheThingClient = &client.h.client;
    }
    // The centre pixel's colour (the muzzle cube lies off the centre).
    Tests::ShotColour shoot(const char* label)
    {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] { YY3D::Render(*scene, harness.Camera()); });
        std::cout << label << ": " << Tests::Save_Test_Shot(shot, WIDTH, HEIGHT).string() << std::endl;
        // Averages a block about 20 pixels wide around the centre (160, 120), so that one odd
        // pixel cannot decide the result.
        const Tests::ShotColour read = Tests::Shot_Mean(shot, WIDTH, HEIGHT, 150, 110, 170, 130);
        std::cout << label << " probe (" << read.r << ", " << read.g << ", " << read.b << ")" << std::endl;
        return read;
    }

    Tests::SceneDataScope scope;
    Tests::ClientHarness client;
    GpuTest::DeviceLayerHarness harness;
    Y3DAssetManager* assets = nullptr;
    RTS3DScene* scene = nullptr;
    Y3DGhostObjectManager ghosts;
    // The ghost is created with this entry, which as a member outlives the ghosts.reset() in
    // TearDown.
    Tests::RecordingPartitionData entry;
    GhostObjectManager* savedGhosts = nullptr;
};

TEST_F(GhostPictureGpuTest, AFoggedYellowBuildingStaysYellowAfterItsModelTurnedBlue)
{
    // Set before the hut is created, so that its model's data can be resolved while the model is
    // set up.
    client.h.logic.setLoadingGame(true);
    Object* hut = client.h.create("TestHut");
    hut->getDrawable()->bindToObject(hut);
    auto* ghost = static_cast<Y3DGhostObject*>(ghosts.createGhostFor(*hut, entry));
    ASSERT_NE(ghost, nullptr);
    const Tests::ShotColour yellow{0xE0, 0xC0, 0x20};
    const Tests::ShotColour blue{0x20, 0x40, 0xE0};
    EXPECT_TRUE(Tests::Shot_Near(shoot("live"), yellow, 8, "the live yellow hut"));

    ghost->takeSnapshot(1); // fogged
    ModelConditionFlags damaged;
    damaged.set(ModelConditionFlags::bitOf("DAMAGED"));
    hut->getDrawable()->replaceModelConditionBits(damaged);
    // Drawing the modules applies the new condition to the live model before the capture. Without
    // it the next picture could be yellow merely because the hut had not changed yet.
    hut->getDrawable()->drawModules();
    EXPECT_TRUE(Tests::Shot_Near(shoot("fogged"), yellow, 8, "the picture while fogged"));

    // This capture also backs up the previous one: blue here shows that the live model really had
    // changed, so the yellow came from the snapshot.
    ghost->dropSnapshot(1); // clear again
    EXPECT_TRUE(Tests::Shot_Near(shoot("clear"), blue, 8, "the live blue hut once clear"));
    client.h.logic.setLoadingGame(false);
}

// Packs the blue, green, red bytes into 0xAARRGGBB and forces alpha to opaque, so the stored alpha
// never affects a comparison: bytes 00 E1 E1 become 0xFFE1E100. Coordinates must lie inside the
// picture.
uint32_t pixel(const std::vector<uint8_t>& bgra, int x, int y)
{
    const uint8_t* p = &bgra[(size_t(y) * WIDTH + x) * 4];
    return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(GhostsRadarGpuTest, TheTerrainTextureHoldsTheTexelsComputedOnTheCpu)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    Slots slots;
    TheDisplay = &gpu.Display();
    SlopeAndLake terrain;
    Y3DRadar radar;
    radar.init();
    ASSERT_NE(radar.terrainFormat(), 0);
    ASSERT_NE(radar.terrainTexture(), nullptr);
    radar.newMap(&terrain);
    // Nothing draws the radar in this test, so the picture made by newMap() is sent to the texture
    // explicitly before it is read back.
    radar.uploadTextures();

    CoreSurface* level = radar.terrainTexture()->Get_Device_Surface_Level(0);
    ASSERT_NE(level, nullptr);
    YY3DLockedRect locked{};
    ASSERT_EQ(RenderDevice::Lock_Surface(level, &locked, nullptr, 0), YY3D_OK);
    const auto format = static_cast<uint32_t>(radar.terrainFormat());
    const uint32_t bytes = Texel_Bytes(format);
    int32_t compared = 0, differing = 0;
    std::vector<uint8_t> shot(size_t(Y3DRadar::TEXTURE_SIZE) * Y3DRadar::TEXTURE_SIZE * 4);
    for (int32_t row = 0; row < Y3DRadar::TEXTURE_SIZE; ++row)
        for (int32_t x = 0; x < Y3DRadar::TEXTURE_SIZE; ++x) {
            // Rows are stepped by the surface's pitch, which may be larger than the width times
            // the texel size.
            const uint8_t* read =
                static_cast<const uint8_t*>(locked.bits) + ptrdiff_t(row) * locked.pitch + ptrdiff_t(x) * bytes;
            uint8_t expected[4] = {};
            // The CPU colour is encoded into the texture's own format first, so precision lost in
            // a smaller format is lost on both sides and the bytes can be compared exactly.
            Encode_Texel(format, radar.terrainPicture()[size_t(row) * Y3DRadar::TEXTURE_SIZE + size_t(x)], expected);
            // This counts texels, while compared counts bytes.
            differing += std::memcmp(read, expected, bytes) != 0 ? 1 : 0;
            compared += static_cast<int32_t>(bytes);
            uint32_t argb = 0;
            // Decoded only for the saved picture; the result of the comparison does not depend on
            // it.
            Decode_Texel(format, read, nullptr, 0, argb);
            uint8_t* out = &shot[(size_t(row) * Y3DRadar::TEXTURE_SIZE + size_t(x)) * 4];
            out[0] = uint8_t(argb), out[1] = uint8_t(argb >> 8), out[2] = uint8_t(argb >> 16), out[3] = 255;
        }
    RenderDevice::Unlock_Surface(level);
    RenderDevice::Release_Surface(level);
    std::cout << "radar terrain texture: format " << format << ", " << compared << " bytes compared, " << differing
              << " texels differ" << std::endl;
    std::cout << "picture: " << Tests::Save_Test_Shot(shot, Y3DRadar::TEXTURE_SIZE, Y3DRadar::TEXTURE_SIZE).string()
              << std::endl;
    EXPECT_EQ(differing, 0);
    // Guards against a pass in which nothing was compared, for instance with a texel size of 0
    // only if the size is also checked by eye in the printed line.
    EXPECT_EQ(compared, Y3DRadar::TEXTURE_SIZE * Y3DRadar::TEXTURE_SIZE * static_cast<int32_t>(bytes));
}

TEST(GhostsRadarGpuTest, AWideMapLeavesBlackStripsAndTheViewBoxShowsItsTwoColours)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    Slots slots;
    TheDisplay = &gpu.Display();
    GroundView view;
    view.setWidth(200);
    view.setHeight(100);
    TheTacticalView = &view;
    SlopeAndLake terrain;
    // Set before newMap() reads the extent. Twice as wide as tall makes a 128 x 64 picture,
    // leaving (128 - 64) / 2 = 32 rows for each strip.
    terrain.size = Coord2D{2560.0f, 1280.0f};
    Y3DRadar radar;
    radar.init();
    radar.newMap(&terrain);
    radar.forceOn(true);
    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D& d) {
        d.enableClipping(false);
        // A white ground makes the strips provable: black there can only have been drawn by the
        // radar, and white at x 200 shows that it stayed within its rectangle.
        d.drawFillRect(0, 0, WIDTH, HEIGHT, 0xFFFFFFFFu);
        radar.draw(0, 0, 128, 128);
    });
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
    std::cout << "picture: " << Tests::Save_Test_Shot(actual, WIDTH, HEIGHT).string() << std::endl;

    // The picture is 128 x 64 at rows 32..96: black strips above and below, white beyond x 128.
    EXPECT_EQ(pixel(actual, 10, 10), 0xFF000000u);
    EXPECT_EQ(pixel(actual, 100, 120), 0xFF000000u);
    EXPECT_EQ(pixel(actual, 200, 10), 0xFFFFFFFFu);
    // The view's corners (800, 600), (1200, 600), (1200, 400), (800, 400) are cells (40, 60),
    // (60, 60), (60, 40), (40, 40) of 20 x 10 units: pixels x 40..60, top edge at row
    // 32 + 67 x 64 / 128 = 65, bottom edge at 32 + 87 x 64 / 128 = 75.
    const auto near = [&](int x, int y, uint32_t colour) {
        // Accepts one row either way, since a line may be rasterised onto a neighbouring row. The
        // column needs no slack: x 50 is midway along the edges, which run from 40 to 60.
        for (int dy = -1; dy <= 1; ++dy)
            if (pixel(actual, x, y + dy) == colour)
                return true;
        return false;
    };
    std::cout << "view box probes (rows 64..66 and 74..76 at x 50):" << std::hex;
    for (int y : {64, 65, 66, 74, 75, 76})
        std::cout << " " << pixel(actual, 50, y);
    // std::hex stays in force on the stream, so decimal output is restored for whatever prints
    // next.
    std::cout << std::dec << std::endl;
    // Rows count from the top, so cell y 60 is row 127 - 60 = 67 and cell y 40 is row 87. 0xE1 is
    // 225 and 0x9E is 158.
    EXPECT_TRUE(near(50, 65, 0xFFE1E100u));
    EXPECT_TRUE(near(50, 75, 0xFF9E9E00u));
    // Inside the picture, away from the box, the terrain shows (not the strips' black).
    EXPECT_NE(pixel(actual, 10, 50), 0xFF000000u);
}

} // namespace ghosts_radar_gpu_test
