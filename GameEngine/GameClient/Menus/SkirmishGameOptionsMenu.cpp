/*
 * Runs the skirmish setup screen: a GameInfo is filled from the stored settings, edited through
 * the gadgets and finally turned into a new-game message. Init resolves the windows, rebuilds the
 * setup and allows redrawing as one of its last steps; after that the System function sorts gadget
 * notices by window id into button, combo box, slider and name handling. Combo box and start
 * position changes go into the GameInfo first, and refreshSkirmishSlots then redraws the controls
 * from it. A single static SkirmishScreen holds the window pointers, ids and flags that these
 * functions share. Back and Start both save the settings, while Update drives the fade-in and the
 * pending exit.
 */
#include "GameEngine/GameClient/Menus/SkirmishGameOptionsMenu.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/Money.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Menus/GameSetupControls.h"
#include "GameEngine/GameClient/Menus/MapPreview.h"
#include "GameEngine/GameClient/Menus/MapSelectOverlay.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/Accessors/SkirmishStats.h"
#include "GameEngine/Settings/SettingsStore.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr const char* SkirmishFile = "SkirmishGameOptionsMenu.wnd";
constexpr const char* SkirmishParent = "SkirmishGameOptionsMenuParent";
constexpr const char* SkirmishFadeGroup = "SkirmishGameOptionsMenuFade";
constexpr int32_t SlowestSpeed = 15; // slider positions 15..61; 61 stands for "no limit"
constexpr int32_t FastestSpeed = 61;
// The logic rate sent for slider positions above 60, in place of the position itself.
constexpr int32_t UnlimitedRate = 1000;
constexpr int32_t SkirmishCursorArrow = 2;
constexpr int32_t StatsCellSize = 10; // the statistics box's two empty image cells, in pixels

// The windows of the eight slots (any may be none; slot 0 has no slot combo box: the name entry
// stands for it).
struct SlotWindows {
    std::array<GameWindow*, MAX_SLOTS> slot{};
    std::array<GameWindow*, MAX_SLOTS> color{};
    std::array<GameWindow*, MAX_SLOTS> side{};
    std::array<GameWindow*, MAX_SLOTS> team{};
    // Indexed by map start position, not by slot: button 3 stands for position 3, whichever slot
    // holds it.
    std::array<GameWindow*, MAX_SLOTS> startPositions{};
};

// A combo box entry's data as the gadget keeps it.
int32_t comboEntryData(GameWindow* combo, int32_t index)
{
    // The gadget keeps a pointer-sized value with the number in its bits. Going through intptr_t
    // first is needed where pointers are wider than 32 bits, since a direct reinterpret_cast to
    // int32_t does not compile there.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(comboBoxDataAt(combo, index)));
}

void emptyTooltip(GameWindow*, WinInstanceData*, uint32_t) {}

// The screen's whole state. The window pointers come from lookups by name and are not owned here.
// The object outlives a single visit to the screen, so Init has to overwrite pointers and flags
// that an earlier visit left behind.
struct SkirmishScreen {
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    // Window ids that incoming notices are compared with. They are 0 until Init has resolved them,
    // which is why handlers turn away id 0 before comparing.
    int32_t backKey = 0, startKey = 0, selectMapKey = 0, resetKey = 0, superweaponKey = 0, sliderKey = 0;
    int32_t cashKey = 0, graceKey = 0, nameKey = 0;
    GameWindow* back = nullptr;
    GameWindow* start = nullptr;
    GameWindow* selectMap = nullptr;
    GameWindow* reset = nullptr;
    GameWindow* mapDisplay = nullptr;
    GameWindow* mapWindow = nullptr;
    GameWindow* speedLabel = nullptr;
    GameWindow* slider = nullptr;
    GameWindow* superweapons = nullptr;
    GameWindow* cash = nullptr;
    GameWindow* grace = nullptr;
    GameWindow* playerName = nullptr;
    GameWindow* subParent = nullptr;
    GameWindow* info = nullptr;
    GameWindow* streak = nullptr;
    GameWindow* bestStreak = nullptr;
    GameWindow* wins = nullptr;
    GameWindow* losses = nullptr;
    SlotWindows slots;
    std::array<int32_t, MAX_SLOTS> slotKeys{}, colorKeys{}, sideKeys{}, teamKeys{}, positionKeys{};

    // False while Init fills the gadgets and while a refresh is running, so that selection notices
    // sent by those steps cannot start another redraw.
    bool refreshAllowed = false;
    // Set by Back and Start; while it is true skirmishButton swallows every click. A refused start
    // and the end of Init clear it.
    bool leaving = false;
    int32_t fadeInCountdown = 0;
    bool fadeInArmed = false;
    // Set once the countdown is over; it stays set until no game is being loaded, and then the
    // fade starts.
    bool fadeInPending = false;
    WindowLayout* mapSelectLayout = nullptr;
    ScreenLeaving exit;
};

SkirmishScreen& skirmishScreen()
{
    // Created on the first call and shared by all callers, so a change made through one reference
    // is seen by the others.
    static SkirmishScreen state;
    return state;
}

// Window names carry their layout file as a prefix: "ButtonBack" becomes
// "SkirmishGameOptionsMenu.wnd:ButtonBack".
std::string skirmishName(const char* name)
{
    std::string full(SkirmishFile);
    full += ':';
    full += name;
    return full;
}

// The slot number follows the name directly: "ComboBoxColor" with index 3 gives
// "SkirmishGameOptionsMenu.wnd:ComboBoxColor3".
std::string skirmishIndexedName(const char* name, int index)
{
    return skirmishName(name) + std::to_string(index);
}

// Searches below the screen's parent window, so state.parent must be resolved first. The id is
// written even when no window is found.
GameWindow* findSkirmishWindow(const char* name, int32_t* key = nullptr)
{
    const std::string full = skirmishName(name);
    if (key != nullptr)
        *key = menuKey(full.c_str());
    return findMenuWindow(skirmishScreen().parent, full.c_str());
}

// Fetched anew by each user rather than kept in the screen state, because Back destroys the setup.
// Callers must expect null.
GameInfo* skirmishSetup()
{
    return TheGameStartServices != nullptr ? TheGameStartServices->skirmishGameInfo() : nullptr;
}

void signalSkirmishEvent(const char* event)
{
    if (TheScriptEngine != nullptr)
        TheScriptEngine->signalUIEvent(AsciiString(event));
}

// Null for an empty path, without a map cache or when the map is not in it. Callers treat null as
// "unknown map" and fall back to the bare path or to zero values.
const MapCacheEntry* cachedSkirmishMap(const AsciiString& path)
{
    if (TheMapCache == nullptr || path.isEmpty())
        return nullptr;
    return TheMapCache->entryForPath(path.str());
}

void putEntryText(GameWindow* entry, const UnicodeString& text)
{
    if (entry != nullptr)
        textEntryPut(entry, text);
}

int32_t skirmishSliderPosition()
{
    // The style is tested before the gadget's record is read as SliderData, since another kind of
    // gadget would hold a different record. Without a usable slider the result is -1, which
    // skirmishLogicRate turns into the slowest speed.
    const SliderData* data =
        (skirmishScreen().slider != nullptr && (skirmishScreen().slider->getStyle() & GWS_HORZ_SLIDER) != 0)
            ? gadgetRecord<SliderData>(skirmishScreen().slider)
            : nullptr;
    return data != nullptr ? data->position : -1;
}

int32_t skirmishFrameLimit()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->framesPerSecondLimit : 30;
}

// The start-position rules: only the local slot, or (while this machine hosts the setup) a computer,
// hands a position on or gives it up.
bool mayMoveStartPosition(const GameInfo& info, int slot)
{
    const GameSlot* held = info.slotAt(slot);
    return slot == info.getLocalSlot() || (info.isLocalPlayerHost() && held != nullptr && held->isComputer());
}

// The first slot from `first` to 7 without a start position that is the local slot or a computer;
// -1 when there is none or this machine does not host the setup.
int nextSlotWithoutStartPosition(const GameInfo& info, int first)
{
    if (!info.isLocalPlayerHost())
        return -1;
    for (int i = std::max(first, 0); i < MAX_SLOTS; ++i) {
        const GameSlot* slot = info.slotAt(i);
        if (slot != nullptr && slot->getStartPosition() == -1 && (i == info.getLocalSlot() || slot->isComputer()))
            return i;
    }
    return -1;
}

// Gives the lowest slot holding the position, or -1 when it is free.
int startPositionHolder(const GameInfo& info, int32_t position)
{
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (const GameSlot* slot = info.slotAt(i); slot != nullptr && slot->getStartPosition() == position)
            return i;
    return -1;
}

// A left click on start position `position`.
void clickStartPosition(GameInfo& info, int32_t position)
{
    // Repeated clicks pass a position along the slots. With this machine hosting, the local player
    // in slot 0, computers in slots 1 and 2 and nobody placed, the first click on position 3 gives
    // it to slot 0, the second to slot 1, the third to slot 2, and the fourth finds no later slot
    // and leaves it free.
    const int holder = startPositionHolder(info, position);
    if (holder >= 0) {
        if (!mayMoveStartPosition(info, holder))
            return;
        // The search starts behind the holder, so the position only moves towards higher slots and
        // the cycle ends.
        const int next = nextSlotWithoutStartPosition(info, holder + 1);
        // Given up before the check below, so the old holder no longer holds the position when
        // isStartPositionTaken is asked.
        info.slotAt(holder)->setStartPosition(-1);
        if (next >= 0 && !info.isStartPositionTaken(position, next))
            info.slotAt(next)->setStartPosition(position);
        return;
    }
    // A free position goes to the lowest eligible slot that has none. If there is no such slot, or
    // this machine is not the host, the local slot moves here from the position it had.
    int receiver = nextSlotWithoutStartPosition(info, 0);
    if (receiver < 0)
        receiver = info.getLocalSlot();
    if (GameSlot* slot = info.slotAt(receiver); slot != nullptr && !info.isStartPositionTaken(position, receiver))
        slot->setStartPosition(position);
}

// Only frees the position; unlike a left click it does not hand it on to another slot.
void rightClickStartPosition(GameInfo& info, int32_t position)
{
    const int holder = startPositionHolder(info, position);
    if (holder >= 0 && mayMoveStartPosition(info, holder))
        info.slotAt(holder)->setStartPosition(-1);
}

// Values from the remembered slot list pass the checks of the single keys: a colour of the
// multiplayer colours, a side with a starting building (or random, or the observer), a team 0..3
// and a start position of the map.
void checkRememberedSlots(GameInfo& info)
{
    // Without multiplayer settings the count is 0, so every chosen colour falls back to -1. With 8
    // colours, -1 and 0..7 are kept and 8 is reset.
    const int colors = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorCount() : 0;
    const MapCacheEntry* map = cachedSkirmishMap(info.getMap());
    // The limit comes from the setup's current map, so the map must be set before this runs. A map
    // missing from the cache counts as 0 positions, which drops every remembered start position.
    const int positions = map != nullptr ? map->numPlayers : 0;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        GameSlot* slot = info.slotAt(i);
        if (slot == nullptr)
            continue;
        if (slot->getColor() < -1 || slot->getColor() >= colors)
            slot->setColor(-1);
        if (slot->getPlayerTemplate() != PLAYERTEMPLATE_OBSERVER && !isPlayableSide(slot->getPlayerTemplate()))
            slot->setPlayerTemplate(-1);
        if (slot->getTeam() < -1 || slot->getTeam() > 3)
            slot->setTeam(-1);
        if (slot->getStartPosition() < -1 || slot->getStartPosition() >= positions)
            slot->setStartPosition(-1);
    }
}

// The remembered map: the stored path as it stands; without one, the preferred multiplayer map.
AsciiString rememberedMap()
{
    const AsciiString stored = getStringOr("Skirmish.Map", AsciiString());
    return stored.isEmpty() ? getPreferredMap(true) : stored;
}

void setMapFromCache(GameInfo& info, const AsciiString& path)
{
    // The path is kept even when the cache does not know the map; checksum and file size are then
    // 0. In that case the map entry is left alone here, and refreshSkirmishMapOptions shows the
    // path instead.
    info.setMap(path);
    const MapCacheEntry* map = cachedSkirmishMap(path);
    info.setMapChecksum(map != nullptr ? map->fileCRC : 0);
    info.setMapFileSize(map != nullptr ? map->fileSize : 0);
    if (map != nullptr)
        putEntryText(skirmishScreen().mapDisplay, map->displayName);
}

void showPreviewOfSetup()
{
    updateMapPreviewForGame(skirmishSetup(), skirmishScreen().slots.startPositions.data(), skirmishScreen().mapWindow);
}

// Copies the setup's map, grace period, superweapon rule and cash into the gadgets. The combo
// boxes selected with a notice report back through skirmishCombo, so this can also write to the
// setup.
void refreshSkirmishMapOptions()
{
    SkirmishScreen& state = skirmishScreen();
    GameInfo* info = skirmishSetup();
    if (info == nullptr)
        return;
    const auto showPlayerRows = [](bool show) {
        showNamedWindows(
            show, SkirmishFile, SkirmishParent,
            {"TextEntryPlayerName", "StaticTextPlayers", "StaticTextColor", "StaticTextTeam", "StaticTextFaction"},
            {"ComboBoxPlayer", "ComboBoxTeam", "ComboBoxColor", "ComboBoxPlayerTemplate"});
    };
    if (const MapCacheEntry* map = cachedSkirmishMap(info->getMap())) {
        putEntryText(state.mapDisplay, map->displayName);
        showPlayerRows(map->isMultiplayer);
        // A mission map is played by the human alone: slots 1..7 open (the selection reports it as
        // the player's choice would; a slot whose box already shows "open" is opened here).
        if (!map->isMultiplayer)
            for (int i = 1; i < MAX_SLOTS; ++i) {
                comboBoxSelect(state.slots.slot[static_cast<std::size_t>(i)], 0, true);
                if (GameSlot* slot = info->slotAt(i); slot != nullptr && !slot->isOpen())
                    slot->setState(SLOT_OPEN);
            }
    } else {
        // For a map outside the cache there is no display name and no way to tell its kind, so the
        // raw path is shown and the player rows stay visible.
        UnicodeString path;
        path.setFromAscii(info->getMap());
        putEntryText(state.mapDisplay, path);
        showPlayerRows(true);
    }
    selectGracePeriod(state.grace, info->getGracePeriodMinutes());
    checkBoxMark(state.superweapons, info->getSuperweaponRestriction() != 0);
    if (state.cash != nullptr) {
        int32_t chosen = -1;
        // Stops at the first entry whose amount equals the setup's money; chosen stays -1 if the
        // box does not offer that amount.
        for (int32_t i = 0; i < comboBoxEntryCount(state.cash) && chosen < 0; ++i)
            if (comboEntryData(state.cash, i) == static_cast<int32_t>(info->getStartingMoney().countMoney()))
                chosen = i;
        comboBoxSelect(state.cash, chosen, true);
    }
}

void populateSkirmishStatistics()
{
    SkirmishScreen& state = skirmishScreen();
    // Built anew on every call, so the refill after a statistics reset does not show numbers held
    // from before.
    const SkirmishStats stats;
    if (state.info != nullptr) {
        state.info->setTooltipFunction(emptyTooltip);
        listBoxClear(state.info);
    }
    const auto show = [](GameWindow* window, int value) {
        if (window == nullptr)
            return;
        UnicodeString text;
        text.format(u"%d", value);
        setGadgetText(window, text);
    };
    show(state.streak, stats.getWinStreak());
    show(state.bestStreak, stats.getBestWinStreak());
    show(state.wins, stats.getWins());
    show(state.losses, stats.getLosses());
    if (state.info != nullptr) {
        listBoxAddEntry(state.info, nullptr, 0, 0, StatsCellSize, StatsCellSize, true, -1);
        listBoxAddEntry(state.info, nullptr, 2, 0, StatsCellSize, StatsCellSize, true, -1);
    }
}

void initSkirmishGameOptionsWindows(GameInfo& info)
{
    SkirmishScreen& state = skirmishScreen();
    // Comes first because findSkirmishWindow and the slot lookups below search under this window.
    state.parent = findMenuWindow(nullptr, skirmishName(SkirmishParent).c_str());
    state.back = findSkirmishWindow("ButtonBack", &state.backKey);
    state.start = findSkirmishWindow("ButtonStart", &state.startKey);
    state.selectMap = findSkirmishWindow("ButtonSelectMap", &state.selectMapKey);
    state.reset = findSkirmishWindow("ButtonReset", &state.resetKey);
    state.mapDisplay = findSkirmishWindow("TextEntryMapDisplay");
    state.mapWindow = findSkirmishWindow("MapWindow");
    state.speedLabel = findSkirmishWindow("StaticTextGameSpeed");
    state.slider = findSkirmishWindow("SliderGameSpeed");
    state.superweapons = findSkirmishWindow("CheckboxLimitSuperweapons", &state.superweaponKey);
    state.cash = findSkirmishWindow("ComboBoxStartingCash", &state.cashKey);
    state.grace = findSkirmishWindow("ComboBoxGracePeriod", &state.graceKey);
    state.subParent = findSkirmishWindow("SubParent");
    state.playerName = findMenuWindow(nullptr, skirmishName("TextEntryPlayerName").c_str());
    state.nameKey = menuKey(skirmishName("TextEntryPlayerName").c_str());
    state.info = findMenuWindow(nullptr, skirmishName("ListboxInfo").c_str());
    state.streak = findMenuWindow(nullptr, skirmishName("StaticTextStreakValue").c_str());
    state.bestStreak = findMenuWindow(nullptr, skirmishName("StaticTextBestStreakValue").c_str());
    state.wins = findMenuWindow(nullptr, skirmishName("StaticTextWinsValue").c_str());
    state.losses = findMenuWindow(nullptr, skirmishName("StaticTextLossesValue").c_str());

    if (state.mapWindow != nullptr)
        state.mapWindow->setTooltipFunction(mapPreviewTooltip);
    fillStartingCashComboBox(state.cash, &info);
    // A layout without a grace period box gets one created beside the cash box or, failing that,
    // beside the team box of slot 7. It takes the name the layout would have used, and its id
    // replaces the one looked up above.
    if (state.grace == nullptr) {
        GameWindow* besides = state.cash;
        if (besides == nullptr)
            besides = findSkirmishWindow("ComboBoxTeam7");
        state.grace = createGracePeriodComboBox(besides, AsciiString(skirmishName("ComboBoxGracePeriod").c_str()));
        state.graceKey = state.grace != nullptr ? state.grace->getId() : 0;
    }
    fillGracePeriodComboBox(state.grace, info.getGracePeriodMinutes());
    putEntryText(state.playerName, menuText("GUI:Player"));

    for (int i = 0; i < MAX_SLOTS; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const auto resolve = [&](const char* name, int32_t& key) {
            const std::string full = skirmishIndexedName(name, i);
            key = menuKey(full.c_str());
            return findMenuWindow(state.parent, full.c_str());
        };
        // Slot 0 keeps a null window and key 0, and since skirmishSlotOf skips keys of 0, no
        // notice can be taken for a change of the human's slot state.
        state.slots.slot[at] = nullptr;
        state.slotKeys[at] = 0;
        if (i > 0) {
            state.slots.slot[at] = resolve("ComboBoxPlayer", state.slotKeys[at]);
            fillSlotStateComboBox(state.slots.slot[at]);
        }
        state.slots.color[at] = resolve("ComboBoxColor", state.colorKeys[at]);
        state.slots.side[at] = resolve("ComboBoxPlayerTemplate", state.sideKeys[at]);
        state.slots.team[at] = resolve("ComboBoxTeam", state.teamKeys[at]);
        state.slots.startPositions[at] = resolve("ButtonMapStartPosition", state.positionKeys[at]);
        clearSideComboTooltips(state.slots.side[at]);
    }
    // A second pass, because the fill functions receive the whole window array together with an
    // index; by now every entry of those arrays has been resolved.
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const auto at = static_cast<std::size_t>(i);
        fillColorComboBox(i, state.slots.color.data(), &info, false);
        comboBoxSelect(state.slots.color[at], 0, true);
        fillPlayerTemplateComboBox(i, state.slots.side.data(), &info, i == 0);
        fillTeamComboBox(i, state.slots.team.data(), &info, false);
    }
    populateSkirmishStatistics();
}

void startSkirmishGame();

// Start: the map must be in the map cache and the players (computers and humans, observers left out)
// must fit its start positions; otherwise a box says why and the buttons work again.
void checkAndStartSkirmish()
{
    SkirmishScreen& state = skirmishScreen();
    GameInfo* info = skirmishSetup();
    if (info == nullptr)
        return;
    // Counts the slots that need a start position. A human and two computers make 3 and are
    // refused on a map for 2; if the human observes, the count is 2 and the game may start.
    int players = 0;
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (const GameSlot* slot = info->slotAt(i);
            slot != nullptr && slot->hasPlayer() && slot->getPlayerTemplate() != PLAYERTEMPLATE_OBSERVER)
            ++players;
    const MapCacheEntry* map = cachedSkirmishMap(info->getMap());
    if (map == nullptr) {
        // skirmishButton set this before calling; left set, every button would stay dead behind
        // the message box.
        state.leaving = false;
        // The box names the map it could not find.
        UnicodeString text = menuText("GUI:CantFindMap");
        UnicodeString name;
        name.setFromAscii(info->getMap());
        text.concat(u'\n');
        text.concat(name);
        showOkMessageBox(menuText("GUI:ErrorStartingGame"), text, nullptr);
        return;
    }
    if (players > map->numPlayers) {
        state.leaving = false;
        UnicodeString text;
        text.format(menuText("GUI:TooManyPlayers"), static_cast<int>(map->numPlayers));
        showOkMessageBox(menuText("GUI:ErrorStartingGame"), text, nullptr);
        return;
    }
    startSkirmishGame();
}

// Expects the checks of checkAndStartSkirmish to have passed. A game still running, such as the
// one behind the shell, is ended before the new map name is set and the setup is marked as
// started.
void startSkirmishGame()
{
    GameInfo* info = skirmishSetup();
    if (info == nullptr)
        return;
    if (TheGameLogic != nullptr && TheGameLogic->getGameMode() != GAME_NONE)
        TheGameLogic->endGame(false);
    const int32_t rate = skirmishLogicRate(skirmishSliderPosition());
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->pendingMapName = info->getMap();
    info->startGame(0);
    // Starts the logic random numbers from the setup's seed, which Init takes from the clock. This
    // happens before the new-game message is queued.
    seedLogicRandom(static_cast<uint32_t>(info->getSeed()));
    const MapCacheEntry* map = cachedSkirmishMap(info->getMap());
    // Only a cached map that is not a multiplayer map starts as a single-player game; an unknown
    // map counts as skirmish.
    const int32_t mode = map != nullptr && !map->isMultiplayer ? GAME_SINGLE_PLAYER : GAME_SKIRMISH;
    if (TheMessageStream != nullptr) {
        // The arguments carry no names, so their order is part of the message: mode, difficulty, a
        // zero, logic rate. A slider at 45 sends 45 as the last one, a slider at 61 sends 1000.
        GameMessage* start = TheMessageStream->newMessage(MSG_NEW_GAME);
        start->pushInteger(mode);
        start->pushInteger(1); // medium
        start->pushInteger(0);
        start->pushInteger(rate);
    }
}

void deleteSkirmishSetup()
{
    if (TheGameStartServices != nullptr)
        TheGameStartServices->destroySkirmishGameInfo();
}

void openMapSelection()
{
    SkirmishScreen& state = skirmishScreen();
    // The layout already on record is handed in, and the record is replaced only when a layout
    // comes back, so a null result does not lose the pointer that closeSkirmishMapSelection needs.
    if (WindowLayout* opened = openMapSelectOverlay(SkirmishMapSelectLayoutFile, state.mapSelectLayout))
        state.mapSelectLayout = opened;
}

void resetSkirmishStatistics()
{
    SkirmishStats stats;
    // The cleared values are saved before the labels are refilled, because
    // populateSkirmishStatistics works from its own SkirmishStats object and not from this one.
    stats.clearValues();
    stats.save();
    populateSkirmishStatistics();
}

// Which slot's control a window id names, by kind; -1 for none.
int skirmishSlotOf(const std::array<int32_t, MAX_SLOTS>& keys, int32_t id)
{
    // Keys of 0 belong to controls that do not exist and must not match, or an unresolved control
    // would pass for slot 0's.
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (keys[static_cast<std::size_t>(i)] != 0 && keys[static_cast<std::size_t>(i)] == id)
            return i;
    return -1;
}

WindowMsgHandledType skirmishButton(int32_t id, GameWindow* control)
{
    SkirmishScreen& state = skirmishScreen();
    // Once Back or Start has been accepted, further clicks are reported as handled but do nothing,
    // so a double click cannot leave or start twice.
    if (state.leaving || id == 0)
        return MSG_HANDLED;
    GameInfo* info = skirmishSetup();
    if (id == state.backKey) {
        state.leaving = true;
        // Saving reads the setup, so it has to come before deleteSkirmishSetup at the end of this
        // branch.
        saveSkirmishSettings();
        closeSkirmishMapSelection();
        if (TheShell != nullptr)
            TheShell->popScreen();
        deleteSkirmishSetup();
    } else if (id == state.selectMapKey) {
        openMapSelection();
    } else if (id == state.startKey) {
        state.leaving = true;
        // Saved before the checks, so the player's choices are stored even when the start is
        // refused.
        saveSkirmishSettings();
        checkAndStartSkirmish();
    } else if (id == state.resetKey) {
        resetSkirmishStatistics();
    } else if (id == state.superweaponKey) {
        if (info != nullptr)
            info->setLimitSuperweapons(checkBoxIsChecked(control) ? 1 : 0);
    } else if (const int position = skirmishSlotOf(state.positionKeys, id); position >= 0 && info != nullptr) {
        clickStartPosition(*info, position);
        refreshSkirmishSlots();
    }
    return MSG_HANDLED;
}

// Writes a combo box choice into the setup. The selected entry's data is the value itself: an
// amount of money, minutes, a colour, side or team number, or a packed slot state. An id that
// matches no known box returns without a redraw.
void skirmishCombo(int32_t id, GameWindow* combo)
{
    SkirmishScreen& state = skirmishScreen();
    GameInfo* info = skirmishSetup();
    if (info == nullptr)
        return;
    const int32_t data = comboBoxSelectedData(combo);
    if (id == state.cashKey && state.cash != nullptr) {
        Money money;
        money.setAmount(static_cast<uint32_t>(data));
        info->setStartingMoney(money);
    } else if (state.grace != nullptr && id == state.grace->getId()) {
        info->setGracePeriodMinutes(static_cast<uint16_t>(data));
    } else if (const int i = skirmishSlotOf(state.colorKeys, id); i >= 0) {
        GameSlot* slot = info->slotAt(i);
        // Several slots may hold -1, but a real colour is accepted only if no other slot has it. A
        // refused colour leaves the slot unchanged, and the refresh at the end runs all the same.
        if (slot != nullptr && data != slot->getColor() && (data == -1 || !info->isColorTaken(data, i)))
            slot->setColor(data);
    } else if (const int i = skirmishSlotOf(state.sideKeys, id); i >= 0) {
        GameSlot* slot = info->slotAt(i);
        if (slot != nullptr) {
            const int32_t old = slot->getPlayerTemplate();
            slot->setPlayerTemplate(data);
            if (data < -1)
                slot->setStartPosition(-1);
            // Becoming an observer, or ceasing to be one, resets colour, team and start position.
            // Both selections are made with a notice, so they come back into this function and
            // change the slot along with the boxes.
            if (old == PLAYERTEMPLATE_OBSERVER || data == PLAYERTEMPLATE_OBSERVER) {
                comboBoxSelect(state.slots.color[static_cast<std::size_t>(i)], 0, true);
                comboBoxSelect(state.slots.team[static_cast<std::size_t>(i)], 0, true);
                slot->setStartPosition(-1);
            }
        }
    } else if (const int i = skirmishSlotOf(state.teamKeys, id); i >= 0) {
        if (GameSlot* slot = info->slotAt(i))
            slot->setTeam(data);
    } else if (const int i = skirmishSlotOf(state.slotKeys, id); i >= 1) {
        if (GameSlot* slot = info->slotAt(i)) {
            // The entry's data packs three bytes: state in the lowest, computer kind in the next,
            // personality in the third. For example 0x020105 gives state 5, kind 1 and personality
            // 2.
            slot->setState(data & 0xFF, comboBoxEditText(combo), 0);
            slot->setComputerKind((data >> 8) & 0xFF);
            slot->setComputerPersonality((data >> 16) & 0xFF);
        }
    } else {
        return;
    }
    refreshSkirmishSlots();
}

} // namespace

void closeSkirmishMapSelection()
{
    closeMapSelectOverlay(skirmishScreen().mapSelectLayout);
}

// Turns a slider position into the rate sent with the new game: -1 (no slider) and 10 give 15, 45
// gives 45, and 61 gives 1000.
int32_t skirmishLogicRate(int32_t sliderPosition)
{
    if (sliderPosition < 0)
        return SlowestSpeed;
    if (sliderPosition > 60)
        return UnlimitedRate;
    return std::max(sliderPosition, SlowestSpeed);
}

// Picks the default opponent by the player's wins: up to 5 gives the easy computer, 6 to 10 the
// medium one, 11 or more the brutal one.
int32_t skirmishOpponentState(int32_t wins)
{
    if (wins > 10)
        return SLOT_BRUTAL_AI;
    if (wins >= 6)
        return SLOT_MED_AI;
    return SLOT_EASY_AI;
}

void showGameSpeed(int32_t position)
{
    GameWindow* label = skirmishScreen().speedLabel;
    if (label == nullptr)
        return;
    // Enabled again on each call, because an earlier call may have disabled the label.
    label->enable(true);
    UnicodeString text;
    if (position <= 60) {
        text.format(u"%2d", static_cast<int>(position));
        // The label is disabled when the position equals the engine's own frame limit, which sets
        // that speed apart: with a limit of 30, position 30 shows disabled and 31 enabled.
        // Positions above 60 show dashes instead of a number.
        if (position == skirmishFrameLimit())
            label->enable(false);
    } else {
        text = UnicodeString(u"--");
    }
    setGadgetText(label, text);
}

void refreshSkirmishSlots()
{
    SkirmishScreen& state = skirmishScreen();
    GameInfo* info = skirmishSetup();
    if (!state.refreshAllowed || info == nullptr)
        return;
    // Updating the controls can send selection notices that lead through skirmishCombo back to
    // this function. With the flag down such a nested call returns at once instead of recursing.
    state.refreshAllowed = false;
    if (const MapCacheEntry* map = cachedSkirmishMap(info->getMap()))
        putEntryText(state.mapDisplay, map->displayName);
    if (const GameSlot* local = info->slotAt(0))
        putEntryText(state.playerName, local->getName());
    updateSlotControls(info, state.slots.slot.data(), state.slots.color.data(), state.slots.side.data(),
                       state.slots.team.data(), nullptr, state.start, state.slots.startPositions.data());
    labelStartPositionButtons(info, state.slots.startPositions.data(), false);
    state.refreshAllowed = true;
}

// Both steps read the map from the setup, so a newly chosen map must be stored there before this
// is called.
void refreshSkirmishMapPreview()
{
    showPreviewOfSetup();
    refreshSkirmishMapOptions();
}

// Writes the setup to the settings that Init reads back, so it must run while the setup still
// exists; without one nothing is saved. Slot 0 is taken as the local player.
void saveSkirmishSettings()
{
    GameInfo* info = skirmishSetup();
    if (info == nullptr)
        return;
    const GameSlot* local = info->slotAt(0);
    setPlayerColor(true, local != nullptr ? local->getColor() : -1);
    setPlayerTemplate(true, local != nullptr ? local->getPlayerTemplate() : -1);
    setPreferredMap(true, info->getMap());
    setUserName(true, local != nullptr ? local->getName() : UnicodeString());
    setStartingCash(true, info->getStartingMoney().countMoney());
    setSuperweaponRestrict(true, info->getSuperweaponRestriction() != 0);
    setGracePeriod(true, info->getGracePeriodMinutes());
    setSlotList(formatGameInfoText(info));
    // Stores the slider position, not the logic rate, so "no limit" is kept as 61 and not as 1000.
    // Init clamps what it reads back to 15..61.
    setSkirmishFPS(skirmishSliderPosition());
    SettingsStore::save();
}

void SkirmishGameOptionsMenuInit(WindowLayout* layout, void* /*userData*/)
{
    if (TheGameEngine != nullptr && TheGameEngine->isQuitting())
        return;
    SkirmishScreen& state = skirmishScreen();
    state.layout = layout;
    state.fadeInPending = false;
    state.sliderKey = menuKey(skirmishName("SliderGameSpeed").c_str());
    state.refreshAllowed = false;

    // A setup still marked as being in setup is reused and only leaves that state here; otherwise
    // one is created if needed and the scripts are told that the screen was opened.
    GameInfo* info = skirmishSetup();
    if (info != nullptr && info->isInSetup()) {
        info->leaveSetup(); // back from a skirmish game: the setup stays
    } else {
        if (info == nullptr && TheGameStartServices != nullptr)
            info = TheGameStartServices->makeSkirmishGameInfo();
        signalSkirmishEvent("ShellSkirmishOpened");
    }
    if (info == nullptr)
        return;

    // Whichever way the setup was obtained, it is emptied here and rebuilt below from the stored
    // settings.
    info->closeAllSlots();
    info->reset();
    info->setLocalAddress(0);
    info->enterSetup();

    setSetupScreenReady(false);
    initSkirmishGameOptionsWindows(*info);
    setSetupScreenReady(true);

    GameSlot human;
    human.setState(SLOT_PLAYER, getUserName(true), 0);
    human.setColor(getPlayerColor(true));
    const int32_t side = getSettingInt("Skirmish.PlayerTemplate", -1);
    // A stored side that is neither the observer nor playable falls back to -1, the random side.
    human.setPlayerTemplate(side == PLAYERTEMPLATE_OBSERVER || isPlayableSide(side) ? side : -1);
    if (human.getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER)
        human.setStartPosition(-1);
    info->assignSlot(0, human);

    GameSlot computer;
    computer.setState(skirmishOpponentState(SkirmishStats().getWins()));
    info->assignSlot(1, computer);

    // The two default slots above stand unless the remembered slot list can be parsed over them.
    // The local address is then set to 0 once more, as the parse works on the same GameInfo.
    if (parseGameInfoText(info, getSlotList().str()))
        info->setLocalAddress(0);

    // Seed, money, superweapon rule, grace period and map are set after the parse, so their own
    // settings win over whatever the slot list text contained.
    info->setSeed(static_cast<int32_t>(engineClock().multimediaTimeMs()));
    Money money;
    money.setAmount(getStartingCash(true));
    info->setStartingMoney(money);
    info->setLimitSuperweapons(getSuperweaponRestrict(true) ? 1 : 0);
    info->setGracePeriodMinutes(static_cast<uint16_t>(getGracePeriod(true)));
    selectGracePeriod(state.grace, info->getGracePeriodMinutes());

    // The map goes first, because checkRememberedSlots measures the start positions against its
    // player count.
    setMapFromCache(*info, rememberedMap());
    checkRememberedSlots(*info);

    showPreviewOfSetup();
    refreshSkirmishMapOptions();

    // Without a stored speed the engine's frame limit is the default. The clamp keeps the slider
    // in range: 10 becomes 15 and 100 becomes 61.
    const int32_t position = std::clamp(getSkirmishFPS(skirmishFrameLimit()), SlowestSpeed, FastestSpeed);
    if (state.slider != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(state.slider, WMSG_SLIDER_SET_VALUE, static_cast<WindowMsgData>(position),
                                            0);
    showGameSpeed(position);

    if (state.start != nullptr)
        setGadgetText(state.start, menuText("GUI:Start"));
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const auto at = static_cast<std::size_t>(i);
        for (GameWindow* combo : {state.slots.color[at], state.slots.side[at], state.slots.team[at]})
            if (combo != nullptr)
                combo->enable(true);
    }
    if (layout != nullptr)
        layout->setHidden(false);
    if (state.parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(state.parent);
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);

    // Redrawing is allowed only now that windows, slots and map are in place; earlier notices from
    // filling the boxes changed the setup at most. The call below then does the first full redraw.
    state.refreshAllowed = true;
    refreshSkirmishSlots();
    state.fadeInCountdown = 2;
    state.fadeInArmed = true;
    // Hidden until the fade-in, which Update starts.
    if (state.subParent != nullptr)
        state.subParent->hide(true);
    state.leaving = false;
    state.exit.clear();
}

void SkirmishGameOptionsMenuUpdate(WindowLayout* layout, void* /*userData*/)
{
    SkirmishScreen& state = skirmishScreen();
    if (TheGameLogic != nullptr && TheGameLogic->isInShellGame() && TheGameLogic->getFrame() == 1)
        signalSkirmishEvent("ShellSkirmishEnteredFromGame");
    if (state.fadeInArmed) {
        // Init sets the countdown to 2, so the first Update lowers it to 1, which already meets
        // the test below: focus is set again and the fade becomes pending in that same call.
        --state.fadeInCountdown;
        if (state.fadeInCountdown <= 1) {
            if (state.parent != nullptr && TheWindowManager != nullptr)
                TheWindowManager->setFocus(state.parent);
            state.fadeInPending = true;
            state.fadeInArmed = false;
        }
    }
    // Tested on every update, so a fade that became pending during loading waits and starts on the
    // first update after it; outside loading it starts in the call that made it pending.
    if (state.fadeInPending && (TheGameLogic == nullptr || !TheGameLogic->isLoadingGame())) {
        if (TheTransitionHandler != nullptr)
            TheTransitionHandler->startGroup(AsciiString(SkirmishFadeGroup), true);
        state.fadeInPending = false;
    }
    state.exit.update(layout);
}

void SkirmishGameOptionsMenuShutdown(WindowLayout* layout, void* userData)
{
    signalSkirmishEvent("ShellSkirmishClosed");
    if (TheMouse != nullptr) {
        TheMouse->setCursor(SkirmishCursorArrow);
        TheMouse->showCursorText(UnicodeString(), -1, nullptr, 1.0f);
    }
    ScreenLeaving& exit = skirmishScreen().exit;
    // Runs before isPending is asked, so the answer reflects this shutdown; only a pending exit
    // plays the fade group backwards.
    exit.shutdown(layout, userData);
    if (exit.isPending() && TheTransitionHandler != nullptr)
        TheTransitionHandler->playGroupBackwards(AsciiString(SkirmishFadeGroup));
}

WindowMsgHandledType SkirmishGameOptionsMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                                   WindowMsgData data2)
{
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    // Only the gadget notices below carry their control in data1 (a focus change carries a flag).
    if (message != WMSG_SELECTED && message != WMSG_SELECTED_RIGHT && message != WMSG_SLIDER_TRACK &&
        message != WMSG_COMBOBOX_SELECTED && message != WMSG_ENTRY_DONE && message != WMSG_ENTRY_CHANGED)
        return MSG_IGNORED;
    SkirmishScreen& state = skirmishScreen();
    GameWindow* control = parameterPointer<GameWindow>(data1);
    const int32_t id = controlWindowId(data1);
    switch (message) {
    case WMSG_SELECTED: return skirmishButton(id, control);
    case WMSG_SELECTED_RIGHT:
        if (const int position = skirmishSlotOf(state.positionKeys, id); position >= 0 && skirmishSetup() != nullptr)
            rightClickStartPosition(*skirmishSetup(), position);
        // Redraws after every right click, even one that hit no start position button.
        refreshSkirmishSlots();
        return MSG_HANDLED;
    case WMSG_SLIDER_TRACK:
        // Dragging only updates the label. The speed is read from the slider itself when the game
        // starts or the settings are saved.
        if (id != 0 && id == state.sliderKey)
            showGameSpeed(static_cast<int32_t>(data2));
        return MSG_HANDLED;
    case WMSG_COMBOBOX_SELECTED: skirmishCombo(id, control); return MSG_HANDLED;
    case WMSG_ENTRY_DONE:
    case WMSG_ENTRY_CHANGED:
        // Runs on each edit as well as on completion, so slot 0 has the current name even if Start
        // is clicked without finishing the entry. No refresh follows, since that would write the
        // name back into the entry being typed in.
        if (id != 0 && id == state.nameKey && skirmishSetup() != nullptr)
            if (GameSlot* local = skirmishSetup()->slotAt(0))
                local->setName(textEntryContents(control));
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType SkirmishGameOptionsMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                  WindowMsgData data2)
{
    // The Back button is passed by its full window name, so Escape takes the same path as a click
    // on it, including saving the settings.
    return escapeAsBackButton(window, skirmishName("ButtonBack").c_str(), message, data1, data2);
}
