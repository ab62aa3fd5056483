/*
 * Shows a map in a preview window: its picture, the places of its supply and tech icons, and its
 * start position buttons. updateMapPreviewForGame picks the path from a game setup and
 * showMapPreview does the work: it copies the cache entry, gets the picture through
 * loadMapPreview, and projects map positions into the window with fitRegionInRect and mapToWindow.
 * One program-wide PreviewState holds the results. Its icon lists are shared by all map windows
 * and describe the latest preview built, which is what the tooltip and the icon getters report,
 * while the entries are kept per window.
 */
#include "GameEngine/GameClient/Menus/MapPreview.h"

#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/Settings/MapPaths.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

// Given as both texture size and image size of a preview; the dimensions in the picture file are
// not read.
constexpr int32_t PreviewTextureSize = 128;
// The largest bytes a preview copy takes; a bigger "preview" is not a map picture.
constexpr int PreviewMaxBytes = 64 * 1024 * 1024;

// Icon positions are the top-left corners relative to the map window, so they survive a move of
// the window but not a change of its size.
struct PreviewState {
    std::vector<ICoord2D> supplyIcons;
    std::vector<ICoord2D> techIcons;
    // The entry each map window shows, by the window's serial number.
    std::map<uint32_t, std::unique_ptr<MapCacheEntry>> shown;
    const ImageCollection* unknownFrom = nullptr;
    const Image* unknownMap = nullptr;
    // Lets a failed lookup count as done: a null unknownMap is not searched for again until the
    // collection pointer changes.
    bool unknownLooked = false;
};

PreviewState& previewState()
{
    static PreviewState s;
    return s;
}

const Image* previewImage(const char* name)
{
    return TheMappedImageCollection != nullptr ? TheMappedImageCollection->findImageByName(AsciiString(name)) : nullptr;
}

// "UnknownMap", looked up once per image collection and kept.
const Image* unknownMapImage()
{
    PreviewState& s = previewState();
    if (!s.unknownLooked || s.unknownFrom != TheMappedImageCollection) {
        s.unknownFrom = TheMappedImageCollection;
        s.unknownMap = previewImage("UnknownMap");
        s.unknownLooked = true;
    }
    return s.unknownMap;
}

// A float pixel value truncated to an integer; none for a value no window coordinate can take.
std::optional<int32_t> toPixel(float value)
{
    // Converting a float outside the integer range is undefined, and a NaN or infinity can come
    // out of a degenerate extent. The limit of 1e9 lies below the int32_t maximum of about 2.1e9
    // and leaves room for the offsets added later.
    if (!std::isfinite(value) || value <= -1.0e9f || value >= 1.0e9f)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// The window point of a map position: (x, y) scaled into the fitted rectangle, y flipped, less the
// half size.
std::optional<ICoord2D> mapToWindow(const Coord3D& position, const Region3D& extent, const ICoord2D& ul,
                                    const ICoord2D& lr, int32_t halfWidth, int32_t halfHeight)
{
    // Callers fit the extent first, which rules out a zero dx or dy. Example: extent 0 to 1000 on
    // both axes, rectangle (0, 0) to (200, 200), half size 8. Position (250, 250) gives x = 0.25 *
    // 200 - 8 = 42 and y = 0.75 * 200 - 8 = 142.
    const float dx = extent.hi.x - extent.lo.x;
    const float dy = extent.hi.y - extent.lo.y;
    const auto x = toPixel((position.x - extent.lo.x) / dx * static_cast<float>(lr.x - ul.x) -
                           static_cast<float>(halfWidth) + static_cast<float>(ul.x));
    const auto y = toPixel((1.0f - (position.y - extent.lo.y) / dy) * static_cast<float>(lr.y - ul.y) -
                           static_cast<float>(halfHeight) + static_cast<float>(ul.y));
    if (!x || !y)
        return std::nullopt;
    return ICoord2D{*x, *y};
}

bool fitWindow(const GameWindow* mapWindow, const Region3D& extent, ICoord2D& ul, ICoord2D& lr)
{
    // Left and top are 0, so the rectangle is relative to the map window and not to the screen.
    return fitRegionInRect(0, 0, mapWindow->getWidth(), mapWindow->getHeight(), extent, ul, lr);
}

void hideButtons(GameWindow* const* buttons, int from)
{
    // Screens without start position buttons pass null. An array, when given, must have MAX_SLOTS
    // elements, of which some may be null.
    if (buttons == nullptr)
        return;
    for (int i = from; i < MAX_SLOTS; ++i)
        if (buttons[i] != nullptr)
            buttons[i]->hide(true);
}

// Whether the mouse lies strictly inside one of the icons drawn at the window's screen position.
bool overIcon(const std::vector<ICoord2D>& icons, int32_t originX, int32_t originY, int32_t mouseX, int32_t mouseY)
{
    for (const ICoord2D& icon : icons) {
        const int32_t x = originX + icon.x;
        const int32_t y = originY + icon.y;
        // The edges do not count: an icon at x = 100 is hit from 101 up to 100 + MAP_ICON_SIZE -
        // 1.
        if (x < mouseX && mouseX < x + MAP_ICON_SIZE && y < mouseY && mouseY < y + MAP_ICON_SIZE)
            return true;
    }
    return false;
}

} // namespace

// Makes one flat name out of a map path. It serves as the image's name in the collection and as
// the file name in "MapPreviews", so a change here affects both the lookup and the copy.
AsciiString mapPreviewName(const AsciiString& mapPath)
{
    std::string base = mapPath.str();
    // Drops the four characters of the extension; a shorter path becomes empty instead of wrapping
    // the unsigned size.
    base.resize(base.size() >= 4 ? base.size() - 4 : 0);
    const std::string userData = TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder() : "";
    std::string name = portableMapPath(AsciiString(base.c_str()), AsciiString(userData.c_str())).str();
    // With the separators replaced, "maps\dune\dune" becomes "maps_dune_dune". The folder stays
    // part of the name, so maps with the same file name in different folders remain distinct.
    for (char& c : name)
        if (c == '\\' || c == '/' || c == ':')
            c = '_';
    return AsciiString(name.c_str());
}

// The caller keeps the source file and closes it. False means that no complete copy was written.
bool copyMapPreviewFile(File& source, const AsciiString& previewName)
{
    const std::string userData =
        TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder() : std::string();
    if (userData.empty())
        return false;
    // Read whole, then written in one piece (temporary and rename) inside "MapPreviews/".
    const int size = source.seek(0, File::END);
    // The size comes from seeking to the end, so the position must go back to the start before the
    // read.
    if (size < 0 || size > PreviewMaxBytes || source.seek(0, File::START) != 0)
        return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0 && source.read(bytes.data(), size) != size)
        return false;
    const std::string folder = Os::joinPath(userData, "MapPreviews");
    // The folder has to exist before the write; the && skips the write when it cannot be created.
    return Os::createFolders(folder) &&
           Os::writeFileAtomically(Os::joinPath(folder, std::string(previewName.str()) + ".tga"), bytes);
}

const Image* loadMapPreview(const AsciiString& mapPath)
{
    if (TheWritableGlobalData == nullptr || TheMappedImageCollection == nullptr || TheFileSystem == nullptr)
        return nullptr;
    const std::string userData = TheWritableGlobalData->getUserDataFolder();
    // At least four characters are needed for the resize below, which would otherwise wrap around.
    if (userData.empty() || mapPath.getLength() < 4)
        return nullptr;
    std::string source = mapPath.str();
    source.resize(source.size() - 4);
    source += ".tga";
    const AsciiString name = mapPreviewName(mapPath);
    // Comes before any file access, so a map shown again costs one lookup. As long as the
    // collection has the image, the picture file is not read again.
    if (const Image* known = TheMappedImageCollection->findImageByName(name))
        return known;
    if (!TheFileSystem->doesFileExist(source))
        return nullptr;

    File* file = TheFileSystem->openFile(source, File::READ | File::BINARY);
    if (file == nullptr)
        return nullptr;
    const bool copied = copyMapPreviewFile(*file, name);
    // Closed before the result is tested, so the file is released on failure too.
    file->close();
    if (!copied)
        return nullptr;

    // Filled in completely before it goes to the collection. Callers get the pointer addImage
    // returns, not this one.
    auto* image = new Image;
    image->setName(name);
    ImageDefinition& definition = image->definition();
    // Must match the name copyMapPreviewFile gave the copy: the preview name plus ".tga", without
    // the folder.
    definition.filename.format("%s.tga", name.str());
    definition.textureSize = ICoord2D{PreviewTextureSize, PreviewTextureSize};
    definition.uv = Region2D{{0.0f, 0.0f}, {1.0f, 1.0f}};
    definition.imageSize = ICoord2D{PreviewTextureSize, PreviewTextureSize};
    return TheMappedImageCollection->addImage(image);
}

// Fits the extent into the rectangle with its proportions kept and centres it along the axis with
// room to spare. On false the two output points are left untouched.
bool fitRegionInRect(int32_t left, int32_t top, int32_t width, int32_t height, const Region3D& extent,
                     ICoord2D& topLeft, ICoord2D& bottomRight)
{
    const float dx = extent.hi.x - extent.lo.x;
    const float dy = extent.hi.y - extent.lo.y;
    // Written as !(dx > 0) so that a NaN fails as well as zero and negative sizes.
    if (!(dx > 0.0f) || !(dy > 0.0f) || width <= 0 || height <= 0 || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    const float sx = dx / static_cast<float>(width);
    const float sy = dy / static_cast<float>(height);
    ICoord2D ul;
    ICoord2D lr;
    // The axis with more map units per pixel sets the scale. Example: 2000 x 1000 units in 200 x
    // 200 pixels give sx = 10 and sy = 5, so the height is 100 pixels and the result runs from (0,
    // 50) to (200, 150).
    if (sx >= sy) {
        ul.x = 0;
        ul.y = static_cast<int32_t>((static_cast<float>(height) - dy / sx) * 0.5f);
        lr.x = static_cast<int32_t>(dx / sx);
        // Taken from the other edge so both margins are equal even when the half was truncated:
        // height 101 with a picture 50 high gives a margin of 25 and lr.y = 76.
        lr.y = height - ul.y;
    } else {
        ul.x = static_cast<int32_t>((static_cast<float>(width) - dx / sy) * 0.5f);
        ul.y = 0;
        lr.x = width - ul.x;
        lr.y = static_cast<int32_t>(dy / sy);
    }
    topLeft = ICoord2D{ul.x + left, ul.y + top};
    bottomRight = ICoord2D{lr.x + left, lr.y + top};
    return true;
}

void buildMapIconPositions(const MapCacheEntry* entry, GameWindow* mapWindow)
{
    PreviewState& s = previewState();
    // Cleared before the tests, so a null entry, a hidden window or an extent that cannot be
    // fitted leaves no icons of the previous map behind.
    s.supplyIcons.clear();
    s.techIcons.clear();
    if (entry == nullptr || mapWindow == nullptr || mapWindow->isHidden())
        return;
    ICoord2D ul;
    ICoord2D lr;
    if (!fitWindow(mapWindow, entry->extent, ul, lr))
        return;
    const int32_t half = MAP_ICON_SIZE / 2;
    for (const Coord3D& position : entry->supplyPositions)
        if (const auto at = mapToWindow(position, entry->extent, ul, lr, half, half))
            s.supplyIcons.push_back(*at);
    for (const Coord3D& position : entry->techPositions)
        if (const auto at = mapToWindow(position, entry->extent, ul, lr, half, half))
            s.techIcons.push_back(*at);
}

// Centres the button on its map position, then moves it off buttons that come earlier in the
// array. Buttons must therefore be placed in ascending order, as showMapPreview does. False means
// it was not placed; an existing button is then hidden if a map window was given.
bool placeStartPositionButton(GameWindow* button, GameWindow* mapWindow, const Coord3D& position,
                              const MapCacheEntry& entry, GameWindow* const* startPositionButtons)
{
    if (button == nullptr || mapWindow == nullptr)
        return false;
    ICoord2D ul;
    ICoord2D lr;
    const int32_t w = button->getWidth();
    const int32_t h = button->getHeight();
    const auto at = fitWindow(mapWindow, entry.extent, ul, lr)
                        ? mapToWindow(position, entry.extent, ul, lr, w / 2, h / 2)
                        : std::nullopt;
    if (!at) {
        button->hide(true);
        return false;
    }
    int32_t left = at->x;
    int32_t top = at->y;
    // Stops at the button itself, so later buttons have no influence. A null array skips the
    // adjustment.
    for (int i = 0; startPositionButtons != nullptr && i < MAX_SLOTS && startPositionButtons[i] != button; ++i) {
        const GameWindow* earlier = startPositionButtons[i];
        if (earlier == nullptr)
            continue;
        int32_t ox = 0;
        int32_t oy = 0;
        earlier->getPosition(&ox, &oy);
        // Looks at whether this button's top-left corner lies strictly inside the earlier one,
        // taking this button's width and height for both.
        if (!(ox < left && left < ox + w && oy < top && top < oy + h))
            continue;
        const int32_t dx = ox + w - left;
        const int32_t dy = oy + h - top;
        // The shorter way out wins, and a tie moves it both ways. Example: earlier button at (100,
        // 100), size 20 x 20, this one at (105, 112): dx = 15, dy = 8, so it moves down to (105,
        // 121).
        if (dx >= dy)
            top = oy + h + 1;
        if (dx <= dy)
            left = ox + w + 1;
    }
    button->setPosition(left, top);
    return true;
}

void showMapPreview(const AsciiString& mapPath, GameWindow* const* startPositionButtons, GameWindow* mapWindow)
{
    PreviewState& s = previewState();
    AsciiString key = mapPath;
    // The cache is asked with the lower-cased path; the picture is loaded later with the path as
    // given.
    key.toLower();
    const MapCacheEntry* cached = TheMapCache != nullptr ? TheMapCache->entryForPath(key.str()) : nullptr;
    if (cached == nullptr) {
        if (mapWindow != nullptr) {
            // This frees the copy the window's user data points to, so the user data has to be
            // cleared along with it.
            s.shown.erase(mapWindow->getSerial());
            mapWindow->setUserData(nullptr);
            const Image* unknown = unknownMapImage();
            if (unknown != nullptr)
                mapWindow->setStatus(WIN_STATUS_IMAGE);
            else
                mapWindow->clearStatus(WIN_STATUS_IMAGE);
            mapWindow->setEnabledImage(0, unknown);
        }
        s.supplyIcons.clear();
        s.techIcons.clear();
        hideButtons(startPositionButtons, 0);
        return;
    }
    // A copy: the cache may replace or drop its entry while the preview is shown.
    auto copy = std::make_unique<MapCacheEntry>(*cached);
    // The reference outlives the std::move below, since moving a unique_ptr hands over the object
    // without relocating it. Without a map window the local copy owns it to the end of the call.
    const MapCacheEntry& entry = *copy;
    const Image* preview = loadMapPreview(mapPath);
    if (mapWindow != nullptr) {
        auto& slot = s.shown[mapWindow->getSerial()];
        // Frees the entry this window showed before, so the user data must be pointed at the new
        // one right away.
        slot = std::move(copy);
        mapWindow->setUserData(slot.get());
        const Image* shown = preview != nullptr ? preview : unknownMapImage();
        if (shown != nullptr)
            mapWindow->setStatus(WIN_STATUS_IMAGE);
        else
            mapWindow->clearStatus(WIN_STATUS_IMAGE);
        mapWindow->setEnabledImage(0, shown);
    }
    // Called even without a map window, because it then empties the icon lists.
    buildMapIconPositions(&entry, mapWindow);
    int firstHidden = 0;
    if (entry.isMultiplayer && startPositionButtons != nullptr) {
        // The count comes from map data and indexes the button array, so it is held within 0 to
        // MAX_SLOTS.
        const int players = std::clamp(entry.numPlayers, 0, MAX_SLOTS);
        for (int i = 0; i < players; ++i) {
            AsciiString waypoint;
            // Waypoint names count from 1: button 0 belongs to "Player_1_Start".
            waypoint.format("Player_%d_Start", i + 1);
            const auto found = entry.waypoints.find(waypoint.str());
            if (found == entry.waypoints.end() || startPositionButtons[i] == nullptr)
                continue;
            if (placeStartPositionButton(startPositionButtons[i], mapWindow, found->second, entry,
                                         startPositionButtons))
                startPositionButtons[i]->hide(false);
        }
        firstHidden = players;
    }
    // A single-player map leaves firstHidden at 0 and all buttons go; a multiplayer map for 4
    // players hides those from index 4 on.
    hideButtons(startPositionButtons, firstHidden);
}

void updateMapPreviewForGame(const GameInfo* setup, GameWindow* const* startPositionButtons, GameWindow* mapWindow)
{
    if (setup == nullptr)
        return;
    const GameSlot* local = setup->slotAt(setup->getLocalSlot());
    // Before the game starts, a local player without the map, or no local slot at all, gets an
    // empty path instead of the map's. Once the game is in progress the slot is no longer asked.
    const bool withoutMap = !setup->isInProgress() && (local == nullptr || !local->hasMap());
    showMapPreview(withoutMap ? AsciiString() : setup->getMap(), startPositionButtons, mapWindow);
}

void mapPreviewTooltip(GameWindow* window, WinInstanceData* /*instance*/, uint32_t mousePosition)
{
    if (window == nullptr || TheMouse == nullptr)
        return;
    int32_t originX = 0;
    int32_t originY = 0;
    window->getScreenPosition(&originX, &originY);
    const int32_t mouseX = unpackX(mousePosition);
    const int32_t mouseY = unpackY(mousePosition);
    const PreviewState& s = previewState();
    const char* label = nullptr;
    // An icon has a tooltip only if its image exists. Tech buildings are tested first and win
    // where the two kinds of icon overlap.
    if (previewImage("TecBuilding") != nullptr && overIcon(s.techIcons, originX, originY, mouseX, mouseY))
        label = "TOOLTIP:TechBuilding";
    else if (previewImage("Cash") != nullptr && overIcon(s.supplyIcons, originX, originY, mouseX, mouseY))
        label = "TOOLTIP:SupplyDock";
    // Away from the icons the cursor text is left as it is, not emptied.
    if (label != nullptr)
        TheMouse->showCursorText(menuText(label), -1, nullptr, 1.0f);
}

const std::vector<ICoord2D>& mapPreviewSupplyIcons()
{
    // The reference stays valid for the program run, but the contents change with the next preview
    // built.
    return previewState().supplyIcons;
}

const std::vector<ICoord2D>& mapPreviewTechIcons()
{
    return previewState().techIcons;
}

const MapCacheEntry* mapPreviewEntry(const GameWindow* mapWindow)
{
    if (mapWindow == nullptr)
        return nullptr;
    const auto found = previewState().shown.find(mapWindow->getSerial());
    // The user data must still point at the stored copy. A window whose user data was since set to
    // something else gets null, not an entry it no longer shows.
    return found != previewState().shown.end() && found->second.get() == mapWindow->getUserData() ? found->second.get()
                                                                                                  : nullptr;
}

// Frees the stored entries without touching the windows' user data, so no map window may still be
// reading its entry through that pointer.
void resetMapPreviewState()
{
    PreviewState& s = previewState();
    s.supplyIcons.clear();
    s.techIcons.clear();
    s.shown.clear();
    s.unknownFrom = nullptr;
    s.unknownMap = nullptr;
    s.unknownLooked = false;
}
