/*
 * Checks how the entries of the map cache become list box rows: which maps are listed, in what
 * order, with which medal level, and which row ends up selected. The tests store entries in a
 * cache and, where medals matter, save skirmish results and add star images before filling a list.
 * populateMapListBox replaces the rows of a list, while fillMapList adds its rows below those
 * already there. The result is read back from the list box itself, as one text line per row.
 * Global pointers to settings, cache or file system are swapped for a test and put back
 * afterwards.
 */
#include "GameEngine/GameClient/Menus/MapList.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/Settings/Accessors/SkirmishStats.h"
#include "Platform/Os/NativeFiles.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameClient/Menus/GameSetupFixture.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Tests::narrow;

// Points the global settings at a user data folder inside a temporary folder, so that a test does
// not work in the folder the settings named before.
class MapListTest : public Tests::GameSetupFixture {
protected:
    MapListTest() : m_savedGlobals(TheWritableGlobalData)
    {
        TheWritableGlobalData = &userGlobals;
        Os::createFolders(userGlobals.getUserDataFolder());
    }
    // The destructor body runs before the members are destroyed, so the global pointer is put back
    // while userGlobals still exists.
    ~MapListTest() override { TheWritableGlobalData = m_savedGlobals; }

    void map(const char* key, const char16_t* name, int32_t players, bool multiplayer = true)
    {
        MapCacheEntry entry;
        entry.displayName = name;
        entry.numPlayers = players;
        entry.isMultiplayer = multiplayer;
        entry.extent.hi = Coord3D{100.0f, 100.0f, 0.0f};
        cache.store(key, entry);
    }
    // Results of the skirmish statistics: map key, difficulty, opponents beaten.
    void won(const std::string& key, int difficulty, int opponents)
    {
        SkirmishStats stats;
        stats.setMapResult(key, difficulty, opponents);
        // A failed ASSERT_TRUE returns from this helper only; the calling test goes on without the
        // saved result. Results saved earlier for other maps stay: the medal test calls this twice
        // and expects both levels.
        ASSERT_TRUE(stats.save());
    }
    // "name level key" per row; level "-" without a medal column.
    static std::vector<std::string> rows(GameWindow* box)
    {
        std::vector<std::string> lines;
        // The name is read from the last column, so the same code serves both layouts. With one
        // column that is column 0 and there is no level; with two it is column 1, whose row data
        // also holds the level as a plain integer in a pointer.
        const int32_t columns = listBoxColumnCount(box);
        for (int32_t row = 0; row < listBoxEntryCount(box); ++row) {
            const std::string level =
                columns > 1 ? std::to_string(reinterpret_cast<intptr_t>(listBoxDataAt(box, row, 1))) : "-";
            lines.push_back(narrow(listBoxTextAt(box, row, columns - 1)) + " " + level + " " +
                            mapListRowKey(box, row).str());
        }
        return lines;
    }
    static const ListBoxCell& cell(GameWindow* box, int32_t row, int32_t column)
    {
        // Reads the gadget's own record without a range check, so the row and column must exist.
        return gadgetRecord<ListBoxData>(box)
            ->rows[static_cast<std::size_t>(row)]
            .cells[static_cast<std::size_t>(column)];
    }

    // Must stay declared before userGlobals, whose initializer uses its path; members are built in
    // the order of declaration.
    Tests::TempFolder documents;
    GlobalData userGlobals{Tests::testEnvironment(documents.path())};

private:
    GlobalData* m_savedGlobals;
};

TEST_F(MapListTest, GroupsByPlayerCountAndListsEachNameOnce)
{
    map("maps\\x1\\x1.map", u"Zulu", 2);
    map("maps\\x2\\x2.map", u"alpha", 3);
    // Bravo, bravo and Bravo count as one name although the case differs, and the entry with the
    // last key, x5, is the one listed. The blank name of x6 gets no row.
    map("maps\\x3\\x3.map", u"Bravo", 2);
    map("maps\\x4\\x4.map", u"bravo", 2);
    map("maps\\x5\\x5.map", u"Bravo", 2);
    map("maps\\x6\\x6.map", u"", 2);
    map("maps\\s1\\s1.map", u"Solo", 1, false);
    map("userdata\\maps\\u1\\u1.map", u"Elsewhere", 2);

    GameWindow* names = list(1);
    // The two-player maps come first, Bravo in row 0 and Zulu in row 1, then alpha with three
    // players. The requested key x1 belongs to Zulu, so the returned row is 1. Solo is left out as
    // a single player map and Elsewhere because its key lies under userdata.
    EXPECT_EQ(populateMapListBox(names, true, true, AsciiString("maps\\x1\\x1.map")), 1);
    EXPECT_EQ(rows(names), (std::vector<std::string>{"Bravo - maps\\x5\\x5.map", "Zulu - maps\\x1\\x1.map",
                                                     "alpha - maps\\x2\\x2.map"}));
    EXPECT_EQ(listBoxSelection(names), 1);
    EXPECT_EQ(fillMapList(names, true, false, AsciiString("MAPS\\S1\\S1.MAP")), -1) << "keys compare byte for byte";
    EXPECT_EQ(rows(names).back(), "Solo - maps\\s1\\s1.map");

    GameWindow* medals = list(2);
    populateMapListBox(medals, true, true, AsciiString());
    // Adds the single player map below the three multiplayer rows, so it lands in row 3. Its level
    // is 255, whereas a multiplayer map without a win has level 0 and still gets an image cell.
    fillMapList(medals, true, false, AsciiString());
    EXPECT_EQ(rows(medals), (std::vector<std::string>{"Bravo 0 maps\\x5\\x5.map", "Zulu 0 maps\\x1\\x1.map",
                                                      "alpha 0 maps\\x2\\x2.map", "Solo 255 maps\\s1\\s1.map"}));
    EXPECT_EQ(cell(medals, 0, 0).cellType, static_cast<uint32_t>(LISTBOX_IMAGE));
    EXPECT_EQ(cell(medals, 3, 0).cellType, static_cast<uint32_t>(LISTBOX_EMPTY)) << "no medal cell for single player";
    EXPECT_EQ(populateMapListBox(nullptr, true, true, AsciiString()), -1);
}

TEST_F(MapListTest, TheExpansionLeavesOutTwoMaps)
{
    map("maps\\armored fury\\armored fury.map", u"Armored Fury", 2);
    map("maps\\scorched earth\\scorched earth.map", u"Scorched Earth", 2);
    // Shares its folder with a map that is left out but is listed all the same, so the folder
    // alone must not decide.
    map("maps\\scorched earth\\scorched earth2.map", u"Scorched Earth 2", 2);
    GameWindow* names = list(1);
    populateMapListBox(names, true, true, AsciiString());
    // This test program is linked as the expansion build; the base build lists all three.
    EXPECT_EQ(rows(names), (std::vector<std::string>{"Scorched Earth 2 - maps\\scorched earth\\scorched earth2.map"}));
}

TEST_F(MapListTest, MedalLevelsImagesAndStarSize)
{
    map("maps\\four\\four.map", u"Four", 4);
    map("maps\\two\\two.map", u"Two", 2);
    // Three beaten opponents on a four-player map are all there can be, which at difficulty 4
    // gives level 4. On the two-player map one opponent is all, but difficulty 3 gives only level
    // 2.
    won("maps\\four\\four.map", 4, 3);
    won("maps\\two\\two.map", 3, 1);
    // The red-yellow star is made wider than the gold one on purpose: the expected cell width of
    // 12 can then not come from the image that is shown.
    addImage("RedYell_Star", 14, 14);
    addImage("Star-Gold", 12, 12);
    addImage("Star-Silver", 12, 12);
    GameWindow* medals = list(2);
    populateMapListBox(medals, true, true, AsciiString());
    EXPECT_EQ(rows(medals), (std::vector<std::string>{"Two 2 maps\\two\\two.map", "Four 4 maps\\four\\four.map"}));
    EXPECT_EQ(cell(medals, 1, 0).image, images.findImageByName(AsciiString("RedYell_Star")));
    EXPECT_EQ(cell(medals, 1, 0).width, 12) << "the gold star's width";

    // Two of three opponents are no longer everyone, so the level drops from 4 to 3 once the list
    // is filled again.
    won("maps\\four\\four.map", 4, 2);
    populateMapListBox(medals, true, true, AsciiString());
    EXPECT_EQ(rows(medals)[1], "Four 3 maps\\four\\four.map");

    // The tooltip names the medal of the row under the mouse.
    int32_t x = 0, y = 0;
    medals->getScreenPosition(&x, &y);
    world.mouse.shown.clear();
    // The point lies just inside the upper left corner of the box, which is the medal cell of row
    // 0. That row is Two with level 2, hence the medium text.
    mapListTooltip(medals, nullptr, static_cast<uint32_t>(packPosition(x + 5, y + 3)));
    EXPECT_EQ(world.mouse.shown, (std::vector<std::string>{"TOOLTIP:MapMediumSuccess -1"}));
}

TEST_F(MapListTest, WithoutTheRedStarOrTheGoldStar)
{
    map("maps\\four\\four.map", u"Four", 4);
    won("maps\\four\\four.map", 4, 3);
    // Only the silver star exists. The missing red-yellow star lowers level 4 to 3, and the
    // missing gold star then leaves the cell without an image and with a width of 10, not silver's
    // 12.
    addImage("Star-Silver", 12, 12);
    GameWindow* medals = list(2);
    populateMapListBox(medals, true, true, AsciiString());
    EXPECT_EQ(rows(medals), (std::vector<std::string>{"Four 3 maps\\four\\four.map"})) << "no red-yellow star: gold";
    EXPECT_EQ(cell(medals, 0, 0).image, nullptr);
    EXPECT_EQ(cell(medals, 0, 0).width, 10);
}

TEST_F(MapListTest, ASelectionBelowTheViewIsScrolledToTheMiddle)
{
    // Counting from 100 gives every name three digits, so text order equals number order and Map
    // 130 is row 30. Starting at 0, a plain text sort would put Map 10 before Map 2.
    for (int i = 0; i < 40; ++i) {
        const std::string key = "maps\\m" + std::to_string(100 + i) + "\\m.map";
        UnicodeString name;
        name.format(u"Map %d", 100 + i);
        map(key.c_str(), name.str(), 2);
    }
    GameWindow* names = list(1, 120);
    EXPECT_EQ(populateMapListBox(names, true, true, AsciiString("maps\\m130\\m.map")), 30);
    const int32_t top = listBoxTopVisibleRow(names);
    const int32_t bottom = listBoxBottomVisibleRow(names);
    EXPECT_LT(top, 30);
    EXPECT_GT(bottom, 30);
    // With an even number of visible rows no row is exactly in the middle, so a difference of one
    // is accepted. Rows 26 to 35, for example, leave four above and five below.
    EXPECT_LE(std::abs((30 - top) - (bottom - 30)), 1) << top << ".." << bottom;
}

TEST_F(MapListTest, RowKeysOutliveTheCacheEntries)
{
    GameWindow* names = list(1);
    {
        MapCache other;
        TheMapCache = &other;
        for (int i = 0; i < 5; ++i) {
            MapCacheEntry entry;
            entry.displayName.format(u"Gone %d", i);
            entry.numPlayers = 2;
            entry.isMultiplayer = true;
            other.store("maps\\gone" + std::to_string(i) + "\\gone.map", entry);
        }
        populateMapListBox(names, true, true, AsciiString());
        // The global pointer has to leave the local cache before the block ends and destroys it.
        // The keys are read only after that, so a row that merely pointed into an entry would fail
        // here.
        TheMapCache = &cache;
    }
    ASSERT_EQ(listBoxEntryCount(names), 5);
    for (int32_t row = 0; row < 5; ++row)
        EXPECT_EQ(std::string(mapListRowKey(names, row).str()), "maps\\gone" + std::to_string(row) + "\\gone.map");
}

// The project's own maps as the skirmish screen lists them, after one hard win on the first.
TEST_F(MapListTest, SampleDataMapCacheWithOneHardWin)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    LocalFileSystem sample((std::filesystem::path(root) / "SampleData").string());
    LocalFileSystem* savedLocal = TheLocalFileSystem;
    TheLocalFileSystem = &sample;
    cache.loadStandardMaps();
    // Restored before the next assertion, since a failing ASSERT returns at once and would leave
    // the global pointing at a destroyed local object.
    TheLocalFileSystem = savedLocal;
    ASSERT_GT(cache.size(), 0u);
    const std::string first = cache.entries().begin()->first;
    // The level 4 expected below depends on the sample data: the first entry must be a two-player
    // multiplayer map. With more players, one beaten opponent would not be everyone.
    won(first, 4, 1);
    addImage("Star-Gold", 12, 12);
    addImage("RedYell_Star", 12, 12);

    GameWindow* medals = list(2);
    populateMapListBox(medals, true, true, AsciiString());
    fillMapList(medals, true, false, AsciiString());
    const std::vector<std::string> listed = rows(medals);
    ASSERT_FALSE(listed.empty());
    for (const std::string& line : listed)
        std::printf("%s\n", line.c_str());
    // The first map is a two-player map: one computer beaten at hard is everyone, the red-yellow star.
    int found = 0;
    // A row ends with its map key, so the key is compared with the tail of the line. The level
    // stands between spaces in front of it.
    for (const std::string& line : listed)
        if (line.size() > first.size() && line.compare(line.size() - first.size(), first.size(), first) == 0) {
            ++found;
            EXPECT_NE(line.find(" 4 "), std::string::npos) << line;
        }
    EXPECT_EQ(found, 1) << first;
}

} // namespace
