// Vulkan start-up on Mesa's CPU renderer (the ICD is pinned by the test's environment). The probe
// cases that need another loader or driver set-up run this program again in a child process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Os/VulkanGlue.h"
#include "Platform/Os/Window.h"
#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/Gpu/Vulkan/VulkanLoader.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"
#include "Renderer/Gpu/Vulkan/VulkanProbe.h"
#include "Tests/Support/GpuValidation.h"
#include "Tests/Support/PrivateRuntimeFolder.h"

namespace {

namespace fs = std::filesystem;

class VulkanStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GpuTest::Use_Private_Runtime_Folder(); }
    static void TearDownTestSuite() { vkdev::VulkanOutput::Instance().Shutdown(); }

    // Runs the probe child of this program with extra environment settings; returns its output.
    static std::string Run_Probe_Child(const std::string& environment)
    {
        char self[4096];
        ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (length <= 0)
            return "";
        self[length] = '\0';
        std::string command = environment + " '" + self +
                              "' --gtest_also_run_disabled_tests --gtest_filter=VulkanProbeChild.DISABLED_Report 2>&1";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof(buffer), pipe))
                output += buffer;
            pclose(pipe);
        }
        return output;
    }

    static std::string Expected_Version()
    {
        EXPECT_TRUE(vkdev::Load_Vulkan_Loader());
        char version[32];
        vkdev::Format_Vulkan_Version(vkdev::Vulkan_Instance_Version(), version, sizeof(version));
        return version;
    }
};

TEST_F(VulkanStart, ProbeFindsTheCpuRendererAndReportsItsResult)
{
    vkdev::VulkanProbeState state;
    bool checks = vkdev::Run_Vulkan_Checks(&state);
    char text[512] = {};
    bool probe = vkdev::Probe_Vulkan(text, sizeof(text));
    std::printf("probe: %s%s%s\n", probe ? "true" : "false", probe ? "" : ", ", text);
    std::printf("chosen device: %s\n", state.chosen >= 0 ? state.adapters[state.chosen].name : "(none)");

    ASSERT_TRUE(checks) << state.reason;
    EXPECT_GE(state.instanceVersion, static_cast<uint32_t>(VK_API_VERSION_1_3));
    ASSERT_GE(state.chosen, 0);
    EXPECT_EQ(std::string(state.adapters[state.chosen].name).rfind("llvmpipe (", 0), 0u);
    EXPECT_EQ(vkdev::Requirement_Mask(state.adapters[state.chosen]), 0u);
    if (!probe) {
        // This program is not built beside the compiler library, so its last step fails here; the passing
        // probe is checked from the programs' folder (hlsl_vulkan_probe).
        EXPECT_STREQ(text, "shader compiler liborvane_hlsl.so not found next to the game");
    }
}

TEST_F(VulkanStart, OutputInitChoosesTheCpuRenderer)
{
    vkdev::VulkanOutput& output = vkdev::VulkanOutput::Instance();
    ASSERT_TRUE(output.Init());
    ASSERT_NE(output.Get_Native(), nullptr);
    ASSERT_EQ(output.Get_Adapter_Count(), 1u);

    GPU_ADAPTER_DESC desc;
    ASSERT_TRUE(output.Get_Adapter_Desc(0, &desc));
    const std::string name = desc.Name;
    std::printf("adapter: %s\n", desc.Name);
    EXPECT_EQ(name.rfind("llvmpipe (", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 9), " (Vulkan)");
    EXPECT_EQ(desc.VendorId, output.Get_Adapter().vendorID);

    std::memset(&desc, 0x5A, sizeof(desc));
    EXPECT_FALSE(output.Get_Adapter_Desc(1, &desc));
    EXPECT_EQ(desc.Name[0], '\0');
    EXPECT_EQ(desc.VendorId, 0u);

    // Without a device object: the device-dependent slots answer as for "no device".
    EXPECT_EQ(output.Present(1), E_FAIL);
    EXPECT_EQ(output.Resize_Buffers(64, 64), E_FAIL);
    EXPECT_EQ(output.Get_Available_Video_Memory(), 0u);
    EXPECT_TRUE(output.Is_Device_Lost_Code(DXGI_ERROR_DEVICE_REMOVED));
    EXPECT_FALSE(output.Is_Device_Lost_Code(DXGI_ERROR_DEVICE_RESET));
    EXPECT_FALSE(output.Is_Device_Removed());
    EXPECT_TRUE(output.Init()); // the instance exists: true at once
}

TEST_F(VulkanStart, AVulkanWindowGetsASurfaceThatTheChosenQueueCanPresentTo)
{
    vkdev::VulkanOutput& output = vkdev::VulkanOutput::Instance();
    ASSERT_TRUE(output.Init());
    std::string error;
    auto window = Os::Window::create("vk_start", 64, 48, true, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_TRUE(window->supportsVulkan());
    // A probe in between (own instance, destroyed again) leaves the output's entry points usable.
    char text[256];
    vkdev::Probe_Vulkan(text, sizeof(text));

    auto instance = static_cast<VkInstance>(output.Get_Native());
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    ASSERT_EQ(Os::createVulkanSurface(vkGetInstanceProcAddr, instance, *window, &surface), VK_SUCCESS);
    VkBool32 supported = VK_FALSE;
    EXPECT_EQ(vkGetPhysicalDeviceSurfaceSupportKHR(output.Get_Physical_Device(), 0, surface, &supported), VK_SUCCESS);
    EXPECT_TRUE(supported);
    EXPECT_TRUE(output.Get_Adapter().presentsToWindows);
    vkDestroySurfaceKHR(instance, surface, nullptr);
}

TEST_F(VulkanStart, WithoutADriverTheProbeStopsAtTheSurfaceExtension)
{
    const std::string icd = std::string(std::getenv("ORVANE_SOURCE_DIR") ? std::getenv("ORVANE_SOURCE_DIR") : ".") +
                            "/Tests/Fixtures/Renderer/Gpu/EmptyIcd.json";
    ASSERT_TRUE(fs::exists(icd));
    std::string output = Run_Probe_Child("VK_ICD_FILENAMES='" + icd + "'");
    EXPECT_NE(output.find("probe: false, Vulkan runtime " + Expected_Version() + " without VK_KHR_surface"),
              std::string::npos)
        << output;
    // Without a driver the loader lists only its own three debug and portability extensions.
    EXPECT_NE(output.find("instance extensions: 3\n"), std::string::npos) << output;
}

TEST_F(VulkanStart, WithoutTheLoaderLibraryTheProbeNamesIt)
{
    const fs::path hidden = GpuTest::Use_Private_Runtime_Folder() / "no-loader";
    fs::create_directories(hidden);
    // Files of the loader's names that are no libraries: the dynamic linker stops at them.
    for (const char* name : {"libvulkan.so.1", "libvulkan.so"})
        std::ofstream(hidden / name).put('\n');
    std::string output = Run_Probe_Child("LD_LIBRARY_PATH='" + hidden.string() + "'");
    EXPECT_NE(output.find("probe: false, Vulkan loader (libvulkan.so.1) not found"), std::string::npos) << output;
}

// Child side of the probe cases above; runs only when asked for by name.
TEST(VulkanProbeChild, DISABLED_Report)
{
    char text[512] = {};
    bool probe = vkdev::Probe_Vulkan(text, sizeof(text));
    std::printf("probe: %s, %s\n", probe ? "true" : "false", text);
    if (vkdev::Load_Vulkan_Loader()) {
        uint32_t count = 0;
        vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
        std::printf("instance extensions: %u\n", count);
    }
}

} // namespace
