// The device view's camera on Mesa's CPU renderer under the validation layers: a marker quad drawn
// on the ground through the view's camera shows at the pixel worldToScreen computes, and the ground
// pick of that pixel finds the marker's point again. The read-back is saved as PNG; the computed and
// measured marker pixels are printed.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/DynamicQuadVertices.h"
#include "Tests/Support/TerrainFakes.h"

using namespace Tests;

namespace {

constexpr int VIEW_WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int VIEW_HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;
// Half the marker's side in world units (about 20 pixels across at this distance).
constexpr float MARKER_HALF = 3.0f;

class ViewGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(harness.Start(), "");
        scope.data->cameraPitch = 37.5f;
        scope.data->cameraYaw = 0.0f;
        scope.data->cameraHeight = 310.0f;
        terrain = new PlaneTerrainObject(0.0f);
        view = std::make_unique<Y3DView>();
        view->setTerrainObject(terrain);
        view->init();
        view->setWidth(VIEW_WIDTH);
        view->setHeight(VIEW_HEIGHT);
        view->updatePivotHeight();
        // Near the ground (the lowest zoom), so that a pixel covers less than half a world unit and the
        // pick of the marker's pixel lands within 0.5 of its point.
        view->setZoom(0.2f);
        view->setAngle(0.4f);
        view->lookAt({112.0f, 60.0f, 0.0f}); // the marker lies off the centre
    }
    void TearDown() override
    {
        view.reset();
        if (terrain != nullptr)
            terrain->Release_Ref();
    }

    // A square on the ground around (x, y) in one colour, drawn through the view's camera.
    void drawMarker(float x, float y, uint32_t colour)
    {
        view->camera()->Apply();
        RenderDevice::Set_World_Identity();
        RenderDevice::Set_Engine_Texture(0, nullptr);
        RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
        RenderDevice::Set_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT & ~ShaderClass::CULL));
        const float corners[4][4] = {{x - MARKER_HALF, y + MARKER_HALF, 0.0f, 0.0f},
                                     {x + MARKER_HALF, y + MARKER_HALF, 1.0f, 0.0f},
                                     {x + MARKER_HALF, y - MARKER_HALF, 1.0f, 1.0f},
                                     {x - MARKER_HALF, y - MARKER_HALF, 0.0f, 1.0f}};
        ASSERT_TRUE(GpuTest::Draw_Dynamic_Quad(corners, colour));
    }

    SceneDataScope scope;
    GpuTest::DeviceLayerHarness harness;
    PlaneTerrainObject* terrain = nullptr;
    std::unique_ptr<Y3DView> view;
};

TEST_F(ViewGpuTest, AGroundMarkerShowsWhereWorldToScreenPutsItAndPicksBackToItsPoint)
{
    const Coord3D marker{100.0f, 50.0f, 0.0f};
    PixelPoint computed;
    ASSERT_EQ(view->worldToScreen(&marker, &computed), 0);
    ASSERT_GT(std::abs(computed.x - VIEW_WIDTH / 2) + std::abs(computed.y - VIEW_HEIGHT / 2), 20)
        << "off the centre of the view";

    const float black[3] = {0.0f, 0.0f, 0.0f};
    const std::vector<uint8_t> shot =
        harness.Draw_And_Read(black, [&] { drawMarker(marker.x, marker.y, 0xFFFF0000u); });
    ASSERT_EQ(shot.size(), static_cast<size_t>(VIEW_WIDTH) * VIEW_HEIGHT * 4);

    // The marker's measured middle: the mean of its red pixels.
    long sumX = 0;
    long sumY = 0;
    long count = 0;
    for (int y = 0; y < VIEW_HEIGHT; ++y)
        for (int x = 0; x < VIEW_WIDTH; ++x)
            if (Shot_Pixel(shot, VIEW_WIDTH, VIEW_HEIGHT, x, y).r > 128) {
                sumX += x;
                sumY += y;
                ++count;
            }
    ASSERT_GT(count, 16) << "the marker is drawn";
    const PixelPoint measured{static_cast<int32_t>(std::lround(static_cast<double>(sumX) / count)),
                              static_cast<int32_t>(std::lround(static_cast<double>(sumY) / count))};
    std::cout << "marker pixel: computed (" << computed.x << ", " << computed.y << "), measured (" << measured.x << ", "
              << measured.y << ") over " << count << " pixels" << std::endl;
    EXPECT_LE(std::abs(measured.x - computed.x), 6);
    EXPECT_LE(std::abs(measured.y - computed.y), 6);
    EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, VIEW_WIDTH, VIEW_HEIGHT, computed.x, computed.y), {255, 0, 0}, 3,
                          "the computed marker pixel"));
    EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, VIEW_WIDTH, VIEW_HEIGHT, 4, 4), {0, 0, 0}, 3, "away from the marker"));

    Coord3D picked;
    view->screenToTerrain(&computed, &picked);
    std::cout << "ground under the computed pixel: (" << picked.x << ", " << picked.y << ", " << picked.z << ")"
              << std::endl;
    EXPECT_NEAR(picked.x, marker.x, 0.5f);
    EXPECT_NEAR(picked.y, marker.y, 0.5f);
    EXPECT_NEAR(picked.z, marker.z, 0.5f);
}

} // namespace
