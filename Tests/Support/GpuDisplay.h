#pragma once
// GpuDisplay: the display's 2D drawing on Mesa's CPU Vulkan renderer under the virtual X server.
// The library front is started on a shown window (GpuWindowFrame), one 2D renderer serves the
// display, and the renderer's texture lookup by name reads Targa images that the test wrote (point
// sampled, 32-bit, top row first). A scene is drawn into two presented frames on black and the
// window read back; Compare checks it against a picture composed on the CPU and writes both
// pictures as BMP files when they differ.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BaseLib/TargaImage.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/GpuWindowFrame.h"
#include "Tests/Support/ShotCheck.h"
#include "Tests/Support/TestDisplay2D.h"

namespace GpuTest {

// A picture of B, G, R, A bytes with a tolerance per pixel (-1: any value passes).
struct ExpectedPicture {
    int width;
    int height;
    std::vector<uint8_t> bgra;
    std::vector<int> tolerance;

    ExpectedPicture(int width, int height)
        : width(width), height(height), bgra(size_t(width) * height * 4, 0), tolerance(size_t(width) * height, 0)
    {
        for (size_t i = 3; i < bgra.size(); i += 4)
            bgra[i] = 255;
    }
    void Set(int x, int y, uint32_t argb, int allowed = 0)
    {
        uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
        p[0] = uint8_t(argb), p[1] = uint8_t(argb >> 8), p[2] = uint8_t(argb >> 16), p[3] = 255;
        tolerance[size_t(y) * width + x] = allowed;
    }
    void Fill(int left, int top, int right, int bottom, uint32_t argb)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Set(x, y, argb);
    }
    void Ignore(int x, int y) { tolerance[size_t(y) * width + x] = -1; }
};

class GpuDisplay {
public:
    GpuDisplay(int width, int height) : width(width), height(height), frame(width, height), display(width, height) {}
    ~GpuDisplay()
    {
        display.setRenderer2D(nullptr);
        delete renderer;
        RenderDevice::Set_Device_Layer_Hooks({});
    }
    GpuDisplay(const GpuDisplay&) = delete;
    GpuDisplay& operator=(const GpuDisplay&) = delete;

    // Starts the device (shaders are found beside the program; compiled ones are cached in the
    // process's own folder); an empty text on success.
    std::string Start()
    {
        const std::string failure = frame.Start();
        if (!failure.empty())
            return failure;
        Render2DClass::Set_Screen_Resolution(RectClass(0, 0, float(width), float(height)));
        Render2DClass::Enable_Pixel_Bias(false);
        renderer = new Render2DClass();
        display.setRenderer2D(renderer);
        DeviceLayerHooks hooks = RenderDevice::Get_Device_Layer_Hooks();
        hooks.getTexture = &Load_Targa_Texture;
        RenderDevice::Set_Device_Layer_Hooks(hooks);
        return {};
    }

    Tests::TestDisplay2D& Display() { return display; }

    // The scene in two presented frames on black (a frame shows once the next one waited for it),
    // then the window's pixels.
    std::vector<uint8_t> Draw_And_Read(const std::function<void(Tests::TestDisplay2D&)>& scene)
    {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
            scene(display);
            EXPECT_EQ(YY3D::End_Render(true), 0);
        }
        return frame.Read();
    }

    // Pixels outside the expected picture's tolerance; when any pixel differs, both pictures are saved
    // as <name>-actual.png and <name>-expected.png (ShotCheck.h).
    int Compare(const std::vector<uint8_t>& actual, const ExpectedPicture& expected, const std::string& name) const
    {
        if (actual.size() != expected.bgra.size())
            return width * height;
        int mismatches = 0;
        for (size_t p = 0; p < expected.tolerance.size(); ++p) {
            const int allowed = expected.tolerance[p];
            if (allowed < 0)
                continue;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(actual[p * 4 + c]) - int(expected.bgra[p * 4 + c])) > allowed) {
                    ++mismatches;
                    break;
                }
        }
        if (mismatches != 0) {
            Tests::Save_Shot(name + "-actual", actual, width, height);
            Tests::Save_Shot(name + "-expected", expected.bgra, width, height);
            std::cout << name << ": " << mismatches << " pixels differ" << std::endl;
        }
        return mismatches;
    }

    // Writes an uncompressed 32-bit Targa image of 0xAARRGGBB texels, top row first.
    static void Write_Targa(const std::string& path, int width, int height, const std::vector<uint32_t>& texels)
    {
        uint8_t header[18] = {};
        header[2] = 2; // true colour
        header[12] = uint8_t(width), header[13] = uint8_t(width >> 8);
        header[14] = uint8_t(height), header[15] = uint8_t(height >> 8);
        header[16] = 32;
        header[17] = 8 | TargaImage::TGAF_TOPFIRST;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(header), sizeof header);
        for (uint32_t texel : texels) {
            const uint8_t bytes[4] = {uint8_t(texel), uint8_t(texel >> 8), uint8_t(texel >> 16), uint8_t(texel >> 24)};
            file.write(reinterpret_cast<const char*>(bytes), 4);
        }
    }

private:
    // The texture lookup by name: the Targa image at that path as a point-sampled A8R8G8B8 texture.
    static TextureClass* Load_Targa_Texture(const char* name, uint32_t, uint32_t, bool, bool, bool)
    {
        TargaImage image;
        if (image.Load(name, TargaImage::TGAF_IMAGE, false) != 0 || image.Bytes_Per_Pixel() != 4)
            return nullptr;
        const int w = image.Header().Width;
        const int h = image.Header().Height;
        auto* texture = new TextureClass(uint32_t(w), uint32_t(h), YY3D_FORMAT_A8R8G8B8, 1, TextureClass::POOL_MANAGED,
                                         false, false);
        texture->Get_Filter().MinFilter = 0;
        texture->Get_Filter().MagFilter = 0;
        texture->Get_Filter().MipFilter = 0;
        SurfaceClass* surface = texture->Get_Surface_Level(0);
        if (surface != nullptr) {
            int32_t pitch = 0;
            if (auto* bits = static_cast<uint8_t*>(surface->Lock(&pitch))) {
                for (int y = 0; y < h; ++y)
                    std::memcpy(bits + size_t(y) * pitch, image.Get_Image() + size_t(y) * w * 4, size_t(w) * 4);
                surface->Unlock();
            }
            surface->Release_Ref();
        }
        return texture;
    }

    int width;
    int height;
    WindowFrame frame;
    Tests::TestDisplay2D display;
    Render2DClass* renderer = nullptr;
};

} // namespace GpuTest
