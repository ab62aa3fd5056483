// The render core on the CPU fake back end: presentation and letterboxing, gamma, frame targets,
// render-target switching, clears, device loss, read-back, screenshots, the cursor and capabilities.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/CapabilitySink.h"
#include "Renderer/YY3D2/Common/LegacyFormats.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Tests/Support/FakeGpu.h"
#include "Tests/Support/FakeRenderCore.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

using RenderCoreTest = FakeRenderCoreTest;

TEST_F(RenderCoreTest, PresentationParametersTakeDefaults)
{
    // The struct is read and written: the call stores the chosen colour depth back into it, so the
    // test reads colourDepth from its own copy before a device exists.
    YY3DPresentParameters parameters = {nullptr, 0, -5, 0, true, 0, 1};
    ASSERT_TRUE(core->Set_Presentation_Parameters(&parameters));
    EXPECT_EQ(parameters.colourDepth, 32u);
    ASSERT_TRUE(core->Create_Device());
    YY3DDisplayModeDesc desc = {};
    core->Get_Display_Mode_Desc(&desc);
    // Neither 640 nor 480 was passed in. Zero and negative sizes fall back to this default instead
    // of failing.
    EXPECT_EQ(desc.requestedWidth, 640u);
    EXPECT_EQ(desc.requestedHeight, 480u);
    EXPECT_EQ(core->Get_Sample_Count(), 1u);
    EXPECT_EQ(core->Get_Shader_Level(), 2u);
}

TEST_F(RenderCoreTest, BackBufferKeepsTheImageAspectInTheClientArea)
{
    // The back buffer takes the client area's aspect by growing one side and never shrinking the
    // image. For 1280 x 720 in a square client the width stays 1280, the height grows to 1280, and
    // the image sits (1280 - 720) / 2 = 280 rows down. For 300 x 200 in a 2:1 client the height
    // stays, the width becomes 400 and the offset is 50. In the third case the height would have
    // to be 160000, so the requested size is kept.
    struct Case {
        int width, height, clientWidth, clientHeight;
        uint32_t backWidth, backHeight, x, y;
    } cases[] = {
        {1280, 720, 1000, 1000, 1280, 1280, 0, 280},
        {300, 200, 400, 200, 400, 200, 50, 0},
        {16000, 1000, 100, 1000, 16000, 1000, 0, 0}, // the corrected side would exceed 16384
        {640, 480, 0, 0, 640, 480, 0, 0},            // no client size: the requested size
    };
    for (const Case& c : cases) {
        // The client size has to be in place before Start, because the back buffer is sized while
        // the device is made.
        display.clientWidth = c.clientWidth;
        display.clientHeight = c.clientHeight;
        ASSERT_TRUE(Start(c.width, c.height)) << c.width;
        YY3DDisplayModeDesc desc = {};
        core->Get_Display_Mode_Desc(&desc);
        EXPECT_EQ(desc.backBufferWidth, c.backWidth) << c.width << "x" << c.height;
        EXPECT_EQ(desc.backBufferHeight, c.backHeight) << c.width << "x" << c.height;
        EXPECT_EQ(desc.offsetX, c.x) << c.width << "x" << c.height;
        EXPECT_EQ(desc.offsetY, c.y) << c.width << "x" << c.height;
        // The description could be right while the output was asked for something else, so the
        // size passed to the back end is checked separately.
        EXPECT_EQ(Output().createdWidth, c.backWidth);
        EXPECT_EQ(Output().createdHeight, c.backHeight);
        core->Release_Device();
        Get_Render_Core(&FakeGpu::Fake_Back_End_Desc); // a fresh record: the client size is asked again
    }
}

TEST_F(RenderCoreTest, GammaValuesAreClampedAndStored)
{
    // The stored order is inverse gamma, brightness, contrast, curve flag. In the first case gamma
    // 0.1 is raised to 0.6 and stored as 1 / 0.6, brightness 1 is cut to 0.5 and contrast 10 to 2.
    // The third case meets the lower limits for brightness (-0.5) and contrast (0.5). In the
    // second case all values are neutral: the pass stays off and the curve flag is stored as 0
    // although it was requested.
    struct Case {
        float gamma, brightness, contrast;
        bool curve;
        float stored[4];
        bool pass;
    } cases[] = {
        {0.1f, 1.0f, 10.0f, true, {1.0f / 0.6f, 0.5f, 2.0f, 1.0f}, true},
        {1.0f, 0.0f, 1.0f, true, {1.0f, 0.0f, 1.0f, 0.0f}, false},
        {2.0f, -1.0f, 0.1f, false, {0.5f, -0.5f, 0.5f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        core->Set_Gamma(c.gamma, c.brightness, c.contrast, 0.0f, c.curve);
        float stored[4];
        core->Get_Gamma_Values(stored);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(stored[i], c.stored[i]) << c.gamma << " value " << i;
        // The third case has no curve and still needs the pass, so the curve flag alone does not
        // decide it.
        EXPECT_EQ(core->Is_Gamma_Pass_Enabled(), c.pass) << c.gamma;
    }
}

TEST_F(RenderCoreTest, RenderScaleSizesTheSceneTargets)
{
    // Both sides are multiplied by the factor: 1920 x 1.5 = 2880 and 1080 x 1.5 = 1620. A factor
    // as close to 1 as 1.0005 counts as no scaling. In the last case 12000 x 1.5 = 18000 would
    // pass the 16384 limit for a texture side, and both sides then stay unscaled, not just the
    // long one.
    struct Case {
        float scale;
        int width, height;
        uint32_t sceneWidth, sceneHeight;
    } cases[] = {
        {1.5f, 1920, 1080, 2880, 1620},
        {3.0f, 640, 480, 1280, 960}, // capped at 2
        {1.0005f, 640, 480, 640, 480},
        {1.5f, 12000, 8000, 12000, 8000}, // too large: unscaled
    };
    for (const Case& c : cases) {
        // The factor is set before Start because the scene targets get their size when the device
        // is created.
        effects.renderScale = c.scale;
        ASSERT_TRUE(Start(c.width, c.height)) << c.scale;
        EXPECT_EQ(core->Get_Scene_Width(), c.sceneWidth) << c.scale << " at " << c.width;
        EXPECT_EQ(core->Get_Scene_Height(), c.sceneHeight) << c.scale << " at " << c.width;
        core->Release_Device();
    }
}

TEST_F(RenderCoreTest, SceneFormatFollowsTheSettingAndSamples)
{
    // Settings 1 to 3 pick a format themselves, and 0 leaves the choice to the hdr flag. Format 26
    // is the one that comes with a separate alpha target. With 4 samples it is not used: setting 3
    // falls back to format 10, and the hdr flag to the plain 87.
    struct Case {
        int32_t setting;
        bool hdr;
        uint32_t samples;
        uint32_t format;
        bool sceneAlpha;
    } cases[] = {
        {1, false, 1, 10, false}, {2, false, 1, 11, false}, {3, false, 1, 26, true}, {0, true, 1, 26, true},
        {0, false, 1, 87, false}, {3, false, 4, 10, false}, {0, true, 4, 87, false}, // hdr targets need a single sample
    };
    for (const Case& c : cases) {
        effects.sceneFormat = c.setting;
        effects.flags = c.hdr ? EFFECT_HDR : 0u;
        ASSERT_TRUE(Start(64, 32, c.samples)) << c.setting;
        EXPECT_EQ(core->Get_Scene_Format(), c.format) << c.setting << (c.hdr ? " hdr" : "") << " x" << c.samples;
        // The alpha target is recognised by its single-channel format among the textures made for
        // this device. The list has to start afresh with each device, or the fifth case would
        // still see the alpha target of the one before.
        bool alphaTarget = false;
        for (const GPU_TEXTURE2D_DESC& desc : Gpu().createdTextures)
            alphaTarget |= desc.Format == GPU_FORMAT_R8_UNORM;
        EXPECT_EQ(alphaTarget, c.sceneAlpha) << c.setting;
        core->Release_Device();
    }
}

TEST_F(RenderCoreTest, SampleCountWalksDownToWhatTheDeviceOffers)
{
    // The limit is set before Start: 8 samples are asked for, 4 are offered, and the core settles
    // for 4 instead of failing.
    Output().maxSampleCount = 4;
    ASSERT_TRUE(Start(64, 32, 8));
    EXPECT_EQ(core->Get_Sample_Count(), 4u);
    const GPU_TEXTURE2D_DESC* scene = Last_Texture_Bound(D3D11_BIND_RENDER_TARGET);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->SampleDesc.Count, 1u); // the last render target made is the single-sample resolve
    // Colour and depth that are bound together need the same sample count in Direct3D 11, so the
    // depth texture has to follow the reduced count too.
    EXPECT_EQ(Gpu().createdTextures[1].SampleDesc.Count, 4u); // scene colour, then its depth
    core->Release_Device();

    // The fake output outlives the device, so the new limit applies to the next Start. With
    // nothing above 1 on offer, multisampling is dropped altogether.
    Output().maxSampleCount = 1;
    ASSERT_TRUE(Start(64, 32, 8));
    EXPECT_EQ(core->Get_Sample_Count(), 1u);
}

TEST_F(RenderCoreTest, RenderTargetSurfaceMakesItsOwnDepthOnce)
{
    ASSERT_TRUE(Start(640, 480));
    CoreTexture* texture = nullptr;
    // The fourth argument is the usage; 1 asks for a render target, which gives the level's
    // surface the view it needs to be bound.
    ASSERT_EQ(core->Create_Texture(64, 64, 1, 1, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_OK);
    CoreSurface* surface = nullptr;
    ASSERT_EQ(core->Get_Surface_Level(texture, 0, &surface), YY3D_OK);
    CoreSurface* depth = nullptr;
    ASSERT_EQ(core->Get_Depth_Stencil_Surface(&depth), YY3D_OK); // 640 × 480: another size

    // Counts the depth textures as wide as the small target; the frame's own depth is 640 wide and
    // does not match.
    auto depthTextures = [&] {
        int count = 0;
        for (const GPU_TEXTURE2D_DESC& desc : Gpu().createdTextures) {
            count += desc.Width == 64 && (desc.BindFlags & D3D11_BIND_DEPTH_STENCIL) != 0 ? 1 : 0;
        }
        return count;
    };
    // The 640 x 480 depth passed in does not fit a 64 x 64 target, so the core makes a matching
    // one and keeps it in the surface's depthView. The second, identical call has to find that
    // view again. Without the reuse every switch to this target would create another texture.
    ASSERT_EQ(core->Set_Render_Target_Surface(surface, depth), YY3D_OK);
    ASSERT_EQ(core->Set_Render_Target_Surface(surface, depth), YY3D_OK);
    EXPECT_EQ(depthTextures(), 1);
    EXPECT_EQ(core->Get_Current_Target(), surface);
    ASSERT_NE(surface->depthView.Get(), nullptr);
    EXPECT_EQ(Gpu().boundDepth, surface->depthView.Get());
    YY3DViewport viewport = {};
    core->Get_Viewport(&viewport);
    // Changing the target also resets the viewport to the new target's size; nobody set 64 here.
    EXPECT_EQ(viewport.width, 64u);

    // Back to the frame: the scene target and the frame's depth at the requested size.
    ASSERT_EQ(core->Set_Render_Target(nullptr), YY3D_OK);
    // A null current target stands for the frame itself.
    EXPECT_EQ(core->Get_Current_Target(), nullptr);
    EXPECT_EQ(Gpu().boundDepth, depth->depthView.Get());
    core->Get_Viewport(&viewport);
    EXPECT_EQ(viewport.width, 640u);

    // A surface without a render-target view is refused.
    CoreSurface* image = core->Create_Image_Surface(8, 8, YY3D_FMT_A8R8G8B8);
    // An image surface can be locked and filled, but the GPU cannot draw into it.
    EXPECT_EQ(core->Set_Render_Target_Surface(image, nullptr), YY3D_ERR_INVALIDCALL);
    core->Release_Surface(image);
    core->Release_Surface(depth);
    core->Release_Surface(surface);
    core->Release_Texture(texture);
}

TEST_F(RenderCoreTest, ClearColoursRectanglesAndDepth)
{
    ASSERT_TRUE(Start(640, 480));
    // The log is emptied before each Clear so that the counts below belong to that one call.
    Gpu().calls.clear();
    core->Clear(true, true, 0xFF4080C0, 1.0f, 0x1FF);
    std::vector<FakeGpu::Call> colour = Gpu().Calls_Named("ClearRenderTargetView");
    ASSERT_EQ(colour.size(), 1u);
    // The colour is packed as alpha, red, green, blue from the high byte down: 0xFF4080C0 gives
    // 0x40 = 64 red, 0x80 = 128 green and 0xC0 = 192 blue, each divided by 255.
    EXPECT_FLOAT_EQ(colour[0].colour[0], 64 / 255.0f);
    EXPECT_FLOAT_EQ(colour[0].colour[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(colour[0].colour[2], 192 / 255.0f);
    EXPECT_FLOAT_EQ(colour[0].colour[3], 1.0f);
    std::vector<FakeGpu::Call> depth = Gpu().Calls_Named("ClearDepthStencilView");
    ASSERT_EQ(depth.size(), 1u);
    // 3 is the depth flag (1) together with the stencil flag (2), so one call clears both.
    EXPECT_EQ(depth[0].value, 3u);
    EXPECT_EQ(depth[0].count, 0xFFu); // the stencil value's low byte

    // A partial viewport clears its rectangle; depth is still cleared whole.
    const YY3DViewport part = {10, 10, 20, 20, 0.0f, 1.0f};
    core->Set_Viewport(&part);
    Gpu().calls.clear();
    core->Clear(true, true, 0xFF4080C0, 1.0f, 0);
    // ClearRenderTargetView knows no rectangle, so a partial colour clear has to go through
    // ClearView. Its rectangle holds edges, not sizes: 10 + 20 = 30 for right and bottom.
    std::vector<FakeGpu::Call> rect = Gpu().Calls_Named("ClearView");
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_EQ(rect[0].rect.left, 10);
    EXPECT_EQ(rect[0].rect.top, 10);
    EXPECT_EQ(rect[0].rect.right, 30);
    EXPECT_EQ(rect[0].rect.bottom, 30);
    EXPECT_EQ(Gpu().Calls_Named("ClearRenderTargetView").size(), 0u);
    EXPECT_EQ(Gpu().Calls_Named("ClearDepthStencilView").size(), 1u);

    // Without ClearView the whole target is cleared.
    Gpu().clearViewSupported = false;
    Gpu().calls.clear();
    // The partial viewport is still set here, so this clear also touches pixels outside it.
    core->Clear(true, false, 0xFF4080C0, 1.0f, 0);
    EXPECT_EQ(Gpu().Calls_Named("ClearView").size(), 0u);
    EXPECT_EQ(Gpu().Calls_Named("ClearRenderTargetView").size(), 1u);

    // The tessellation probe clears the scene in opaque red.
    effects.flags = EFFECT_TERRAIN_TESS;
    effects.terrainTessProbe = 1;
    // The whole viewport is set again, so the clear covers the full target and only its colour is
    // in question.
    const YY3DViewport whole = {0, 0, 640, 480, 0.0f, 1.0f};
    core->Set_Viewport(&whole);
    Gpu().calls.clear();
    core->Clear(true, false, 0xFF4080C0, 1.0f, 0);
    colour = Gpu().Calls_Named("ClearRenderTargetView");
    ASSERT_EQ(colour.size(), 1u);
    // The requested 0xFF4080C0 is replaced. The flag and the probe were set after Start, so Clear
    // reads them on each call.
    EXPECT_EQ(colour[0].colour[0], 1.0f);
    EXPECT_EQ(colour[0].colour[1], 0.0f);
    EXPECT_EQ(colour[0].colour[2], 0.0f);
}

TEST_F(RenderCoreTest, HdrSceneClearsItsAlphaTargetToo)
{
    // This scene format has no alpha channel, so the core keeps the scene's alpha in a second
    // target.
    effects.sceneFormat = SCENE_FORMAT_R11G11B10;
    ASSERT_TRUE(Start(64, 32));
    Gpu().calls.clear();
    core->Clear(true, false, 0x80FFFFFF, 1.0f, 0);
    std::vector<FakeGpu::Call> cleared = Gpu().Calls_Named("ClearRenderTargetView");
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_NE(cleared[0].object, cleared[1].object);
    // The alpha of the clear colour, 0x80 = 128, is written to all four components. The colour
    // target is cleared first and the alpha target second.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(cleared[1].colour[i], 128 / 255.0f);
}

TEST_F(RenderCoreTest, LostDeviceIsReportedAndResetRecreatesIt)
{
    ASSERT_TRUE(Start(320, 200));
    // The core's call count is static and not tied to one device, so only differences are
    // compared: the calls the core counted against the calls the fake received.
    const uint64_t before = RenderCore::Get_Api_Call_Count();
    const uint64_t callsBefore = Gpu().Counted_Calls();
    core->Clear(true, true, 0, 1.0f, 0);
    ASSERT_EQ(core->Present(), S_OK);
    EXPECT_EQ(RenderCore::Get_Api_Call_Count() - before, Gpu().Counted_Calls() - callsBefore);
    // Without this check the comparison above would also hold if both counts had stood still.
    EXPECT_GT(Gpu().Counted_Calls(), callsBefore);

    Output().presentResult = DXGI_ERROR_DEVICE_REMOVED;
    // The removal surfaces first in Present. From then on Test_Device answers that a reset is due,
    // which is what a caller polls before it calls Reset_Device.
    EXPECT_EQ(core->Present(), YY3D_ERR_DEVICELOST);
    EXPECT_TRUE(core->Is_Device_Lost());
    EXPECT_EQ(core->Test_Device(), YY3D_ERR_DEVICENOTRESET);

    // Re-created at the same size; records made before are stale.
    CoreTexture* texture = nullptr;
    ASSERT_EQ(core->Create_Texture(8, 8, 1, 0, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_OK);
    Output().presentResult = S_OK;
    const uint32_t generation = core->Get_Device_Generation();
    EXPECT_EQ(texture->deviceGeneration, generation);
    ASSERT_EQ(core->Reset_Device(), YY3D_OK);
    // The record keeps the generation it was made in while the core's number moves on; comparing
    // the two is how a stale texture is told from a live one. Releasing it has to work even after
    // its device is gone.
    EXPECT_NE(texture->deviceGeneration, core->Get_Device_Generation());
    core->Release_Texture(texture);
    // Two creations, from Start and from the reset, against one destruction: the reset destroys
    // the old device and leaves exactly one alive.
    EXPECT_EQ(Output().createCount, 2);
    EXPECT_EQ(Output().destroyCount, 1);
    EXPECT_FALSE(core->Is_Device_Lost());
    EXPECT_NE(core->Get_Device_Generation(), generation);
    EXPECT_EQ(core->Test_Device(), YY3D_OK);

    // A device the back end reports removed is found by the test.
    Output().deviceRemoved = true;
    EXPECT_EQ(core->Test_Device(), YY3D_ERR_DEVICENOTRESET);
}

TEST_F(RenderCoreTest, FailedFrameTargetsLeaveNothingBehind)
{
    ASSERT_TRUE(Start(64, 32));
    // The next frame targets fail at their depth buffer (the second texture they make).
    Gpu().failTextureCreation = Gpu().textureCreations + 1;
    EXPECT_EQ(core->Reset_Device(), YY3D_ERR_INVALIDCALL);
    // One texture was already made when the depth buffer failed. It and its views have to be
    // released on the way out, so a count above 2 means a leak.
    EXPECT_EQ(FakeGpu::Live_Objects(), 2) << "only the back buffer and its view may remain";
    // The scene size goes back to 0, so nobody can take the old 64 x 32 for targets that no longer
    // exist.
    EXPECT_EQ(core->Get_Scene_Width(), 0u);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreTest, PresentLetterboxesTheFrame)
{
    // The client is 4:1 and the image 2:1, so the back buffer becomes 40 x 10 with the image at
    // offset (40 - 20) / 2 = 10. It covers columns 10 to 29.
    display.clientWidth = 40;
    display.clientHeight = 10;
    ASSERT_TRUE(Start(20, 10));
    core->Clear(true, true, 0xFF4080C0, 1.0f, 0);
    ASSERT_EQ(core->Present(), S_OK);
    FakeGpu::Texture& back = *Gpu().Back_Buffer();
    ASSERT_EQ(back.Desc().Width, 40u);
    const std::vector<uint8_t>& bytes = back.Bytes(0);
    // Rows are found by the texture's row pitch, which need not equal width x 4.
    auto pixel = [&](int x, int y) { return &bytes[static_cast<size_t>(y) * back.Row_Pitch(0) + x * 4]; };
    const uint8_t black[4] = {0, 0, 0, 255};
    // Bytes lie in memory as blue, green, red, alpha, the reverse of how 0xFF4080C0 is written.
    const uint8_t colour[4] = {192, 128, 64, 255};
    // The outermost and innermost columns of both bars; 9 and 30 lie directly beside the image and
    // catch an offset that is wrong by one.
    for (int x : {0, 9, 30, 39})
        EXPECT_EQ(std::memcmp(pixel(x, 5), black, 4), 0) << x;
    for (int x : {10, 29})
        EXPECT_EQ(std::memcmp(pixel(x, 5), colour, 4), 0) << x;
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreTest, ScreenshotOfATwoByTwoFrame)
{
    Tests::TempFolder folder;
    ASSERT_TRUE(Start(2, 2));
    core->Clear(true, false, 0xFF4080C0, 1.0f, 0);
    const fs::path path = fs::path(folder.path()) / "shot.bmp";
    ASSERT_TRUE(core->Save_Screenshot(path.c_str()));
    const std::string bytes = Tests::readFileText(path);
    // 54 bytes of headers and two rows of 8: two pixels of 3 bytes make 6, and BMP rows are padded
    // to a multiple of 4.
    ASSERT_EQ(bytes.size(), 70u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // Offset 2 holds the file size and offset 28 the bits per pixel, both little-endian, so the
    // low byte is enough for these values.
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 70);
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 24);
    EXPECT_EQ(static_cast<uint8_t>(bytes[54]), 192); // blue, green, red of the first pixel
    EXPECT_EQ(static_cast<uint8_t>(bytes[55]), 128);
    EXPECT_EQ(static_cast<uint8_t>(bytes[56]), 64);
    EXPECT_EQ(bytes[60], 0); // row padding
    EXPECT_EQ(bytes[61], 0);

    // A requested screenshot is written by the next present, then forgotten.
    const fs::path requested = fs::path(folder.path()) / "requested.bmp";
    core->Request_Screenshot(requested.c_str());
    ASSERT_EQ(core->Present(), S_OK);
    EXPECT_EQ(fs::file_size(requested), 70u);
    // The file is removed so that a second write would show: the next Present must not create it
    // again.
    fs::remove(requested);
    ASSERT_EQ(core->Present(), S_OK);
    EXPECT_FALSE(fs::exists(requested));

    // A path longer than 259 characters is refused, not cut.
    const std::string tooLong = (fs::path(folder.path()) / std::string(260, 'a')).string();
    EXPECT_FALSE(core->Save_Screenshot(tooLong.c_str()));
    core->Request_Screenshot(tooLong.c_str());
    ASSERT_EQ(core->Present(), S_OK);
    int files = 0;
    // A shortened path would have left a file under another name in this folder, so the files are
    // counted instead of looking for one name.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "only the first screenshot";
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreTest, CursorFromSurfaces)
{
    ASSERT_TRUE(Start(64, 32));
    CoreSurface* opaque = core->Create_Image_Surface(2, 2, YY3D_FMT_X8R8G8B8);
    ASSERT_NE(opaque, nullptr);
    YY3DLockedRect locked = {};
    ASSERT_EQ(core->Lock_Surface(opaque, &locked, nullptr, 0), YY3D_OK);
    // Fills both rows, the unused fourth byte of each pixel included, so that a copied fourth byte
    // would show up as 0x11 in the cursor.
    std::memset(locked.bits, 0x11, static_cast<size_t>(locked.pitch) * 2);
    core->Unlock_Surface(opaque);
    // Show_Cursor returns the previous state, here hidden. The wish to show is remembered although
    // there is no image yet, which is why the image set next appears at once.
    EXPECT_FALSE(core->Show_Cursor(true));
    ASSERT_EQ(core->Set_Cursor_Image(1, 0, opaque), YY3D_OK);
    ASSERT_NE(display.lastCreated, nullptr);
    EXPECT_EQ(display.shown, display.lastCreated); // shown at once
    EXPECT_EQ(display.lastCreated->hotX, 1);
    for (size_t i = 0; i < display.lastCreated->bgra.size(); ++i) {
        // X8R8G8B8 has no alpha, so the fourth byte has to be forced to 255. Copied as it is, it
        // would make the cursor partly transparent.
        EXPECT_EQ(display.lastCreated->bgra[i], i % 4 == 3 ? 255 : 0x11) << i;
    }
    EXPECT_TRUE(core->Show_Cursor(false));
    EXPECT_EQ(display.shown, nullptr);

    // A cursor from a render-target texture goes through a staging copy.
    CoreTexture* texture = nullptr;
    ASSERT_EQ(core->Create_Texture(4, 4, 1, 1, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_OK);
    CoreSurface* level = nullptr;
    ASSERT_EQ(core->Get_Surface_Level(texture, 0, &level), YY3D_OK);
    ASSERT_EQ(core->Set_Cursor_Image(0, 0, level), YY3D_OK);
    EXPECT_EQ(display.destroyedCursors, 1); // the first one was replaced
    EXPECT_EQ(display.lastCreated->width, 4u);

    // Only B8G8R8A8 and B8G8R8X8 make cursors.
    CoreSurface* red = new CoreSurface();
    red->gpuFormat = GPU_FORMAT_R8_UNORM;
    red->width = 2;
    red->height = 2;
    EXPECT_EQ(core->Set_Cursor_Image(0, 0, red), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(core->Set_Cursor_Image(0, 0, nullptr), YY3D_ERR_INVALIDCALL);
    // Still two: the refused images created no cursor.
    EXPECT_EQ(display.createdCursors, 2);
    core->Release_Surface(red);
    core->Release_Surface(level);
    core->Release_Texture(texture);
    core->Release_Surface(opaque);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
    core->Release_Device();
    // Releasing the device also destroys the current cursor, so creations and destructions match.
    EXPECT_EQ(display.destroyedCursors, 2);
}

// Keeps what Fill_Caps publishes so that a test can compare it after the call. The capability
// values are copied out of the array. Formats are stored by their number, and at() throws for a
// number outside the table instead of writing past it.
class RecordingSink final : public CapabilitySink {
public:
    std::vector<uint32_t> caps;
    // -1 means that nothing was reported for this format, which keeps it apart from 0, reported as
    // unsupported.
    std::vector<int> formats = std::vector<int>(YY3D_FORMAT_COUNT, -1);
    void Set_Device_Caps(const uint32_t values[DEVICE_CAPS_VALUE_COUNT]) override
    {
        caps.assign(values, values + DEVICE_CAPS_VALUE_COUNT);
    }
    void Set_Format_Support(uint32_t format, bool supported) override { formats.at(format) = supported ? 1 : 0; }
};

TEST_F(RenderCoreTest, FillCapsPublishesThroughTheSink)
{
    core->Fill_Caps(); // without a sink nothing happens
    RecordingSink sink;
    core->Set_Capability_Sink(&sink);
    core->Fill_Caps();
    // The values stand in the order the core publishes them. Comparing whole vectors checks their
    // number as well, so a new capability needs its value here too.
    const std::vector<uint32_t> expected = {1,     0,  0, 0, 1, 1, 1024, 1024, 8,        16384,
                                            16384, 16, 1, 1, 1, 1, 1,    0,    65535999, 128};
    EXPECT_EQ(sink.caps, expected);
    EXPECT_EQ(sink.formats[YY3D_FORMAT_UNKNOWN], 0);
    EXPECT_EQ(sink.formats[YY3D_FORMAT_R8G8B8], 0); // expanded, but never offered
    EXPECT_EQ(sink.formats[YY3D_FORMAT_A8R8G8B8], 1);
    EXPECT_EQ(sink.formats[YY3D_FORMAT_P8], 0);
    EXPECT_EQ(sink.formats[YY3D_FORMAT_BC7], 1);
}

TEST_F(RenderCoreTest, AdaptersAndDisplayModes)
{
    display.modes = {{1024, 768, 32, 60}, {800, 600, 32, 60}};
    // Adapters and modes are read after Init alone; no device is created in this test.
    ASSERT_TRUE(core->Init());
    YY3DAdapterIdentifier identifier;
    ASSERT_TRUE(core->Get_Adapter_Identifier(0, &identifier));
    EXPECT_STREQ(identifier.driver, "CPU fake");
    EXPECT_STREQ(identifier.description, "CPU fake adapter");
    EXPECT_EQ(identifier.whqlLevel, 1u);
    EXPECT_EQ(core->Get_Mode_Count(0, YY3D_FMT_X8R8G8B8), 2u);
    // Both modes have 32 bits per pixel, so none fits the 16-bit format.
    EXPECT_EQ(core->Get_Mode_Count(0, YY3D_FMT_R5G6B5), 0u);
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    // Index 1 is the 1024 x 768 mode although the display lists it first, so modes are not handed
    // out in the display's order. The format returned is the one asked for.
    ASSERT_TRUE(core->Enum_Mode(0, YY3D_FMT_A8R8G8B8, 1, &width, &height, &format));
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(format, uint32_t(YY3D_FMT_A8R8G8B8));
    // With two modes index 2 is past the end. The false return is how a caller finds the end of
    // the list.
    EXPECT_FALSE(core->Enum_Mode(0, YY3D_FMT_A8R8G8B8, 2, &width, &height, &format));
    ASSERT_TRUE(core->Get_Display_Mode(0, &width, &height, &format));
    // The current mode comes from the monitor, not from the mode list, which has no 1920-wide
    // entry.
    EXPECT_EQ(width, 1920u);
    EXPECT_EQ(format, uint32_t(YY3D_FMT_X8R8G8B8));
    display.monitorReadable = false;
    EXPECT_FALSE(core->Get_Display_Mode(0, &width, &height, &format));

    // Without an adapter nothing is described and no mode list is read.
    Output().adapterCount = 0;
    EXPECT_FALSE(core->Get_Adapter_Identifier(0, &identifier));
    // The identifier still held the text of the successful call above, so an empty description
    // shows that a failed call clears it.
    EXPECT_EQ(identifier.description[0], '\0');
    EXPECT_EQ(core->Get_Mode_Count(0, YY3D_FMT_X8R8G8B8), 0u);
    EXPECT_FALSE(core->Enum_Mode(0, YY3D_FMT_X8R8G8B8, 0, &width, &height, &format));
}

TEST_F(RenderCoreTest, TextureLevelsAndSurfaceDescriptions)
{
    ASSERT_TRUE(Start(64, 32));
    CoreTexture* texture = nullptr;
    ASSERT_EQ(core->Create_Texture(64, 16, 0, 0, YY3D_FMT_X8R8G8B8, 1, &texture), YY3D_OK);
    // The longer side sets the length of the chain: 64, 32, 16, 8, 4, 2, 1 are 7 levels.
    EXPECT_EQ(core->Get_Level_Count(texture), 7u); // a level count of 0 is the full chain
    YY3DSurfaceDesc desc = {};
    ASSERT_EQ(core->Get_Level_Desc(texture, 3, &desc), YY3D_OK);
    // Each level halves both sides: 64 >> 3 = 8 and 16 >> 3 = 2. At level 6 the height would be 16
    // >> 6 = 0 and is held at 1.
    EXPECT_EQ(desc.width, 8u);
    EXPECT_EQ(desc.height, 2u);
    EXPECT_EQ(desc.format, uint32_t(YY3D_FMT_X8R8G8B8));
    EXPECT_EQ(desc.pool, 1u);
    ASSERT_EQ(core->Get_Level_Desc(texture, 6, &desc), YY3D_OK);
    EXPECT_EQ(desc.width, 1u);
    EXPECT_EQ(desc.height, 1u);

    // A level's surface holds its texture: the texture outlives its own release.
    CoreSurface* level = nullptr;
    ASSERT_EQ(core->Get_Surface_Level(texture, 2, &level), YY3D_OK);
    core->Release_Texture(texture);
    ASSERT_EQ(core->Get_Surface_Desc(level, &desc), YY3D_OK);
    EXPECT_EQ(desc.width, 16u);
    EXPECT_EQ(desc.format, uint32_t(YY3D_FMT_X8R8G8B8));
    EXPECT_EQ(desc.usage, 0u);
    core->Release_Surface(level);

    // The frame's surfaces describe themselves as render target and depth.
    CoreSurface* target = nullptr;
    CoreSurface* depth = nullptr;
    ASSERT_EQ(core->Get_Render_Target(&target), YY3D_OK);
    ASSERT_EQ(core->Get_Depth_Stencil_Surface(&depth), YY3D_OK);
    ASSERT_EQ(core->Get_Surface_Desc(target, &desc), YY3D_OK);
    EXPECT_EQ(desc.usage, 1u);
    EXPECT_EQ(desc.format, uint32_t(YY3D_FMT_A8R8G8B8));
    ASSERT_EQ(core->Get_Surface_Desc(depth, &desc), YY3D_OK);
    EXPECT_EQ(desc.usage, 2u);
    EXPECT_EQ(desc.format, uint32_t(YY3D_FMT_D24S8));
    // Both getters hand out a reference that the caller has to release.
    core->Release_Surface(target);
    core->Release_Surface(depth);
}

TEST_F(RenderCoreTest, SurfaceLocksOfImagesAndReadBacks)
{
    ASSERT_TRUE(Start(4, 4));
    CoreSurface* image = core->Create_Image_Surface(4, 4, YY3D_FMT_R5G6B5);
    ASSERT_NE(image, nullptr);
    YY3DLockedRect whole = {};
    ASSERT_EQ(core->Lock_Surface(image, &whole, nullptr, 0), YY3D_OK);
    // Four pixels of 2 bytes each.
    EXPECT_EQ(whole.pitch, 8);
    YY3DLockedRect corner = {};
    const RECT rect = {1, 2, 3, 4};
    // An image surface accepts a second lock while the first is held, unlike the read-back surface
    // below. The pointer is moved to the rectangle's top left corner: two rows of 8 bytes and one
    // pixel of 2, 18 bytes in all.
    ASSERT_EQ(core->Lock_Surface(image, &corner, &rect, 0), YY3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(corner.bits) - static_cast<uint8_t*>(whole.bits), 2 * 8 + 1 * 2);
    core->Release_Surface(image);

    // A read-back surface maps its own staging texture and refuses a second lock until unlocked.
    core->Clear(true, false, 0xFF102030, 1.0f, 0);
    // Nothing was presented since the clear, and the cleared colour is still what comes back.
    CoreSurface* frame = core->Get_Front_Buffer();
    ASSERT_NE(frame, nullptr);
    YY3DLockedRect locked = {};
    ASSERT_EQ(core->Lock_Surface(frame, &locked, nullptr, YY3D_LOCK_READONLY), YY3D_OK);
    // The last pixel, row 3 and column 3, found by the mapped pitch, which may be wider than 4 x 4
    // bytes.
    const uint8_t* pixel = static_cast<const uint8_t*>(locked.bits) + locked.pitch * 3 + 3 * 4;
    EXPECT_EQ(pixel[0], 0x30);
    EXPECT_EQ(pixel[2], 0x10);
    EXPECT_EQ(core->Lock_Surface(frame, &locked, nullptr, YY3D_LOCK_READONLY), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(core->Unlock_Surface(frame), YY3D_OK);
    // The second unlock has no lock to end and reports that, so locks and unlocks have to pair up.
    EXPECT_EQ(core->Unlock_Surface(frame), YY3D_ERR_INVALIDCALL);
    core->Release_Surface(frame);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreTest, RebindReleasesTheDeviceAndKeepsTheSameOutput)
{
    ASSERT_TRUE(Start(64, 32));
    EXPECT_NE(RenderCore::Get_Current_Device(), nullptr);
    // A null core is refused before anything is touched; the device made by Start is still there.
    EXPECT_FALSE(Rebind_Render_Core(nullptr, &FakeGpu::Fake_Back_End_Desc));
    EXPECT_TRUE(core->Has_Device());
    EXPECT_TRUE(Rebind_Render_Core(core, &FakeGpu::Fake_Back_End_Desc));
    EXPECT_EQ(core->Get_Device(), nullptr);
    EXPECT_FALSE(core->Has_Device());
    // The static device pointer has to be cleared together with the core's own, or code that goes
    // through it would reach a destroyed device.
    EXPECT_EQ(RenderCore::Get_Current_Device(), nullptr);
    EXPECT_EQ(Output().destroyCount, 1);
    EXPECT_EQ(Output().shutdownCount, 0); // the same output object is not shut down
    EXPECT_EQ(RenderCore::Get_Bound_Descriptor(), &FakeGpu::Fake_Back_End_Desc);
    // The rebound core is ready for use again: a new device can be made on the output that was
    // kept.
    EXPECT_TRUE(Start(64, 32));
}

TEST_F(RenderCoreTest, WithoutADeviceCallsAreRefused)
{
    CoreSurface* surface = nullptr;
    EXPECT_EQ(core->Present(), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(core->Reset_Device(), YY3D_ERR_INVALIDCALL);
    // Without a device there is nothing to lose, so this one call reports success while the others
    // refuse.
    EXPECT_EQ(core->Test_Device(), YY3D_OK);
    EXPECT_EQ(core->Read_Back_Buffer(0, &surface), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(core->Get_Render_Target(&surface), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(core->Set_Render_Target_Surface(nullptr, nullptr), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(core->Create_Image_Surface(4, 4, YY3D_FMT_A8R8G8B8), nullptr);
    EXPECT_FALSE(core->Save_Screenshot("never.bmp"));
    core->Clear(true, true, 0, 1.0f, 0); // ignored
    Output().createFails = true;
    EXPECT_FALSE(Start(64, 32));
    // A failed creation leaves the core without a device, in the same state as before the attempt.
    EXPECT_EQ(core->Get_Device(), nullptr);
}

} // namespace
