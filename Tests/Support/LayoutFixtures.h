#pragma once
// Fixtures of layout-script tests: LayoutReaderTest reads scripts from text over a display of a
// given size with images ("MainMenuRuler", "Frame"), fonts and game text installed;
// WindowLayoutTest adds the game file system over a temporary folder, with scripts written below
// its "Window" folder.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Tests {

class LayoutFontLibrary final : public FontLibrary {
public:
    ~LayoutFontLibrary() override { releaseFonts(); }
    bool loadFontData(GameFont* font) override
    {
        font->height = font->pointSize;
        return true;
    }
};

// A layout reader over a display of the given size, with images, fonts and game text installed.
class LayoutReaderTest : public ::testing::Test {
protected:
    explicit LayoutReaderTest(uint32_t width = 800, uint32_t height = 600)
        : world(width, height), m_saved{TheFontLibrary, TheGlobalLanguageData, TheMappedImageCollection, TheGameText}
    {
        TheFontLibrary = &fonts;
        TheGlobalLanguageData = nullptr;
        TheMappedImageCollection = &images;
        TheGameText = &text;
        for (const char* name : {"MainMenuRuler", "Frame"}) {
            auto* image = new Image;
            image->setName(AsciiString(name));
            images.addImage(image);
        }
    }
    ~LayoutReaderTest() override
    {
        world.manager.destroyAllWindows();
        world.manager.update();
        TheFontLibrary = m_saved.fonts;
        TheGlobalLanguageData = m_saved.language;
        TheMappedImageCollection = m_saved.images;
        TheGameText = m_saved.text;
    }

    // A version-2 file with an empty layout block around the given windows.
    static std::string file(const std::string& windows)
    {
        return "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n" + windows;
    }
    // One window block: kind, rectangle, then the keyword lines and the end.
    static std::string window(const std::string& kind, const std::string& rect, const std::string& body,
                              const std::string& end = "END\n")
    {
        return "WINDOW\n  WINDOWTYPE = " + kind + ";\n  SCREENRECT = " + rect + ";\n" + body + end;
    }
    static std::string rect(int x1, int y1, int x2, int y2)
    {
        return "UPPERLEFT: " + std::to_string(x1) + " " + std::to_string(y1) + ", BOTTOMRIGHT: " + std::to_string(x2) +
               " " + std::to_string(y2) + ", CREATIONRESOLUTION: 800 600";
    }

public:
    GameWindow* load(const std::string& text, WindowLayoutInfo* info = nullptr,
                     const std::string& source = "a layout text")
    {
        return world.manager.loadWindowText(text, info, source);
    }
protected:
    static IRegion2D screenRect(const GameWindow* window)
    {
        int32_t x = 0, y = 0;
        window->getScreenPosition(&x, &y);
        return IRegion2D{{x, y}, {x + window->getWidth(), y + window->getHeight()}};
    }

    WindowTestWorld world;
    LayoutFontLibrary fonts;
    ImageCollection images;
    FakeGameText text;

private:
    struct {
        FontLibrary* fonts;
        GlobalLanguage* language;
        ImageCollection* images;
        GameTextInterface* text;
    } m_saved;
};

// The game file system over a temporary folder, for files loaded by name.
class WindowLayoutTest : public LayoutReaderTest {
protected:
    WindowLayoutTest() : local(folder.path()), m_savedFiles{TheLocalFileSystem, TheArchiveFileSystem, TheFileSystem}
    {
        TheLocalFileSystem = &local;
        TheArchiveFileSystem = &archives;
        TheFileSystem = &files;
    }
    ~WindowLayoutTest() override
    {
        TheLocalFileSystem = m_savedFiles.local;
        TheArchiveFileSystem = m_savedFiles.archives;
        TheFileSystem = m_savedFiles.files;
    }
    void write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder.path("Window/" + name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    TempFolder folder;
    LocalFileSystem local;
    ArchiveFileSystem archives;
    FileSystem files;

private:
    struct {
        LocalFileSystem* local;
        ArchiveFileSystem* archives;
        FileSystem* files;
    } m_savedFiles;
};

} // namespace Tests
