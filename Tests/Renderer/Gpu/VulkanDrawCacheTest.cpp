// The pipeline cache file across device lifetimes: saved at shutdown, loaded at start-up, refused by
// its header when damaged or foreign (and then rebuilt), never read above its size limit, written
// through a temporary of this process, and left alone when there is no folder for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Os/PathText.h"
#include "Tests/Renderer/Gpu/VulkanDrawSupport.h"
#include "Tests/Support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// What one device lifetime leaves behind. Everything is copied, so it can be compared with the
// file after the device is gone.
struct DeviceRun {
    bool drew = false;
    std::string loadResult;
    uint32_t loadedKilobytes = 0;
    std::string path;
    vkdev::PipelineCacheIdentity identity = {};
};

// A file that is missing or cannot be opened gives an empty string, not an error.
std::string File_Bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The stream is a temporary and closes at the end of the statement, so the bytes are in the file
// before the next device starts.
void Write_File(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Points LOCALAPPDATA at a temporary folder, so the cache of the user running the tests is not
// touched. GoogleTest builds a new fixture for each test, so each one starts without a cache file.
class VulkanPipelineCacheFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("LOCALAPPDATA"))
            saved = old, hadValue = true;
        setenv("LOCALAPPDATA", folder.path().c_str(), 1);
    }
    void TearDown() override
    {
        // A variable that was unset must be removed again; setting it to an empty string would not
        // be the same.
        if (hadValue) {
            setenv("LOCALAPPDATA", saved.c_str(), 1);
        } else {
            unsetenv("LOCALAPPDATA");
        }
    }

    // A device that loads the file, draws a white frame (building a pipeline) and saves the file at
    // its shutdown.
    static DeviceRun Run_Device()
    {
        DeviceRun run;
        // Local on purpose: the scene is destroyed on return, so the device has shut down and
        // saved before the caller looks at the file.
        DrawTest::Scene scene;
        EXPECT_TRUE(scene.Ready()) << scene.Failure();
        // ASSERT_TRUE cannot be used in a function that returns a value. Going on would reach
        // Gpu(), which may have no device behind it.
        if (!scene.Ready())
            return run;
        vkdev::Gpu& gpu = scene.Gpu();
        run.loadResult = gpu.Pipeline_Cache_Load_Result();
        run.loadedKilobytes = gpu.Statistics().loadedKilobytes;
        run.path = Os::withForwardSlashes(gpu.Pipeline_Cache_Path()); // the engine spells it the Windows way
        const VkPhysicalDeviceProperties& properties = gpu.Properties();
        run.identity = {properties.vendorID, properties.deviceID, properties.driverVersion, {}};
        std::memcpy(run.identity.cacheUuid, properties.pipelineCacheUUID, VK_UUID_SIZE);
        scene.Reset_State();
        scene.Use_Shaders("fullscreen.vs.hlsl", "colour.ps.hlsl");
        gpu.Draw(3, 0);
        // The fullscreen shader is drawn without a vertex buffer, and every pixel must be white,
        // so a missing or broken pipeline shows up here.
        run.drew = scene.Read() == GpuTest::Solid(DrawTest::WIDTH, DrawTest::HEIGHT, 255, 255, 255, 255);
        return run;
    }

    static bool Intact(const DeviceRun& run)
    {
        std::string_view data;
        const std::string bytes = File_Bytes(run.path);
        // Checked against the identity of the device that made the run, so a file with another
        // identity in its header does not count as intact.
        return vkdev::Unwrap_Pipeline_Cache(run.identity, bytes, &data);
    }

    Tests::TempFolder folder;
    std::string saved;
    bool hadValue = false;
};

TEST_F(VulkanPipelineCacheFile, ASavedFileIsLoadedByTheNextDevice)
{
    const DeviceRun first = Run_Device();
    EXPECT_TRUE(first.drew);
    EXPECT_EQ(first.loadResult, "none");
    char name[64];
    // The name holds both ids in hexadecimal with at least four digits, so 0x2a becomes 002a.
    std::snprintf(name, sizeof name, "vulkan_pipelines_%04x_%04x.bin", first.identity.vendorId,
                  first.identity.deviceId);
    EXPECT_EQ(fs::path(first.path), fs::path(folder.path()) / "SkvValdors" / "ShaderCache" / name);
    // Stops here if the first save failed, since the second run would then say nothing about
    // loading.
    ASSERT_TRUE(Intact(first));

    const DeviceRun second = Run_Device();
    EXPECT_EQ(second.loadResult, "loaded");
    // The header is not counted and the division rounds down: 2500 bytes after the header count as
    // 2 kilobytes.
    EXPECT_EQ(second.loadedKilobytes, (fs::file_size(first.path) - vkdev::PIPELINE_CACHE_HEADER_BYTES) / 1024);
}

TEST_F(VulkanPipelineCacheFile, DamagedOrForeignFilesAreRefusedAndRebuilt)
{
    const DeviceRun first = Run_Device();
    const std::string good = File_Bytes(first.path);
    // The edits below index straight into the bytes, so the file must be longer than its header.
    ASSERT_GT(good.size(), vkdev::PIPELINE_CACHE_HEADER_BYTES);
    struct Case {
        const char* name;
        std::string bytes;
        const char* result;
    };
    std::string flipped = good;
    // Flips one bit and keeps the length, so a check of the size alone would not notice it.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 1);
    std::string otherDevice = good;
    otherDevice[12] = static_cast<char>(otherDevice[12] ^ 1);
    std::string otherUuid = good;
    otherUuid[20] = static_cast<char>(otherUuid[20] ^ 1);
    // An empty file counts as "none", as if it were not there, while one that is a single byte
    // short is refused.
    const Case cases[] = {
        {"empty", "", "none"},
        {"truncated", good.substr(0, good.size() - 1), "refused"},
        {"bit flipped", flipped, "refused"},
        {"another device id", otherDevice, "refused"},
        {"another cache UUID", otherUuid, "refused"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Replaces what the previous round saved, so the cases do not build on each other.
        Write_File(first.path, test.bytes);
        const DeviceRun run = Run_Device();
        EXPECT_TRUE(run.drew);
        EXPECT_EQ(run.loadResult, test.result);
        EXPECT_TRUE(Intact(run)); // written again at shutdown
    }
}

TEST_F(VulkanPipelineCacheFile, AFileAboveTheLimitIsNotRead)
{
    const DeviceRun first = Run_Device();
    fs::resize_file(first.path, vkdev::PIPELINE_CACHE_FILE_LIMIT + 1);
    const DeviceRun run = Run_Device();
    // "none" rather than "refused": the file is turned away by its size, before its header is
    // judged.
    EXPECT_EQ(run.loadResult, "none");
    EXPECT_TRUE(run.drew);
}

TEST_F(VulkanPipelineCacheFile, TheFileIsWrittenThroughATemporaryOfThisProcess)
{
    const DeviceRun first = Run_Device();
    // Removed so that a file found later must come from a later run.
    fs::remove(first.path);
    // Where this process's temporary goes, a folder: the write cannot happen and no file appears.
    const fs::path temporary = first.path + "." + std::to_string(getpid()) + ".tmp";
    fs::create_directory(temporary);
    const DeviceRun run = Run_Device();
    EXPECT_TRUE(run.drew);
    EXPECT_FALSE(fs::exists(first.path));
    // With the folder out of the way the next device can write its temporary, and afterwards only
    // the final file remains.
    fs::remove(temporary);
    Run_Device();
    EXPECT_TRUE(fs::exists(first.path));
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(VulkanPipelineCacheFile, WithoutAFolderNothingIsReadOrWrittenAndDrawsWork)
{
    const fs::path plain = fs::path(folder.path()) / "plain";
    Write_File(plain.string(), "a file, not a folder");
    // "plain" is a regular file, so no folder can be created below it.
    setenv("LOCALAPPDATA", (plain / "below").c_str(), 1);
    const DeviceRun run = Run_Device();
    EXPECT_TRUE(run.drew);
    EXPECT_TRUE(run.path.empty());
    EXPECT_EQ(run.loadResult, "none");
    // Counts everything below the temporary folder, so a cache or temporary file left anywhere in
    // it would show.
    size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
        entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 1u); // the plain file alone
}

} // namespace
