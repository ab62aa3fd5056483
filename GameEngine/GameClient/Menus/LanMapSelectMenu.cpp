/*
 * Lets the host pick a map in an overlay laid over the LAN game setup. Opening it hides the
 * setup's own controls, finds the overlay's windows and fills the list; a button press then
 * refills the list from the other folder, cancels, or hands the selected map to the lobby's game.
 * Both ways out go through closeLanOverlay, which restores the setup and reports the result. The
 * window pointers live in one static object shared by the callbacks, so they must be resolved on
 * opening and forgotten on closing.
 */
#include "GameEngine/GameClient/Menus/LanMapSelectMenu.h"

#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/GameSetupControls.h"
#include "GameEngine/GameClient/Menus/LanGameOptionsMenu.h"
#include "GameEngine/GameClient/Menus/MapList.h"
#include "GameEngine/GameClient/Menus/MapSelectOverlay.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/SettingsStore.h"

namespace {

constexpr const char* LanOverlayFile = "LanMapSelectMenu.wnd";
constexpr const char* LanHostFile = "LanGameOptionsMenu.wnd";
constexpr const char* LanHostParent = "LanGameOptionsMenuParent";

MapSelectOverlay& lanOverlay()
{
    static MapSelectOverlay windows;
    return windows;
}

LANGameInfo* lanSetup()
{
    return TheGameLobby != nullptr ? TheGameLobby->currentGame() : nullptr;
}

// Gives an empty key when there is no lobby or no game, which cachedLanMap turns into null without
// asking the cache.
AsciiString currentLanMap()
{
    const LANGameInfo* game = lanSetup();
    AsciiString map = game != nullptr ? game->getMap() : AsciiString();
    map.toLower();
    return map;
}

const MapCacheEntry* cachedLanMap(const AsciiString& key)
{
    return TheMapCache != nullptr && !key.isEmpty() ? TheMapCache->entryForPath(key.str()) : nullptr;
}

// The setup windows the overlay covers, hidden while it is open; the setup's Back disabled with them.
void showLanHostWindows(bool show)
{
    showNamedWindows(show, LanHostFile, LanHostParent,
                     {"MapWindow", "StaticTextTeam", "StaticTextFaction", "StaticTextColor", "TextEntryMapDisplay",
                      "ButtonSelectMap", "ButtonStart", "StaticTextMapPreview"},
                     {"ComboBoxTeam", "ComboBoxColor", "ComboBoxPlayerTemplate"});
    GameWindow* hostParent = findMenuWindow(nullptr, mapSelectWindowName(LanHostFile, LanHostParent).c_str());
    if (GameWindow* back = findMenuWindow(hostParent, mapSelectWindowName(LanHostFile, "ButtonBack").c_str()))
        back->enable(show);
    // Focus goes back to the setup only when its windows are shown; on hiding,
    // LanMapSelectMenuInit gives the focus to the overlay instead.
    if (show && hostParent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(hostParent);
}

void fillLanMapList(bool systemFolder)
{
    GameWindow* list = lanOverlay().list;
    if (list == nullptr)
        return;
    refreshMapSelectCache();
    populateMapListBox(list, systemFolder, true, currentLanMap());
}

// 1: closed without a choice; 0: a map was chosen.
void closeLanOverlay(int32_t how)
{
    // The overlay's pointers are dropped as soon as it is closed, so later code finds null instead
    // of windows that are gone. The setup is told last, when its controls are shown and enabled
    // again.
    closeLanMapSelection();
    lanOverlay().forget();
    showLanHostWindows(true);
    onLanMapChanged(how);
}

void chooseLanMap()
{
    MapSelectOverlay& windows = lanOverlay();
    const int32_t row = listBoxSelection(windows.list);
    LANGameInfo* game = lanSetup();
    // OK with no row selected, or without a game, does nothing and leaves the overlay open.
    if (row < 0 || game == nullptr)
        return;
    // The row's key has to be read before closeLanOverlay, which forgets the list.
    const AsciiString map = rowMap(windows.list, row);
    game->setMap(map);
    if (const MapCacheEntry* entry = cachedLanMap(map)) {
        if (GameSlot* host = game->slotAt(0); host != nullptr && host->isHumanPlayer())
            host->setHasMap(true);
        game->setMapChecksum(entry->fileCRC);
        game->setMapFileSize(entry->fileSize);
        // Old start positions belong to the previous map, so they are cleared before the slots are
        // fitted to the new one.
        for (int i = 0; i < MAX_SLOTS; ++i)
            if (GameSlot* slot = game->slotAt(i))
                slot->setStartPosition(-1);
        game->adjustSlotsForMap();
    }
    closeLanOverlay(0);
}

} // namespace

void LanMapSelectMenuInit(WindowLayout* /*layout*/, void* /*userData*/)
{
    showLanHostWindows(false);
    MapSelectOverlay& windows = lanOverlay();
    windows.resolve(LanOverlayFile, "LanMapSelectMenuParent");
    if (windows.parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(windows.parent);
    // The stored folder is only the default: if the game's current map is in the cache, its own
    // folder wins. With "user" stored and an official map set, the system folder opens. This
    // override isn't saved; only a click on a folder button is.
    bool systemFolder = getUseSystemMapDir(false);
    if (const MapCacheEntry* entry = cachedLanMap(currentLanMap()))
        systemFolder = entry->isOfficial;
    showMapSelectFolder(windows, systemFolder, fillLanMapList);
}

void LanMapSelectMenuUpdate(WindowLayout* /*layout*/, void* /*userData*/) {}

void LanMapSelectMenuShutdown(WindowLayout* layout, void* /*userData*/)
{
    shutdownMapSelectOverlay(lanOverlay(), layout);
}

WindowMsgHandledType LanMapSelectMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
{
    MapSelectButton pressed = MapSelectButton::None;
    const WindowMsgHandledType handled = mapSelectOverlaySystem(lanOverlay(), message, data1, data2, pressed);
    switch (pressed) {
    case MapSelectButton::SystemMaps:
    case MapSelectButton::UserMaps:
        fillLanMapList(pressed == MapSelectButton::SystemMaps);
        setUseSystemMapDir(false, pressed == MapSelectButton::SystemMaps);
        SettingsStore::save();
        break;
    case MapSelectButton::Back: closeLanOverlay(1); break;
    case MapSelectButton::Ok: chooseLanMap(); break;
    case MapSelectButton::None: break;
    }
    return handled;
}

WindowMsgHandledType LanMapSelectMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2)
{
    // Esc becomes a press of the overlay's Back button, so it ends in the same closeLanOverlay(1)
    // as a click.
    return escapeAsBackButton(window, mapSelectWindowName(LanOverlayFile, "ButtonBack").c_str(), message, data1, data2);
}
