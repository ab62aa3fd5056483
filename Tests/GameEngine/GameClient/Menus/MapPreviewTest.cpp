/*
 * Checks the map preview: fitting a map's extent into a rectangle, copying the preview picture to
 * the user data folder, and placing start buttons and icons over the map window. The fixture
 * builds a 200 by 200 window with one 20 by 20 button per slot, and the tests store maps whose
 * positions give easily computed pixels. showMapPreview then places the buttons, and the tests
 * read back positions, visibility, tooltips and the entry attached to the window. The preview code
 * keeps state between calls, so the fixture resets it before and after each test.
 */
#include "GameEngine/GameClient/Menus/MapPreview.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/FileSystem/RAMFile.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathText.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameClient/Menus/GameSetupFixture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A file that hands out half of what is asked for.
class ShortReadFile final : public RAMFile {
public:
    // A request for 100 bytes yields at most 50, so a caller that compares the count with its
    // request sees a short read.
    int read(void* buffer, int bytes) override { return RAMFile::read(buffer, bytes / 2); }
};

class MapPreviewTest : public Tests::GameSetupFixture {
protected:
    MapPreviewTest() : m_savedGlobals(TheWritableGlobalData)
    {
        TheWritableGlobalData = &userGlobals;
        // Clears icons and other preview state an earlier test may have left, before this test's
        // windows are created.
        resetMapPreviewState();
        mapWindow = button(panel, 0, 0, 200, 200);
        for (int i = 0; i < MAX_SLOTS; ++i)
            buttons[i] = button(mapWindow, 0, 0, 20, 20);
    }
    ~MapPreviewTest() override
    {
        // Done in the destructor body, while this fixture's members and the windows of its base
        // still exist.
        resetMapPreviewState();
        TheWritableGlobalData = m_savedGlobals;
    }

    std::string previewFile(const std::string& name) const
    {
        return Os::joinPath(Os::joinPath(userGlobals.getUserDataFolder(), "MapPreviews"), name);
    }
    // A multiplayer map 1,000 x 1,000 with the start positions given.
    void storeMap(const char* key, const std::vector<Coord3D>& starts, float size = 1000.0f)
    {
        MapCacheEntry entry;
        entry.numPlayers = static_cast<int32_t>(starts.size());
        entry.isMultiplayer = true;
        entry.extent.hi = Coord3D{size, size, 0.0f};
        // The waypoint names count from 1 while the vector counts from 0, so starts[0] becomes
        // Player_1_Start and belongs to buttons[0].
        for (std::size_t i = 0; i < starts.size(); ++i)
            entry.waypoints["Player_" + std::to_string(i + 1) + "_Start"] = starts[i];
        // The supply and tech positions do not follow the size argument. On the default map they
        // are the upper left and lower right corners, because y grows upwards on the map.
        entry.supplyPositions = {Coord3D{0.0f, 1000.0f, 0.0f}};
        entry.techPositions = {Coord3D{1000.0f, 0.0f, 0.0f}};
        cache.store(key, entry);
    }

    Tests::TempFolder documents;
    GlobalData userGlobals{Tests::testEnvironment(documents.path())};
    GameWindow* mapWindow = nullptr;
    GameWindow* buttons[MAX_SLOTS] = {};

private:
    GlobalData* m_savedGlobals;
};

TEST_F(MapPreviewTest, FitRegionInRect)
{
    struct Case {
        float width, height;
        int32_t left, top, rectWidth, rectHeight;
        bool fits;
        ICoord2D ul, lr;
    };
    // The longer side fills the rectangle and the shorter one is centred. A 2000 by 1000 map in
    // 100 by 100 pixels takes 20 units per pixel, so it is 50 pixels high with 25 free above and
    // below: from 20 + 25 = 45 to 95. The second row is the same turned sideways. The others have
    // an extent or a rectangle without area.
    const Case cases[] = {
        {2000.0f, 1000.0f, 10, 20, 100, 100, true, {10, 45}, {110, 95}},
        {1000.0f, 2000.0f, 10, 20, 100, 100, true, {35, 20}, {85, 120}},
        {0.0f, 1000.0f, 10, 20, 100, 100, false, {-1, -1}, {-1, -1}},
        {1000.0f, -5.0f, 10, 20, 100, 100, false, {-1, -1}, {-1, -1}},
        {1000.0f, 1000.0f, 10, 20, 0, 100, false, {-1, -1}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Region3D extent;
        extent.hi = Coord3D{c.width, c.height, 0.0f};
        // Start values that no successful fit in the table produces, so the failing cases also
        // prove that the outputs are left untouched.
        ICoord2D ul{-1, -1};
        ICoord2D lr{-1, -1};
        EXPECT_EQ(fitRegionInRect(c.left, c.top, c.rectWidth, c.rectHeight, extent, ul, lr), c.fits);
        EXPECT_EQ(ul, c.ul);
        EXPECT_EQ(lr, c.lr);
    }
}

TEST_F(MapPreviewTest, PreviewIsCopiedOnceUnderASafeName)
{
    // Not a real Targa image, so loading the preview must not depend on decoding the content. The
    // control bytes check that the copy is binary.
    const std::string bytes = "TGA bytes \x01\x02\x03";
    std::filesystem::create_directories(folder.path("Maps/Big Valley"));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the preview is loaded.
    std::ofstream(folder.path("Maps/Big Valley/Big Valley.tga"), std::ios::binary) << bytes;

    const Image* image = loadMapPreview(AsciiString("Maps\\Big Valley\\Big Valley.map"));
    ASSERT_NE(image, nullptr);
    const std::string name = image->getName().str();
    // The key is turned to lower case, its backslashes become underscores and the .map ending is
    // dropped, which makes one flat file name out of a path.
    EXPECT_EQ(name, "maps_big valley_big valley");
    EXPECT_EQ(std::string(image->getFilename().str()), name + ".tga");
    EXPECT_EQ(image->getTextureSize(), (ICoord2D{128, 128}));
    std::string copied;
    EXPECT_EQ(Os::readRegularFile(previewFile(name + ".tga"), 1024, copied), Os::RegularFileRead::Read);
    EXPECT_EQ(copied, bytes);
    EXPECT_EQ(loadMapPreview(AsciiString("Maps\\Big Valley\\Big Valley.map")), image) << "added once";

    EXPECT_EQ(loadMapPreview(AsciiString("Maps\\Nowhere\\Nowhere.map")), nullptr) << "no Targa file";
    // Drive colon, backslash and forward slash all occur in this key, and none may remain in a
    // name that is used as a file name.
    const std::string odd = mapPreviewName(AsciiString("C:\\Odd/Place:x\\x.map")).str();
    EXPECT_EQ(odd.find_first_of("\\/:"), std::string::npos) << odd;
}

TEST_F(MapPreviewTest, AShortReadLeavesNoFile)
{
    ShortReadFile file;
    auto data = std::make_unique<char[]>(100);
    std::memset(data.get(), 'x', 100);
    ASSERT_TRUE(file.openFromBuffer("short.tga", std::move(data), 100));
    // The copy must report failure when it gets 50 of 100 bytes, and must leave neither the final
    // file nor the temporary one behind.
    EXPECT_FALSE(copyMapPreviewFile(file, AsciiString("short")));
    EXPECT_FALSE(Os::fileExists(previewFile("short.tga")));
    EXPECT_FALSE(Os::fileExists(previewFile("short.tga.tmp")));
}

TEST_F(MapPreviewTest, CloseStartPositionsArePushedApart)
{
    // At 5 map units per pixel these starts are only a few pixels apart: the first two buttons
    // would sit at 90, 90 and 91, 91 and cover each other. The map is stored in lower case but
    // shown by a mixed-case key, so the lookup has to ignore case.
    storeMap("maps\\close\\close.map",
             {{500.0f, 500.0f, 0.0f}, {505.0f, 495.0f, 0.0f}, {490.0f, 490.0f, 0.0f}, {520.0f, 480.0f, 0.0f}});
    showMapPreview(AsciiString("Maps\\Close\\Close.map"), buttons, mapWindow);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(buttons[i]->isHidden()) << i;
    for (int i = 4; i < MAX_SLOTS; ++i)
        EXPECT_TRUE(buttons[i]->isHidden()) << i;
    int32_t x0 = 0, y0 = 0;
    buttons[0]->getPosition(&x0, &y0);
    // The first button keeps its true place: 500 units are 100 pixels, less half of the button's
    // 20.
    EXPECT_EQ(x0, 90);
    EXPECT_EQ(y0, 90);
    for (int later = 1; later < 4; ++later) {
        int32_t lx = 0, ly = 0;
        buttons[later]->getPosition(&lx, &ly);
        for (int earlier = 0; earlier < later; ++earlier) {
            int32_t ox = 0, oy = 0;
            buttons[earlier]->getPosition(&ox, &oy);
            // The rule tested concerns the upper left corner of the later button, which must not
            // lie strictly inside an earlier one. Touching an edge is allowed.
            EXPECT_FALSE(ox < lx && lx < ox + 20 && oy < ly && ly < oy + 20)
                << earlier << " covers the corner of " << later;
        }
    }
    ASSERT_NE(mapPreviewEntry(mapWindow), nullptr);
    EXPECT_EQ(mapPreviewEntry(mapWindow)->numPlayers, 4);
}

TEST_F(MapPreviewTest, IconsAndTheirTooltips)
{
    storeMap("maps\\icons\\icons.map", {{500.0f, 500.0f, 0.0f}});
    addImage("TecBuilding", 15, 15);
    showMapPreview(AsciiString("maps\\icons\\icons.map"), buttons, mapWindow);
    // The map corner falls on pixel 0, 0 and the icon is centred on it, moved by 7, half of 15
    // rounded down. The tech icon likewise starts at 200 - 7 = 193.
    EXPECT_EQ(mapPreviewSupplyIcons(), (std::vector<ICoord2D>{{-7, -7}})) << "the map's top is the window's top";
    EXPECT_EQ(mapPreviewTechIcons(), (std::vector<ICoord2D>{{193, 193}}));

    world.mouse.shown.clear();
    // Only this point counts, being two pixels inside the tech icon. The next one is over the
    // supply icon, which has no image, and the last lies exactly on the icon's edge.
    mapPreviewTooltip(mapWindow, nullptr, static_cast<uint32_t>(packPosition(195, 195)));
    mapPreviewTooltip(mapWindow, nullptr, static_cast<uint32_t>(packPosition(1, 1))) /* no "Cash" image */;
    mapPreviewTooltip(mapWindow, nullptr, static_cast<uint32_t>(packPosition(193, 193))) /* on the edge */;
    EXPECT_EQ(world.mouse.shown, (std::vector<std::string>{"TOOLTIP:TechBuilding -1"}));
}

TEST_F(MapPreviewTest, MissingMapsAndEmptyExtentsShowNoButtons)
{
    addImage("UnknownMap", 128, 128);
    storeMap("maps\\flat\\flat.map", {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, 0.0f);
    showMapPreview(AsciiString("maps\\flat\\flat.map"), buttons, mapWindow);
    EXPECT_TRUE(mapPreviewSupplyIcons().empty());
    for (GameWindow* button : buttons)
        EXPECT_TRUE(button->isHidden()) << "an extent without area places nothing";
    // Shows all buttons again, so that the next check proves the missing map hides them and does
    // not just find them hidden from before.
    for (GameWindow* button : buttons)
        button->hide(false);

    showMapPreview(AsciiString("maps\\missing\\missing.map"), buttons, mapWindow);
    for (GameWindow* button : buttons)
        EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(mapWindow->getUserData(), nullptr);
    EXPECT_EQ(mapPreviewEntry(mapWindow), nullptr);
    EXPECT_NE(mapWindow->getStatus() & WIN_STATUS_IMAGE, 0u);
    EXPECT_EQ(mapWindow->getInstanceData()->m_enabledDrawData[0].image,
              images.findImageByName(AsciiString("UnknownMap")));
}

TEST_F(MapPreviewTest, ASetupShowsItsMapOnlyWhenTheLocalPlayerHasIt)
{
    storeMap("maps\\two\\two.map", {{100.0f, 100.0f, 0.0f}, {900.0f, 900.0f, 0.0f}});
    setup.human(0, true);
    setup.setMap(AsciiString("maps\\two\\two.map"));
    // The map is in the cache throughout, so the slot's flag alone decides whether the preview
    // appears.
    setup.slots[0].setHasMap(false);
    updateMapPreviewForGame(&setup, buttons, mapWindow);
    EXPECT_EQ(mapPreviewEntry(mapWindow), nullptr) << "no map on this machine";
    setup.slots[0].setHasMap(true);
    updateMapPreviewForGame(&setup, buttons, mapWindow);
    ASSERT_NE(mapPreviewEntry(mapWindow), nullptr);
    EXPECT_FALSE(buttons[1]->isHidden());
    EXPECT_TRUE(buttons[2]->isHidden());
}

} // namespace
