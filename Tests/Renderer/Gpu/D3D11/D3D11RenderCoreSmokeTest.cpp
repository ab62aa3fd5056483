// The render core over the Direct3D 11 back end and the fake runtime: a cleared frame, presented,
// and its screenshot holds the clear colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Tests/Support/FakeD3D11Runtime.h"
#include "Tests/Support/FakeDisplayServices.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

namespace {

TEST(D3D11RenderCore, ClearPresentAndScreenshotOverTheFakeRuntime)
{
    // Declared first and thus destroyed last, and checked only after the core has shut down.
    FakeD3D11::Runtime runtime;
    FakeDisplayServices display;
    EffectSettings effects;
    Tests::TempFolder folder;
    {
        RenderCore* core = Get_Render_Core(&D3D11_Back_End_Desc);
        // Services and settings are handed over before Init, the presentation parameters before
        // Create_Device.
        core->Set_Display_Services(&display);
        core->Set_Effect_Settings(&effects);
        ASSERT_TRUE(core->Init());
        // The back buffer is 4 pixels wide and 2 high, small enough to check each pixel.
        YY3DPresentParameters parameters = {nullptr, 4, 2, 0, true, 1, 1};
        core->Set_Presentation_Parameters(&parameters);
        ASSERT_TRUE(core->Create_Device());
        // The colour is ARGB: red 0x40 = 64, green 0x80 = 128, blue 0xC0 = 192. The bitmap stores
        // blue first.
        core->Clear(true, true, 0xFF4080C0, 1.0f, 0);
        ASSERT_EQ(core->Present(), S_OK);
        EXPECT_EQ(runtime.Calls_Starting("Present(").size(), 1u);

        const std::filesystem::path path = std::filesystem::path(folder.path()) / "shot.bmp";
        ASSERT_TRUE(core->Save_Screenshot(path.c_str()));
        const std::string bytes = Tests::readFileText(path);
        // A row of 12 bytes is already a multiple of 4, so no padding is added: 54 + 24 = 78.
        ASSERT_EQ(bytes.size(), 54u + 2u * 12u); // header and two rows of four 3-byte pixels
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        // All eight pixels have one colour, so the row order of the bitmap does not matter.
        for (size_t pixel = 0; pixel < 8; ++pixel) {
            const size_t offset = 54 + pixel * 3;
            EXPECT_EQ(static_cast<uint8_t>(bytes[offset]), 192) << pixel; // blue
            EXPECT_EQ(static_cast<uint8_t>(bytes[offset + 1]), 128) << pixel;
            EXPECT_EQ(static_cast<uint8_t>(bytes[offset + 2]), 64) << pixel; // red
        }
        core->Release_Device();
        core->Shutdown();
        // The core is not deleted here, so its pointers to these locals are cleared before they go
        // out of scope.
        core->Set_Display_Services(nullptr);
        core->Set_Effect_Settings(nullptr);
    }
    EXPECT_EQ(runtime.Live(), 0) << "objects of the runtime left behind";
}

} // namespace
