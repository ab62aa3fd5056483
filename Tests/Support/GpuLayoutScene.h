#pragma once
// A 2D scene of window layouts on the GPU display, for the client's GPU tests: the named layout files
// of the sample data copied into a temporary folder that is the local file system, with the file
// systems, a name-key generator and the display strings. start() starts the device and puts these
// and the display in their slots (filled whether or not the device started); the destructor gives
// back what the slots held before, the window manager's, the mapped image collection's and the
// control bar's included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/TempFolder.h"

namespace GpuTest {

// A path below the source tree (ORVANE_SOURCE_DIR, else the working folder).
inline std::string Source_Path(const std::string& relative)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/" + relative;
}

class LayoutScene {
public:
    // `layouts`: the files' paths below SampleData, kept in the copy ("Window/ControlBar.wnd").
    LayoutScene(const std::vector<std::string>& layouts, int width, int height)
        : local(prepare(folder, layouts)), gpu(width, height)
    {}
    ~LayoutScene()
    {
        TheDisplay = saved.display;
        TheWindowManager = saved.manager;
        TheLocalFileSystem = saved.local;
        TheArchiveFileSystem = saved.archives;
        TheFileSystem = saved.files;
        TheNameKeyGenerator = saved.keys;
        TheDisplayStringManager = saved.strings;
        TheMappedImageCollection = saved.images;
        TheControlBar = saved.bar;
    }
    LayoutScene(const LayoutScene&) = delete;
    LayoutScene& operator=(const LayoutScene&) = delete;

    // "" or the device's failure.
    std::string start()
    {
        const std::string failure = gpu.Start();
        TheDisplay = &gpu.Display();
        TheLocalFileSystem = &local;
        TheArchiveFileSystem = &archives;
        TheFileSystem = &files;
        TheNameKeyGenerator = &keys;
        TheDisplayStringManager = &strings;
        return failure;
    }

    // What the slots held before.
    struct Saved {
        Display* display = TheDisplay;
        GameWindowManager* manager = TheWindowManager;
        LocalFileSystem* local = TheLocalFileSystem;
        ArchiveFileSystem* archives = TheArchiveFileSystem;
        FileSystem* files = TheFileSystem;
        NameKeyGenerator* keys = TheNameKeyGenerator;
        DisplayStringManager* strings = TheDisplayStringManager;
        ImageCollection* images = TheMappedImageCollection;
        ControlBar* bar = TheControlBar;
    } saved;
    Tests::TempFolder folder;
    LocalFileSystem local;
    ArchiveFileSystem archives;
    FileSystem files;
    NameKeyGenerator keys;
    DisplayStringManager strings;
    GpuDisplay gpu;

private:
    static const std::string& prepare(const Tests::TempFolder& folder, const std::vector<std::string>& layouts)
    {
        const char* root = std::getenv("ORVANE_SOURCE_DIR");
        EXPECT_NE(root, nullptr) << "ORVANE_SOURCE_DIR is not set";
        for (const std::string& layout : layouts) {
            const std::filesystem::path copy = folder.path(layout);
            std::filesystem::create_directories(copy.parent_path());
            if (root != nullptr)
                std::filesystem::copy_file(std::filesystem::path(root) / "SampleData" / layout, copy);
        }
        return folder.path();
    }
};

} // namespace GpuTest
