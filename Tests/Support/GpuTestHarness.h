#pragma once
// GPU test harness: a small window under the virtual X server, a Vulkan device object on Mesa's CPU
// renderer (the test's environment pins the ICD), read-back of textures through a staging copy, of
// the window itself through the X server, and pixel comparison with a tolerance that saves the
// read-back as PNG (and the expected picture when it fails). Everything runs under the validation layer
// (GpuValidation.h).
//
// Tests link X11 for the window read-back. Render thread only, like the device.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Os/Window.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanFormat.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"
#include "Tests/Support/GpuValidation.h"
#include "Tests/Support/PrivateRuntimeFolder.h"
#include "Tests/Support/ShotCheck.h"

namespace GpuTest {

namespace fs = std::filesystem;

// A shown window of width × height and a device object for it.
class Device {
public:
    Device(int width, int height)
    {
        Use_Private_Runtime_Folder();
        std::string error;
        window = Os::Window::create("Orvane GPU test", width, height, false, &error);
        if (!window) {
            failure = "no window: " + error;
            return;
        }
        vkdev::VulkanOutput& output = vkdev::VulkanOutput::Instance();
        if (!output.Init() || output.Get_Physical_Device() == VK_NULL_HANDLE) {
            failure = "no Vulkan device";
            return;
        }
        gpu = new vkdev::Gpu();
        if (!gpu->Create(static_cast<VkInstance>(output.Get_Native()), output.Get_Physical_Device(), window.get(),
                         static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
            failure = std::string("device creation failed: ") + vkdev::Vulkan_Last_Error();
        }
    }
    ~Device()
    {
        if (gpu != nullptr) {
            gpu->Teardown();
            vkdev::DeviceResources::Abandon(gpu);
        }
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool Ready() const { return failure.empty(); }
    const std::string& Failure() const { return failure; }
    vkdev::Gpu& Gpu() const { return *gpu; }
    Os::Window& Window() const { return *window; }

private:
    std::unique_ptr<Os::Window> window;
    vkdev::Gpu* gpu = nullptr;
    std::string failure;
};

inline GpuRef<GpuTexture2D> Make_Texture(vkdev::Gpu& gpu, uint32_t width, uint32_t height, uint32_t format,
                                         uint32_t usage, uint32_t bindFlags, uint32_t samples = 1,
                                         const GPU_SUBRESOURCE_DATA* initial = nullptr, uint32_t mips = 1)
{
    GPU_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mips;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc.Count = samples;
    desc.Usage = usage;
    desc.BindFlags = bindFlags;
    desc.CPUAccessFlags = usage == D3D11_USAGE_STAGING ? uint32_t(D3D11_CPU_ACCESS_READ) : 0u;
    GpuRef<GpuTexture2D> texture;
    gpu.CreateTexture2D(&desc, initial, texture.Put());
    return texture;
}

// The bytes of one subresource of a texture, rows packed tightly (rowBytes each), read through a
// staging copy of the same format.
inline std::vector<uint8_t> Read_Texture(vkdev::Gpu& gpu, GpuTexture2D* texture, uint32_t subresource,
                                         uint32_t rowBytes)
{
    GPU_TEXTURE2D_DESC desc = {};
    texture->GetDesc(&desc);
    const uint32_t mip = subresource % desc.MipLevels;
    const uint32_t width = desc.Width >> mip > 0 ? desc.Width >> mip : 1;
    const uint32_t height = desc.Height >> mip > 0 ? desc.Height >> mip : 1;
    GpuRef<GpuTexture2D> staging = Make_Texture(gpu, width, height, desc.Format, D3D11_USAGE_STAGING, 0);
    if (!staging)
        return {};
    gpu.CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture, subresource, nullptr);
    GPU_MAPPED_SUBRESOURCE mapped = {};
    if (gpu.Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped) != S_OK)
        return {};
    const uint32_t block = vkdev::Vulkan_Format_Info(desc.Format)->blockSize;
    const uint32_t rows = (height + block - 1) / block;
    std::vector<uint8_t> bytes(static_cast<size_t>(rowBytes) * rows);
    for (uint32_t row = 0; row < rows; ++row) {
        std::memcpy(bytes.data() + static_cast<size_t>(row) * rowBytes,
                    static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch, rowBytes);
    }
    gpu.Unmap(staging.Get(), 0);
    return bytes;
}

// What the X server shows in the window, as B, G, R, A bytes (A = 255), width × height pixels; saved
// as a picture named after the running test (ShotCheck.h).
inline std::vector<uint8_t> Read_Window(Os::Window& window, int width, int height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window.sdlWindow(), &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* out = &bytes[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = static_cast<uint8_t>(pixel & 0xFF);
            out[1] = static_cast<uint8_t>((pixel >> 8) & 0xFF);
            out[2] = static_cast<uint8_t>((pixel >> 16) & 0xFF);
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    Tests::Save_Test_Shot(bytes, width, height);
    return bytes;
}

// Compares B, G, R, A pictures channel by channel; on a difference beyond tolerance both pictures are
// saved as <name>-actual.png and <name>-expected.png (ShotCheck.h).
inline ::testing::AssertionResult Pixels_Near(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                              int width, int height, int tolerance, const std::string& name)
{
    if (actual.size() == expected.size()) {
        size_t i = 0;
        while (i < actual.size() && std::abs(int(actual[i]) - int(expected[i])) <= tolerance)
            ++i;
        if (i == actual.size())
            return ::testing::AssertionSuccess();
    }
    Tests::Save_Shot(name + "-actual", actual, width, height);
    Tests::Save_Shot(name + "-expected", expected, width, height);
    return ::testing::AssertionFailure() << name << ": pixels differ by more than " << tolerance << " ("
                                         << actual.size() << " bytes read); pictures in "
                                         << Tests::Shot_Folder().string() << "/" << name << "*.png";
}

// width × height pixels of one B, G, R, A colour.
inline std::vector<uint8_t> Solid(int width, int height, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = b;
        bytes[i + 1] = g;
        bytes[i + 2] = r;
        bytes[i + 3] = a;
    }
    return bytes;
}

} // namespace GpuTest
