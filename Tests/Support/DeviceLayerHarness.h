#pragma once
// The device layer started on Mesa's CPU renderer at 320 x 240 in a shown window (the window frame
// of GpuWindowFrame.h, under the validation messenger of its GPU start-up), an orthographic camera
// whose view maps x and y in -1..1 onto the window, and the read-back of the presented frame, saved
// as <suite>.<case>-<n>.png.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/GpuWindowFrame.h"
#include "Tests/Support/ShotCheck.h"

namespace GpuTest {

class DeviceLayerHarness {
public:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;

    DeviceLayerHarness() : frame(WIDTH, HEIGHT)
    {
        camera = new CameraClass();
        camera->Set_Projection_Type(CameraClass::ORTHO);
        camera->Set_View_Plane(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f));
        camera->Set_Clip_Planes(1.0f, 100.0f);
        Matrix3D placement;
        placement.Set_Translation(Vector3(0.0f, 0.0f, 10.0f));
        camera->Set_Transform(placement);
    }
    ~DeviceLayerHarness() { camera->Release_Ref(); }
    DeviceLayerHarness(const DeviceLayerHarness&) = delete;
    DeviceLayerHarness& operator=(const DeviceLayerHarness&) = delete;

    // An empty text on success.
    std::string Start() { return frame.Start(); }
    CameraClass& Camera() const { return *camera; }

    // Two presented frames (FIFO shows an image once the next frame's fence was waited for), each
    // cleared to `clear` and then drawn by `draw`; then the window's B, G, R, A bytes, saved as PNG.
    template <typename Draw>
    std::vector<uint8_t> Draw_And_Read(const float clear[3], Draw draw)
    {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(YY3D::Begin_Render(true, true, clear, 1.0f), 0);
            draw();
            EXPECT_EQ(YY3D::End_Render(true), 0);
        }
        return frame.Read();
    }

private:
    WindowFrame frame;
    CameraClass* camera = nullptr;
};

// A perspective camera 300 units above (100, 100) looking straight down (-z): a view plane of
// +-0.4 x +-0.3 at distance 1, so 240 x 180 world units of the ground fill the frame; clipping
// 1..1000. The caller releases it.
inline CameraClass* Top_Down_Camera()
{
    auto* camera = new CameraClass();
    Matrix3D placement;
    placement.Set_Translation(Vector3(100.0f, 100.0f, 300.0f));
    camera->Set_Transform(placement);
    camera->Set_View_Plane(Vector2(-0.4f, -0.3f), Vector2(0.4f, 0.3f));
    camera->Set_Clip_Planes(1.0f, 1000.0f);
    return camera;
}

// The harness frame's pixel (x right, y down) that shows a world point through the camera.
inline std::pair<int, int> Pixel_Of(CameraClass& camera, const Vector3& point)
{
    Vector3 ndc;
    camera.Project(ndc, point);
    return {static_cast<int>((ndc.X + 1.0f) * 0.5f * DeviceLayerHarness::WIDTH),
            static_cast<int>((1.0f - ndc.Y) * 0.5f * DeviceLayerHarness::HEIGHT)};
}

} // namespace GpuTest
