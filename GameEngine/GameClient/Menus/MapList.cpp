/*
 * Turns the map cache into rows of a list box and reads those rows back later. populateMapListBox
 * empties the box and hands over to fillMapList, which buckets the cache by player count, lets
 * orderGroup merge and sort a bucket, and then appends the names that pass its filters. The facts
 * about a row live in the box as row data, so mapListRowKey and mapListTooltip work without the
 * map cache. Both the fill and the tooltip ask the box for its column count to tell whether medal
 * levels are stored, so that count must stay the same between them.
 */
#include "GameEngine/GameClient/Menus/MapList.h"

#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/Settings/Accessors/SkirmishStats.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr Color NameColour = 0xFFFFFFFF;
// Used when the gold star image is not found; the width of column 0 still caps it.
constexpr int32_t DefaultStarSize = 10;

// The maps the expansion build leaves out of its lists (exact keys).
constexpr const char* ExpansionSkippedKeys[] = {"maps\\armored fury\\armored fury.map",
                                                "maps\\scorched earth\\scorched earth.map"};

// The index in Medals is the medal level, so the order of the entries is part of the meaning of
// the stored row data. Level 0 has a tooltip but no image.
struct Medal {
    const char* image;
    const char* tooltip;
};
// Levels 0..4.
constexpr Medal Medals[] = {{nullptr, "TOOLTIP:MapNoSuccess"},
                            {"Star-Bronze", "TOOLTIP:MapEasySuccess"},
                            {"Star-Silver", "TOOLTIP:MapMediumSuccess"},
                            {"Star-Gold", "TOOLTIP:MapHardSuccess"},
                            {"RedYell_Star", "TOOLTIP:MapMaxBrutalSuccess"}};

// The row keys handed out as list data. A key text once stored stays for the run, so a row's data
// never dangles when the map cache replaces or drops its entry; the set only grows by the number of
// distinct maps ever listed.
const char* ownKeyText(const std::string& key)
{
    // A std::set does not move its elements when it grows, so the pointers handed out earlier stay
    // good. Inserting a key a second time gives back the element already there, hence the same
    // pointer.
    static std::set<std::string> keys;
    return keys.insert(key).first->c_str();
}

const Image* listImage(const char* name)
{
    return TheMappedImageCollection != nullptr && name != nullptr
               ? TheMappedImageCollection->findImageByName(AsciiString(name))
               : nullptr;
}

// Wide comparison ignoring case, as the list sorts names.
int compareNamesNoCase(const UnicodeString& a, const UnicodeString& b)
{
    // Ends at the zero character that closes a text. A name that is the start of another sorts
    // before it: "Dune" against "Dune 2" compares 0 with a space and gives -1. The order is that
    // of the lower-cased character codes, not of a language's alphabet.
    for (int i = 0;; ++i) {
        const auto ca = static_cast<wint_t>(std::towlower(static_cast<wint_t>(a.getCharAt(i))));
        const auto cb = static_cast<wint_t>(std::towlower(static_cast<wint_t>(b.getCharAt(i))));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    // std::tolower is undefined for negative values, which a plain char above 127 can be, hence
    // the casts to unsigned char.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Asks for the best result first and stops at the first one won, so a map won at hard shows no
// trace of its easier wins.
int32_t medalLevel(const SkirmishStats& stats, const MapCacheEntry& entry, const std::string& key)
{
    const int hard = stats.getMapResult(key, 4);
    // On a 4-player map a hard result of 3 gives level 4 and a result of 2 gives level 3. The test
    // for 0 matters for a 1-player entry, where numPlayers - 1 is 0 and a map without a win would
    // match. Without the level 4 image the map falls back to level 3.
    if (hard != 0 && hard == entry.numPlayers - 1 && listImage(Medals[4].image) != nullptr)
        return 4;
    if (hard != 0)
        return 3;
    if (stats.getMapResult(key, 3) != 0)
        return 2;
    if (stats.getMapResult(key, 2) != 0)
        return 1;
    return MAP_MEDAL_NONE;
}

// One listed name of a group and the entry it stands for.
struct ListedMap {
    // The pointers lead into the map cache's own entries, so a ListedMap is good only while the
    // cache stays unchanged; fillMapList drops them before it returns.
    UnicodeString name;
    const std::string* key;
    const MapCacheEntry* entry;
};

// The entries of one player count in display-name order; names equal without regard to case appear
// once, spelled as the first of them in key order, standing for the last entry in key order with
// exactly that spelling.
std::vector<ListedMap> orderGroup(const std::vector<const std::pair<const std::string, MapCacheEntry>*>& members)
{
    std::vector<ListedMap> listed;
    for (const auto* member : members) {
        auto same = std::find_if(listed.begin(), listed.end(), [&](const ListedMap& known) {
            return compareNamesNoCase(known.name, member->second.displayName) == 0;
        });
        // Example in key order: "Dune", "DUNE", "Dune" leave one row spelled "Dune". The second is
        // dropped because its spelling differs, and the third replaces the key and entry of the
        // first.
        if (same == listed.end())
            listed.push_back(ListedMap{member->second.displayName, &member->first, &member->second});
        else if (same->name == member->second.displayName)
            *same = ListedMap{same->name, &member->first, &member->second};
    }
    // No two names compare equal after the merge, so the unstable std::sort still gives one fixed
    // order.
    std::sort(listed.begin(), listed.end(),
              [](const ListedMap& a, const ListedMap& b) { return compareNamesNoCase(a.name, b.name) < 0; });
    return listed;
}

} // namespace

int32_t populateMapListBox(GameWindow* listBox, bool useSystemMaps, bool isMultiplayer, const AsciiString& selectedMap)
{
    // Tested before the clear, so a box keeps its old rows when there is no map cache.
    if (TheMapCache == nullptr || listBox == nullptr)
        return -1;
    listBoxClear(listBox);
    return fillMapList(listBox, useSystemMaps, isMultiplayer, selectedMap);
}

int32_t fillMapList(GameWindow* listBox, bool useSystemMaps, bool isMultiplayer, const AsciiString& selectedMap)
{
    if (TheMapCache == nullptr || listBox == nullptr)
        return -1;
    const int32_t columns = listBoxColumnCount(listBox);
    const bool medals = columns >= 2;
    // Index 0 stays null: a map with nothing won gets a medal cell without an image.
    const Image* medalImages[5] = {};
    int32_t starSize = DefaultStarSize;
    if (medals) {
        for (int level = 1; level <= 4; ++level)
            medalImages[level] = listImage(Medals[level].image);
        // The gold star's width sets the size for all medal images, as both width and height.
        if (medalImages[3] != nullptr)
            starSize = medalImages[3]->getImageSize().x;
        starSize = std::min(starSize, listBoxColumnWidth(listBox, 0));
    }
    std::string folder = useSystemMaps ? getMapDir().str() : getUserMapDir().str();
    std::transform(folder.begin(), folder.end(), folder.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });

    // Read only with a medal column; closed at the end of this call.
    std::optional<SkirmishStats> stats;
    // medalLevel dereferences this under the same `medals` condition, so the optional is filled
    // whenever it is read.
    if (medals)
        stats.emplace();

    // The std::map yields the ascending player counts. Members keep the order of the cache, on
    // which orderGroup's choice between equal names depends. Both folders and both kinds are still
    // mixed here; the filters below test the entry orderGroup chose for a name.
    std::map<int32_t, std::vector<const std::pair<const std::string, MapCacheEntry>*>> groups;
    for (const auto& pair : TheMapCache->entries())
        groups[pair.second.numPlayers].push_back(&pair);

    int32_t selectedRow = -1;
    for (const auto& [players, members] : groups) {
        for (const ListedMap& map : orderGroup(members)) {
            const std::string& key = *map.key;
            if (isExpansionBuild() && std::any_of(std::begin(ExpansionSkippedKeys), std::end(ExpansionSkippedKeys),
                                                  [&](const char* skipped) { return key == skipped; }))
                continue;
            if (!startsWithNoCase(key, folder) || map.entry->isMultiplayer != isMultiplayer || map.name.isEmpty())
                continue;
            // Still -1 at the name step when no medal cell was added, and the name then opens the
            // row itself. After a medal cell it is that cell's row, and the name goes into the
            // same row.
            int32_t row = -1;
            int32_t level = MAP_MEDAL_SINGLE_PLAYER;
            if (medals && map.entry->isMultiplayer) {
                level = medalLevel(*stats, *map.entry, key);
                row = listBoxAddEntry(listBox, medalImages[level], -1, 0, starSize, starSize, true, NameColour);
                if (row < 0)
                    continue;
            }
            row = listBoxAddText(listBox, map.name, NameColour, row, columns - 1, row >= 0);
            if (row < 0)
                continue;
            if (key == selectedMap.str())
                selectedRow = row;
            // The const_cast only fits the untyped data pointer. The text is an element of a
            // std::set and must not be written through it.
            listBoxSetDataAt(listBox, const_cast<char*>(ownKeyText(key)), row, 0);
            // The level is stored as a number in the pointer's place, not as an address; the
            // tooltip casts it back.
            if (medals)
                listBoxSetDataAt(listBox, reinterpret_cast<void*>(static_cast<intptr_t>(level)), row, 1);
        }
    }
    stats.reset();

    listBoxSelect(listBox, selectedRow);
    if (selectedRow >= 0) {
        const int32_t top = listBoxTopVisibleRow(listBox);
        const int32_t bottom = listBoxBottomVisibleRow(listBox);
        // With rows 0 to 10 visible and row 25 selected, back is 5 and row 20 becomes the top.
        // When top and bottom are both 0, back is raised to 1 and the outer max keeps the new top
        // at 0 instead of -1.
        if (selectedRow >= bottom) {
            const int32_t back = std::max(1, (bottom - top) / 2);
            listBoxSetTopVisibleRow(listBox, std::max(0, selectedRow - back));
        }
    }
    return selectedRow;
}

AsciiString mapListRowKey(GameWindow* listBox, int32_t row)
{
    const auto* key = static_cast<const char*>(listBoxDataAt(listBox, row, 0));
    return key != nullptr ? AsciiString(key) : AsciiString();
}

void mapListTooltip(GameWindow* listBox, WinInstanceData* /*instance*/, uint32_t mousePosition)
{
    if (TheMouse == nullptr || listBox == nullptr)
        return;
    int32_t row = -1;
    int32_t column = -1;
    // The column serves only to tell that a cell was hit; the text is the same across the whole
    // row.
    listBoxRowColumnAt(listBox, unpackX(mousePosition), unpackY(mousePosition), &row, &column);
    if (row < 0 || column < 0) {
        TheMouse->showCursorText(UnicodeString(), -1, nullptr, 1.0f);
        return;
    }
    // A list without a medal column has no level to name.
    const auto level = listBoxColumnCount(listBox) >= 2
                           ? static_cast<int32_t>(reinterpret_cast<intptr_t>(listBoxDataAt(listBox, row, 1)))
                           : MAP_MEDAL_SINGLE_PLAYER;
    // The range test keeps the index inside Medals and turns 255, a single-player map, into an
    // empty text.
    const UnicodeString text = level >= 0 && level <= 4 ? menuText(Medals[level].tooltip) : UnicodeString();
    TheMouse->showCursorText(text, -1, nullptr, 1.0f);
}
