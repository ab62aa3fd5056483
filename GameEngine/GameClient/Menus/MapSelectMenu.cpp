/*
 * Runs the two map choosers: a full solo screen that starts a game on the picked map, and an
 * overlay on the skirmish setup screen that writes the pick into the setup record. The overlay
 * helpers resolve the windows by name, mark the folder, show previews and turn window messages
 * into a button value that the owning screen acts on. Each chooser keeps its state in one
 * function-local static shared by its callbacks, so Init must run before the others find any
 * windows. On the solo screen OK only records the choice; Update starts the game once the closing
 * animation is over.
 */
#include "GameEngine/GameClient/Menus/MapSelectMenu.h"

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetRadioButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Menus/GameSetupControls.h"
#include "GameEngine/GameClient/Menus/MapList.h"
#include "GameEngine/GameClient/Menus/MapPreview.h"
#include "GameEngine/GameClient/Menus/MapSelectOverlay.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameClient/Menus/SkirmishGameOptionsMenu.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/SettingsStore.h"

#include <algorithm>
#include <array>
#include <string>

// Window names are the layout file and the control joined by a colon: "MapSelectMenu.wnd" and
// "ButtonOK" give "MapSelectMenu.wnd:ButtonOK".
std::string mapSelectWindowName(const char* file, const char* name)
{
    std::string full(file);
    full += ':';
    full += name;
    return full;
}

// Called before a list is filled, so that map files added or removed since the last look are
// reflected in the rows.
void refreshMapSelectCache()
{
    if (TheMapCache != nullptr)
        TheMapCache->refresh();
}

// The lower-case map of a row: its stored key or, for a row without one, the text of its last
// column. A null list or a row outside 0 to count - 1 gives an empty string, so the -1 of an empty
// selection can be passed straight in.
AsciiString rowMap(GameWindow* list, int32_t row)
{
    if (list == nullptr || row < 0 || row >= listBoxEntryCount(list))
        return AsciiString();
    AsciiString map = mapListRowKey(list, row);
    if (map.isEmpty()) {
        const UnicodeString text = listBoxTextAt(list, row, listBoxColumnCount(list) - 1);
        std::string bytes;
        // Each UTF-16 unit from 0x80 up becomes one "_", because the cast to char would otherwise
        // cut it down to an unrelated byte: "Füße" gives "F__e".
        for (int i = 0; i < text.getLength(); ++i)
            bytes += static_cast<char>(text.getCharAt(i) < 0x80 ? text.getCharAt(i) : u'_');
        map = AsciiString(bytes.c_str());
    }
    map.toLower();
    return map;
}

namespace {

// A double click on a row of `list`: the row is selected and OK pressed.
void doubleClickAsOk(GameWindow* parent, GameWindow* list, GameWindow* ok, int32_t row)
{
    // The row comes from the message data and may lie outside the list, as when the double click
    // hits no entry.
    if (list == nullptr || row < 0 || row >= listBoxEntryCount(list))
        return;
    // Selecting comes first because the OK handlers read the list's selection and not the row of
    // this message.
    listBoxSelect(list, row);
    // Sends the same message a real click on OK produces, so the double click passes through the
    // same checks, including the lock after a button was pressed.
    if (ok != nullptr && parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(ok),
                                            static_cast<WindowMsgData>(ok->getId()));
}

} // namespace

// ---- the overlays ----

void MapSelectOverlay::resolve(const char* layoutFile, const char* parentName)
{
    // The file and the parent are set before the lookups below, since the lambda reads both
    // members.
    file = layoutFile;
    parent = findMenuWindow(nullptr, mapSelectWindowName(file, parentName).c_str());
    const auto find = [&](const char* name) { return findMenuWindow(parent, mapSelectWindowName(file, name).c_str()); };
    list = find("ListboxMap");
    preview = find("WinMapPreview");
    back = find("ButtonBack");
    ok = find("ButtonOK");
    systemMaps = find("RadioButtonSystemMaps");
    userMaps = find("RadioButtonUserMaps");
    // The markers are numbered from 0: "ButtonMapStartPosition0" up to MAX_SLOTS - 1. A name that
    // is not found leaves a null entry, which hideMarkers skips.
    for (int i = 0; i < MAX_SLOTS; ++i)
        markers[static_cast<std::size_t>(i)] = find(("ButtonMapStartPosition" + std::to_string(i)).c_str());
}

// Marking a radio button makes it report itself pressed, so callers set `initialising` around this
// call.
void MapSelectOverlay::markFolder(bool systemFolder) const
{
    radioButtonMark(systemFolder ? systemMaps : userMaps, true);
}

void MapSelectOverlay::hideMarkers() const
{
    for (GameWindow* marker : markers)
        if (marker != nullptr) {
            marker->hide(true);
            marker->enable(false);
        }
}

void MapSelectOverlay::showSelection(int32_t row) const
{
    // With row -1 the map is empty, which the cache does not know, so the preview falls back to
    // the unknown-map image and the markers are hidden.
    showMapPreview(rowMap(list, row), markers.data(), preview);
}

// Loads and shows an overlay unless `current` is already open. Null means either that nothing was
// loaded or that one was open before, so a caller must not overwrite a live pointer with the
// result.
WindowLayout* openMapSelectOverlay(const char* layoutFile, WindowLayout* current)
{
    if (TheWindowManager == nullptr || current != nullptr)
        return nullptr;
    WindowLayout* layout = TheWindowManager->loadLayout(AsciiString(layoutFile));
    if (layout == nullptr) {
        reportMissingLayout(AsciiString(layoutFile));
        return nullptr;
    }
    // The init callback runs while the layout is not yet shown, so the windows are filled in
    // before they appear.
    layout->runInit(nullptr);
    layout->setHidden(false);
    layout->bringForward();
    return layout;
}

// Destroys the overlay's windows and then the layout itself, which the caller owns through
// `layout`. A null layout is accepted, so closing twice does nothing.
void closeMapSelectOverlay(WindowLayout*& layout)
{
    WindowLayout* open = layout;
    // Cleared before the windows go, so that code run by their destruction sees no open overlay
    // and cannot close it a second time.
    layout = nullptr;
    if (open == nullptr)
        return;
    open->destroyWindows();
    delete open;
}

// Opens the overlay on one folder; `fill` is the owning screen's list filler and is not called
// without a list box.
void showMapSelectFolder(MapSelectOverlay& windows, bool systemFolder, void (*fill)(bool systemFolder))
{
    // While this is set, mapSelectOverlaySystem reports no button, so the mark made here is not
    // taken for a player's choice and the list is not filled twice.
    windows.initialising = true;
    windows.markFolder(systemFolder);
    windows.initialising = false;
    // Hidden before the fill: if filling selects a row, the selection message shows the markers of
    // that map, and hiding them afterwards would undo it.
    windows.hideMarkers();
    if (windows.list != nullptr) {
        fill(systemFolder);
        windows.list->setTooltipFunction(mapListTooltip);
    }
}

// The overlay has no closing animation, so the shell is told at once that the shutdown is
// complete. The window pointers are dropped, not destroyed.
void shutdownMapSelectOverlay(MapSelectOverlay& windows, WindowLayout* layout)
{
    if (layout != nullptr)
        layout->setHidden(true);
    windows.forget();
    if (TheShell != nullptr)
        TheShell->shutdownComplete(layout);
}

// The message handling the overlays share. It deals with focus, selection and double clicks
// itself, but only names the pressed button in `pressed`; the caller carries out the action after
// this returns. `pressed` is reset on each call, so an old press is never repeated.
WindowMsgHandledType mapSelectOverlaySystem(MapSelectOverlay& windows, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2, MapSelectButton& pressed)
{
    pressed = MapSelectButton::None;
    switch (message) {
    case WMSG_CREATE:
    case WMSG_INPUT_FOCUS: claimScreenMessage(message, data1, data2); return MSG_HANDLED;
    // The windows are going away, so the stored pointers are dropped before a later message could
    // use them.
    case WMSG_DESTROY: windows.forget(); return MSG_HANDLED;
    case WMSG_LISTBOX_SELECTED:
        if (windows.list != nullptr && isControlWindow(data1, windows.list))
            windows.showSelection(listBoxSelection(windows.list));
        return MSG_HANDLED;
    case WMSG_LISTBOX_DOUBLE_CLICKED:
        if (windows.list != nullptr && isControlWindow(data1, windows.list))
            doubleClickAsOk(windows.parent, windows.list, windows.ok, static_cast<int32_t>(data2));
        return MSG_HANDLED;
    case WMSG_SELECTED: {
        const int32_t id = controlWindowId(data1);
        const auto is = [&](const GameWindow* control) {
            // An id of 0 matches nothing; otherwise a message without a control would match a
            // control that has no id.
            return control != nullptr && id != 0 && id == control->getId();
        };
        if (windows.initialising)
            pressed = MapSelectButton::None;
        else if (is(windows.systemMaps))
            pressed = MapSelectButton::SystemMaps;
        else if (is(windows.userMaps))
            pressed = MapSelectButton::UserMaps;
        else if (is(windows.back))
            pressed = MapSelectButton::Back;
        else if (is(windows.ok))
            pressed = MapSelectButton::Ok;
        return MSG_HANDLED;
    }
    default: return MSG_IGNORED;
    }
}

namespace {

// ---- skirmish overlay ----

constexpr const char* SkirmishOverlayFile = "SkirmishMapSelectMenu.wnd";
constexpr const char* SkirmishHostFile = "SkirmishGameOptionsMenu.wnd";
constexpr const char* SkirmishHostParent = "SkirmishGameOptionsMenuParent";

MapSelectOverlay& skirmishOverlay()
{
    static MapSelectOverlay windows;
    return windows;
}

// The setup record being edited, or null without the game start services. Callers check for null.
GameInfo* skirmishSetupRecord()
{
    return TheGameStartServices != nullptr ? TheGameStartServices->skirmishGameInfo() : nullptr;
}

// The setup's map in lower case, used to find it in the list and the cache; empty without a setup.
AsciiString lowerCaseMap(const GameInfo* setup)
{
    AsciiString map = setup != nullptr ? setup->getMap() : AsciiString();
    map.toLower();
    return map;
}

// The setup windows the overlay covers, hidden while it is open; Reset and Back disabled with them.
void showSkirmishHostWindows(bool show)
{
    showNamedWindows(show, SkirmishHostFile, SkirmishHostParent,
                     {"MapWindow", "StaticTextTeam", "StaticTextFaction", "StaticTextColor", "TextEntryMapDisplay",
                      "ButtonSelectMap", "ButtonStart", "StaticTextMapPreview"},
                     {"ComboBoxTeam", "ComboBoxColor", "ComboBoxPlayerTemplate"});
    GameWindow* hostParent = findMenuWindow(nullptr, mapSelectWindowName(SkirmishHostFile, SkirmishHostParent).c_str());
    for (const char* name : {"ButtonReset", "ButtonBack"})
        if (GameWindow* button = findMenuWindow(hostParent, mapSelectWindowName(SkirmishHostFile, name).c_str()))
            button->enable(show);
    // Back on the setup screen: its Esc and keys reach it again.
    if (show && hostParent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(hostParent);
}

// System maps: the multiplayer maps. User maps: the solo maps, then the multiplayer maps.
void fillSkirmishMapList(bool systemFolder)
{
    GameWindow* list = skirmishOverlay().list;
    if (list == nullptr)
        return;
    refreshMapSelectCache();
    const AsciiString current = lowerCaseMap(skirmishSetupRecord());
    if (systemFolder) {
        populateMapListBox(list, true, true, current);
    } else {
        // The order of these two calls gives the order of the rows.
        populateMapListBox(list, false, false, current);
        fillMapList(list, false, true, current);
    }
}

// The Back path: the setup record stays as it was. The overlay's pointers are dropped before the
// selection is closed, so messages sent during the teardown find no windows to act on.
void closeSkirmishOverlay()
{
    showSkirmishHostWindows(true);
    skirmishOverlay().forget();
    closeSkirmishMapSelection();
    refreshSkirmishMapPreview();
}

// The OK path: writes the selected row's map into the setup, then returns to the setup screen and
// refreshes it. Without a selected row or a setup nothing changes and the overlay stays open.
void chooseSkirmishMap()
{
    MapSelectOverlay& windows = skirmishOverlay();
    const int32_t row = listBoxSelection(windows.list);
    GameInfo* setup = skirmishSetupRecord();
    if (row < 0 || setup == nullptr)
        return;
    const AsciiString map = mapListRowKey(windows.list, row);
    const MapCacheEntry* entry =
        TheMapCache != nullptr && !map.isEmpty() ? TheMapCache->entryForPath(map.str()) : nullptr;
    setup->setMap(map);
    // Checksum and size must change together with the map, as they describe its file; a map the
    // cache does not know gets 0 for both instead of the previous map's values.
    setup->setMapChecksum(entry != nullptr ? entry->fileCRC : 0);
    setup->setMapFileSize(entry != nullptr ? entry->fileSize : 0);
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (GameSlot* slot = setup->slotAt(i))
            slot->setStartPosition(-1);
    if (entry != nullptr)
        if (GameWindow* display =
                findMenuWindow(nullptr, mapSelectWindowName(SkirmishHostFile, "TextEntryMapDisplay").c_str()))
            textEntryPut(display, entry->displayName);
    // From here the order matters: the setup windows return and the overlay's pointers are
    // dropped, the new map and slots are drawn, and the overlay is closed last.
    showSkirmishHostWindows(true);
    windows.forget();
    refreshSkirmishMapPreview();
    refreshSkirmishSlots();
    closeSkirmishMapSelection();
}

// ---- solo screen ----

constexpr const char* SoloFile = "MapSelectMenu.wnd";

// State of one visit to the solo screen, replaced as a whole by Init. OK leads from `startPending`
// to `shuttingDown`, Back straight to `shuttingDown`; Update moves each on when the transitions
// are done.
struct SoloScreen {
    GameWindow* parent = nullptr;
    GameWindow* list = nullptr;
    bool multiplayer = false;
    // 0 easy, 1 medium, 2 hard: the index of the radio button and the value handed to the game
    // start.
    int32_t difficulty = 0;
    // Set by Back and by an accepted OK. Further presses and Esc then do nothing until the next
    // Init.
    bool buttonPressed = false;
    bool startPending = false;
    bool shuttingDown = false;
    // Init marks radio buttons, which report themselves pressed: not a choice.
    bool initialising = false;
    // Kept as a copy, so the delayed start does not depend on the list's selection still being
    // there.
    AsciiString chosenMap;
};

SoloScreen& soloScreen()
{
    static SoloScreen state;
    return state;
}

// Searches under the stored parent, so Init sets `parent` before its first call.
GameWindow* findSoloWindow(const char* name)
{
    return findMenuWindow(soloScreen().parent, mapSelectWindowName(SoloFile, name).c_str());
}

// Compares by the key of the name, so no window pointer is needed; id 0, a message without a
// control, matches nothing.
bool isSoloControl(int32_t id, const char* name)
{
    return id != 0 && id == menuKey(mapSelectWindowName(SoloFile, name).c_str());
}

void fillSoloMapList(bool systemFolder)
{
    populateMapListBox(soloScreen().list, systemFolder, soloScreen().multiplayer, AsciiString());
}

// Records the selected map and starts the closing animation. The game itself is started by
// MapSelectMenuUpdate once that animation has finished.
void chooseSoloMap()
{
    SoloScreen& state = soloScreen();
    const int32_t row = listBoxSelection(state.list);
    const AsciiString map = row >= 0 ? mapListRowKey(state.list, row) : AsciiString();
    // A row without a map starts nothing and leaves the screen's buttons working.
    if (map.isEmpty())
        return;
    state.buttonPressed = true;
    // The empty name leaves no campaign selected, so the map is started on its own and not as a
    // campaign mission.
    if (TheCampaignManager != nullptr)
        TheCampaignManager->setCampaign(AsciiString());
    state.chosenMap = map;
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->pendingMapName = map;
    // Set before the animation starts, so that a Shutdown arriving meanwhile neither animates
    // again nor marks the screen as closing ahead of the start.
    state.startPending = true;
    if (TheShell != nullptr)
        TheShell->reverseAnimateWindow();
}

// A missing shell or transition handler counts as done; otherwise the screen would wait for it
// forever.
bool soloTransitionsDone()
{
    return (TheShell == nullptr || TheShell->isTransitionDone()) &&
           (TheTransitionHandler == nullptr || TheTransitionHandler->allDone());
}

void finishSoloShutdown(WindowLayout* layout)
{
    // Cleared first, so that Update does not report the same shutdown to the shell again on its
    // next call.
    soloScreen().shuttingDown = false;
    if (layout != nullptr)
        layout->setHidden(true);
    if (TheShell != nullptr)
        TheShell->shutdownComplete(layout);
}

} // namespace

void MapSelectMenuInit(WindowLayout* layout, void* /*userData*/)
{
    SoloScreen& state = soloScreen();
    // Drops what the last visit left behind; a `buttonPressed` still set from then would leave the
    // screen deaf to its buttons.
    state = SoloScreen{};
    state.initialising = true;
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);
    if (layout != nullptr)
        layout->setHidden(false);
    state.parent = findMenuWindow(nullptr, mapSelectWindowName(SoloFile, "MapSelectMenuParent").c_str());
    const bool systemFolder = getUseSystemMapDirGeneral();
    state.list = findSoloWindow("ListboxMap");
    if (state.list != nullptr) {
        refreshMapSelectCache();
        fillSoloMapList(systemFolder);
    }
    if (state.parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(state.parent);
    registerMenuAnimation(findSoloWindow("ButtonBack"), 1, true);
    registerMenuAnimation(findSoloWindow("ButtonOK"), 3, true);
    if (TheScriptEngine != nullptr) {
        const int32_t difficulty = TheScriptEngine->getGlobalDifficulty();
        const char* buttons[] = {"RadioButtonEasyAI", "RadioButtonMediumAI", "RadioButtonHardAI"};
        // The check keeps the array index in range. With a difficulty outside 0 to 2 no button is
        // marked and `difficulty` stays 0; with 1, "RadioButtonMediumAI" is marked and 1 is
        // stored.
        if (difficulty >= 0 && difficulty <= 2) {
            radioButtonMark(findSoloWindow(buttons[difficulty]), true);
            state.difficulty = difficulty;
        }
    }
    // Still under `initialising`: otherwise this mark would run the folder branch of
    // MapSelectMenuSystem, filling the list again and saving the setting.
    radioButtonMark(findSoloWindow(systemFolder ? "RadioButtonSystemMaps" : "RadioButtonUserMaps"), true);
    state.initialising = false;
}

// Polls the two waiting states. The start comes first and sets `shuttingDown`, so the same call
// can also finish the shutdown if no transition is running by then.
void MapSelectMenuUpdate(WindowLayout* layout, void* /*userData*/)
{
    SoloScreen& state = soloScreen();
    if (state.startPending && soloTransitionsDone()) {
        // Cleared before the start, so one press of OK starts one game.
        state.startPending = false;
        startShellGame(state.chosenMap, false, {0, state.difficulty, 0});
        state.shuttingDown = true;
    }
    if (state.shuttingDown && soloTransitionsDone())
        finishSoloShutdown(layout);
}

// An immediate shutdown finishes here. Otherwise the closing animation is started and Update
// finishes later; with a start pending, chooseSoloMap has already started that animation and
// Update sets `shuttingDown` after the start.
void MapSelectMenuShutdown(WindowLayout* layout, void* userData)
{
    SoloScreen& state = soloScreen();
    if (!state.startPending)
        state.shuttingDown = true;
    if (shutdownImmediately(userData)) {
        finishSoloShutdown(layout);
        return;
    }
    if (!state.startPending && TheShell != nullptr)
        TheShell->reverseAnimateWindow();
}

// Handles the screen's messages: focus and creation first, then double clicks, then button
// presses. A double click returns as a press of OK, so the lock below applies to it too.
WindowMsgHandledType MapSelectMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                         WindowMsgData data2)
{
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    SoloScreen& state = soloScreen();
    if (message == WMSG_LISTBOX_DOUBLE_CLICKED) {
        if (state.list != nullptr && isControlWindow(data1, state.list))
            doubleClickAsOk(state.parent, state.list, findSoloWindow("ButtonOK"), static_cast<int32_t>(data2));
        return MSG_HANDLED;
    }
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    // Swallowed, not ignored: a press after Back or OK must not change the choice while the screen
    // animates out, and marks made by Init are no choices.
    if (state.buttonPressed || state.initialising)
        return MSG_HANDLED;
    const int32_t id = controlWindowId(data1);
    if (isSoloControl(id, "ButtonSinglePlayer") || isSoloControl(id, "ButtonMultiplayer")) {
        // Switches between solo and multiplayer maps; the folder comes from the saved setting,
        // which the radio buttons below keep up to date.
        state.multiplayer = isSoloControl(id, "ButtonMultiplayer");
        fillSoloMapList(getUseSystemMapDirGeneral());
    } else if (isSoloControl(id, "RadioButtonSystemMaps") || isSoloControl(id, "RadioButtonUserMaps")) {
        const bool systemFolder = isSoloControl(id, "RadioButtonSystemMaps");
        refreshMapSelectCache();
        fillSoloMapList(systemFolder);
        // Written and saved with each change of folder, so the choice outlasts the screen.
        setSettingBool("General.UseSystemMapDir", systemFolder);
        SettingsStore::save();
    } else if (isSoloControl(id, "ButtonBack")) {
        if (TheShell != nullptr)
            TheShell->popScreen();
        state.buttonPressed = true;
    } else if (isSoloControl(id, "ButtonOK")) {
        chooseSoloMap();
    } else if (isSoloControl(id, "RadioButtonEasyAI")) {
        state.difficulty = 0;
    } else if (isSoloControl(id, "RadioButtonMediumAI")) {
        state.difficulty = 1;
    } else if (isSoloControl(id, "RadioButtonHardAI")) {
        state.difficulty = 2;
    }
    return MSG_HANDLED;
}

// Esc acts as the Back button until a button has been accepted; after that it is ignored, so it
// cannot pop the screen while a game start is pending.
WindowMsgHandledType MapSelectMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    if (soloScreen().buttonPressed)
        return MSG_IGNORED;
    return escapeAsBackButton(window, mapSelectWindowName(SoloFile, "ButtonBack").c_str(), message, data1, data2);
}

void SkirmishMapSelectMenuInit(WindowLayout* /*layout*/, void* /*userData*/)
{
    MapSelectOverlay& windows = skirmishOverlay();
    // The parent's name is spelled "Skrimish", unlike the other names here. The lookup goes by
    // name, so the spelling has to stay in step with the layout's.
    windows.resolve(SkirmishOverlayFile, "SkrimishMapSelectMenuParent");
    if (windows.parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(windows.parent);
    bool systemFolder = getUseSystemMapDir(true);
    // The map already in the setup decides the folder, and the saved setting counts only when the
    // cache does not know that map. With a user map in the setup, the user folder opens even if
    // the setting says system maps, so the current map is in the list.
    if (const GameInfo* setup = skirmishSetupRecord(); setup != nullptr && TheMapCache != nullptr)
        if (const MapCacheEntry* entry = TheMapCache->entryForPath(lowerCaseMap(setup).str()))
            systemFolder = entry->isOfficial;
    showSkirmishHostWindows(false);
    showMapSelectFolder(windows, systemFolder, fillSkirmishMapList);
}

// Nothing to poll, since the overlay's shutdown completes at once.
void SkirmishMapSelectMenuUpdate(WindowLayout* /*layout*/, void* /*userData*/) {}

void SkirmishMapSelectMenuShutdown(WindowLayout* layout, void* /*userData*/)
{
    shutdownMapSelectOverlay(skirmishOverlay(), layout);
}

// Acts on the button named by the shared handler once that has returned, because Back and OK drop
// the window pointers it works with. Choosing a folder here refills the list but, unlike on the
// solo screen, does not save the setting.
WindowMsgHandledType SkirmishMapSelectMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                                 WindowMsgData data2)
{
    MapSelectButton pressed = MapSelectButton::None;
    const WindowMsgHandledType handled = mapSelectOverlaySystem(skirmishOverlay(), message, data1, data2, pressed);
    switch (pressed) {
    case MapSelectButton::SystemMaps:
    case MapSelectButton::UserMaps: fillSkirmishMapList(pressed == MapSelectButton::SystemMaps); break;
    case MapSelectButton::Back: closeSkirmishOverlay(); break;
    case MapSelectButton::Ok: chooseSkirmishMap(); break;
    case MapSelectButton::None: break;
    }
    return handled;
}

WindowMsgHandledType SkirmishMapSelectMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                WindowMsgData data2)
{
    return escapeAsBackButton(window, mapSelectWindowName(SkirmishOverlayFile, "ButtonBack").c_str(), message, data1,
                              data2);
}
