/*
 * Drives the setup screen of a network game, for the host and for members who joined. Init finds
 * or creates the controls, fills the lobby's current game record from the host's settings or
 * prepares a member's view, and then shows it. Control messages enter through
 * LanGameOptionsMenuSystem and reach handlers that change the record first; the host then sends
 * the whole setup text, while a member sends a single request such as a team number. The refresh
 * functions go the other way, from the record to the controls, and flags in one shared state keep
 * the notices they cause from being sent or from recursing. Shutdown has two stages: it starts the
 * closing animations, and Update finishes once they are done.
 */
#include "GameEngine/GameClient/Menus/LanGameOptionsMenu.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/Money.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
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
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace {

constexpr const char* LanFile = "LanGameOptionsMenu.wnd";
constexpr const char* LanParent = "LanGameOptionsMenuParent";
constexpr const char* LanFadeGroup = "LanGameOptionsFade";
constexpr int32_t LanCursorArrow = 2;
constexpr Color SetupLineWhite = 0xFFFFFFFFu;
constexpr Color AcceptedMarkerColour = 0xFF00FF00u;
// A network game needs at least this many players (humans among them) and teams.
constexpr int NetworkMinimumPlayers = 1;

// Parallel arrays, handed as plain pointers to the shared slot control functions. The first five
// are indexed by player slot, but startPositions is indexed by the position on the map. Entries
// are null where the lookup found no window.
struct LanSlotWindows {
    std::array<GameWindow*, MAX_SLOTS> slot{};
    std::array<GameWindow*, MAX_SLOTS> color{};
    std::array<GameWindow*, MAX_SLOTS> side{};
    std::array<GameWindow*, MAX_SLOTS> team{};
    std::array<GameWindow*, MAX_SLOTS> accept{};
    std::array<GameWindow*, MAX_SLOTS> startPositions{};
};

// The window pointers are valid between resolveLanWindows and forgetLanWindows; outside that span
// they are null.
struct LanOptionsScreen {
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* back = nullptr;
    GameWindow* start = nullptr;
    GameWindow* selectMap = nullptr;
    GameWindow* emote = nullptr;
    GameWindow* chatEntry = nullptr;
    GameWindow* chat = nullptr;
    GameWindow* mapDisplay = nullptr;
    GameWindow* mapWindow = nullptr;
    GameWindow* superweapons = nullptr;
    GameWindow* listPublicly = nullptr;
    GameWindow* cash = nullptr;
    GameWindow* grace = nullptr;
    GameWindow* zoom = nullptr;
    LanSlotWindows slots;

    // Set by Shutdown and watched by Update; cleared when the shutdown is finished or the screen
    // is opened again.
    bool shutdownPending = false;
    // True while Init fills the record and the controls. Changes made meanwhile still reach the
    // record, but the host sends nothing and refreshLanSlots returns at once.
    bool initialising = false;
    // Guards refreshLanSlots against entering itself through notices from the controls it updates.
    bool refreshing = false;
    // The map selection opened over this screen. It outlives forgetLanWindows, which carries it
    // over.
    WindowLayout* mapSelectLayout = nullptr;
};

LanOptionsScreen& lanScreen()
{
    static LanOptionsScreen state;
    return state;
}

// Window names are qualified by their layout file: "ButtonBack" becomes
// "LanGameOptionsMenu.wnd:ButtonBack".
std::string lanName(const char* name)
{
    std::string full(LanFile);
    full += ':';
    full += name;
    return full;
}

GameWindow* findLanWindow(const char* name)
{
    return findMenuWindow(lanScreen().parent, lanName(name).c_str());
}

LANGameInfo* lanGame()
{
    // Asked of the lobby on each use instead of being kept, so callers have to expect null when
    // there is no lobby or no current game.
    return TheGameLobby != nullptr ? TheGameLobby->currentGame() : nullptr;
}

bool lanHosting()
{
    return TheGameLobby != nullptr && TheGameLobby->isHost();
}

const MapCacheEntry* cachedMap(const AsciiString& path)
{
    if (TheMapCache == nullptr || path.isEmpty())
        return nullptr;
    // The cache is searched by lower-case path. Lowering a copy leaves the path in the game record
    // as it was.
    AsciiString key = path;
    key.toLower();
    return TheMapCache->entryForPath(key.str());
}

bool isControl(int32_t id, const GameWindow* window)
{
    // A missing window or an id of 0 matches nothing, so controls absent from the layout drop out
    // of the handlers' comparisons.
    return window != nullptr && id != 0 && id == window->getId();
}

int slotOfControl(const std::array<GameWindow*, MAX_SLOTS>& windows, int32_t id)
{
    // Answers the index in the given array, or -1. For the start position buttons that index is a
    // map position, not a slot.
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (isControl(id, windows[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

// The host's setup text to every member; the slots shown again.
void sendHostSetup()
{
    if (TheGameLobby == nullptr)
        return;
    // The text is built from the record, so a change has to be stored there before this is called.
    TheGameLobby->sendSetupChange(hostSetupText(), false, 0);
    refreshLanSlots();
}

// A member's request to the host ("Color=%d" and the others; the number is the only argument).
void sendMemberRequest(const char* format, int32_t value)
{
    if (TheGameLobby == nullptr)
        return;
    AsciiString request;
    // The format must take exactly one integer: "Team=%d" with 2 gives "Team=2".
    request.format(format, static_cast<int>(value));
    TheGameLobby->sendSetupChange(request, false, 0);
}

// A chat line of the system, in the lobby's own colour for it.
void addSystemLine(const UnicodeString& text)
{
    if (TheGameLobby != nullptr)
        TheGameLobby->showChatLine(UnicodeString(u"SYSTEM"), TheGameLobby->localId(), text, ChatKindSystem);
}

void addChatListLine(const UnicodeString& text)
{
    // Writes straight into this machine's list box, without passing through the lobby as
    // addSystemLine does.
    if (lanScreen().chat != nullptr)
        listBoxAddText(lanScreen().chat, text, SetupLineWhite);
}

void sendChatText(UnicodeString text, int kind)
{
    // Taken by value because it is trimmed here. A line of nothing but white space ends up empty
    // and is not sent.
    text.trim();
    if (text.getLength() > 0 && TheGameLobby != nullptr)
        TheGameLobby->sendChat(text, kind);
}

void showPreviewOfGame()
{
    updateMapPreviewForGame(lanGame(), lanScreen().slots.startPositions.data(), lanScreen().mapWindow);
}

// The option-change rule: accepts reset; the host (after Init) sends the setup.
void optionChanged(LANGameInfo& game)
{
    // Members agreed to the previous settings, so a changed option makes those agreements void.
    game.resetAccepted();
    if (lanHosting() && !lanScreen().initialising)
        sendHostSetup();
}

// ---- windows

void resolveOptionWindows(LANGameInfo& game)
{
    LanOptionsScreen& state = lanScreen();
    state.superweapons = findLanWindow("CheckboxLimitSuperweapons");
    state.listPublicly = findLanWindow("CheckboxListPublicly");
    // Listing a game publicly concerns only the host in internet mode. For him a missing check box
    // is created below the superweapon box; for others an existing one is hidden and disabled.
    const bool internetHost = lobbyInternetMode() && lanHosting();
    if (state.listPublicly == nullptr && internetHost && state.superweapons != nullptr) {
        const AsciiString label("ORV:InternetListPublicly");
        state.listPublicly =
            checkBoxCreateBelow(state.superweapons, AsciiString(lanName("CheckboxListPublicly").c_str()), &label);
    }
    if (state.listPublicly != nullptr) {
        state.listPublicly->hide(!internetHost);
        state.listPublicly->enable(internetHost);
        checkBoxMark(state.listPublicly, TheGameLobby != nullptr && TheGameLobby->isListedPublicly());
    }

    state.cash = findLanWindow("ComboBoxStartingCash");
    fillStartingCashComboBox(state.cash, &game);
    state.grace = findLanWindow("ComboBoxGracePeriod");
    if (state.grace == nullptr) {
        // The new box is placed by the starting cash box or, in a layout without one, by the team
        // box of slot 7.
        GameWindow* besides = state.cash != nullptr ? state.cash : findLanWindow("ComboBoxTeam7");
        state.grace = createGracePeriodComboBox(besides, AsciiString(lanName("ComboBoxGracePeriod").c_str()));
    }
    state.zoom = findLanWindow("ComboBoxMaxZoom");
    // The zoom box is placed relative to the grace period box, so without that one it is not
    // created.
    if (state.zoom == nullptr && state.grace != nullptr) {
        int32_t graceWidth = 0, graceHeight = 0;
        state.grace->getSize(&graceWidth, &graceHeight);
        int32_t chatWidth = 0, chatHeight = 0;
        if (state.chat != nullptr)
            state.chat->getSize(&chatWidth, &chatHeight);
        const int32_t room = graceHeight + 8;
        // Without a cash box the chat list gives up a strip at its top. With a grace box 24 high,
        // room is 32: a list at y 300 and 150 high moves to y 332 with height 118, its bottom edge
        // still at 450. A list of 96 or less is left alone, so that it does not shrink too far.
        if (state.cash == nullptr && state.chat != nullptr && chatHeight > 3 * room) {
            int32_t x = 0, y = 0;
            state.chat->getPosition(&x, &y);
            state.chat->setPosition(x, y + room);
            state.chat->setSize(chatWidth, chatHeight - room);
        }
        state.zoom = createMaxZoomComboBox(state.grace, state.cash, AsciiString(lanName("ComboBoxMaxZoom").c_str()));
    }
    fillGracePeriodComboBox(state.grace, game.getGracePeriodMinutes());
    fillMaxZoomComboBox(state.zoom, game.getMaxZoom());
}

void resolveSlotWindows(LANGameInfo& game)
{
    LanOptionsScreen& state = lanScreen();
    const int local = game.getLocalSlot();
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const auto find = [&](const char* name) {
            return findLanWindow((std::string(name) + std::to_string(i)).c_str());
        };
        state.slots.slot[at] = find("ComboBoxPlayer");
        state.slots.color[at] = find("ComboBoxColor");
        state.slots.side[at] = find("ComboBoxPlayerTemplate");
        state.slots.team[at] = find("ComboBoxTeam");
        state.slots.accept[at] = find("ButtonAccept");
        state.slots.startPositions[at] = find("ButtonMapStartPosition");
        // Slot 0 is the host's, whose marker is shown in the accepted colour from the start; the
        // markers of the other slots begin hidden.
        if (GameWindow* marker = state.slots.accept[at]) {
            if (i == 0)
                marker->setEnabledColor(0, AcceptedMarkerColour);
            else
                marker->hide(true);
        }
        GameWindow* slotCombo = state.slots.slot[at];
        if (slotCombo != nullptr) {
            if (GameWindow* edit = comboBoxEditBox(slotCombo))
                edit->setTooltipFunction(lanGamePlayerTooltip);
            // The local player's box gets one entry, his own name, while the other boxes offer the
            // slot states.
            if (i == local) {
                comboBoxClear(slotCombo);
                const GameSlot* own = game.slotAt(i);
                comboBoxAddText(slotCombo, own != nullptr ? own->getName() : UnicodeString(), SetupLineWhite);
                comboBoxSelect(slotCombo, 0, true);
            } else {
                fillSlotStateComboBox(slotCombo);
            }
        }
        clearSideComboTooltips(state.slots.side[at]);
    }
    // A second pass, because the fill functions take the whole arrays and these are complete only
    // after the first loop.
    for (int i = 0; i < MAX_SLOTS; ++i) {
        fillColorComboBox(i, state.slots.color.data(), &game, false);
        comboBoxSelect(state.slots.color[static_cast<std::size_t>(i)], 0, true);
        fillPlayerTemplateComboBox(i, state.slots.side.data(), &game, true);
        fillTeamComboBox(i, state.slots.team.data(), &game, false);
    }
}

void resolveLanWindows(LANGameInfo& game)
{
    LanOptionsScreen& state = lanScreen();
    // The parent comes first, since findLanWindow searches with it for the rest.
    state.parent = findMenuWindow(nullptr, lanName(LanParent).c_str());
    state.back = findLanWindow("ButtonBack");
    state.start = findLanWindow("ButtonStart");
    state.selectMap = findLanWindow("ButtonSelectMap");
    state.emote = findLanWindow("ButtonEmote");
    state.chatEntry = findLanWindow("TextEntryChat");
    state.chat = findLanWindow("ListboxChatWindowLanGame");
    state.mapDisplay = findLanWindow("TextEntryMapDisplay");
    state.mapWindow = findLanWindow("MapWindow");
    if (state.mapWindow != nullptr)
        state.mapWindow->setTooltipFunction(mapPreviewTooltip);
    // Needs state.chat from above, as the chat list may have to make room for the zoom box.
    resolveOptionWindows(game);
    resolveSlotWindows(game);
}

void forgetLanWindows()
{
    LanOptionsScreen& state = lanScreen();
    WindowLayout* layout = state.layout;
    WindowLayout* overlay = state.mapSelectLayout;
    const bool pending = state.shutdownPending;
    // Resets the window pointers and the two guard flags in one step. The layout, the map overlay
    // and the pending flag are saved around it because the closing sequence still deals with them.
    state = LanOptionsScreen{};
    state.layout = layout;
    state.mapSelectLayout = overlay;
    state.shutdownPending = pending;
}

// ---- set-up at Init

void setUpHostGame(LANGameInfo& game)
{
    // The host sits in slot 0. His colour and side come from the settings; a stored side that is
    // not playable, or none at all, becomes the random one.
    if (GameSlot* own = game.slotAt(0)) {
        own->setColor(getPlayerColor(false));
        const int32_t side = getSettingInt("Lan.PlayerTemplate", -1);
        own->setPlayerTemplate(isPlayableSide(side) ? side : PLAYERTEMPLATE_RANDOM);
        if (own->getPlayerTemplate() < PLAYERTEMPLATE_RANDOM)
            own->setStartPosition(-1);
    }
    game.setMap(getPreferredMap(false));
    Money money;
    money.setAmount(getStartingCash(false));
    game.setStartingMoney(money);
    game.setLimitSuperweapons(getSuperweaponRestrict(false) ? 1 : 0);
    game.setGracePeriodMinutes(static_cast<uint16_t>(getGracePeriod(false)));
    game.setMaxZoom(getMaxZoom(false));
    // Looks up the map just set above. Only a map in this machine's cache supplies a checksum and
    // size and marks the host as having it; otherwise these fields stay as they were.
    if (const MapCacheEntry* entry = cachedMap(game.getMap())) {
        if (GameSlot* own = game.slotAt(0))
            own->setHasMap(true);
        game.setMapChecksum(entry->fileCRC);
        game.setMapFileSize(entry->fileSize);
        game.adjustSlotsForMap();
    }
}

void setUpMemberGame(LANGameInfo& game)
{
    LanOptionsScreen& state = lanScreen();
    // The same button starts the game for the host and accepts the setup for a member, so its
    // label changes here; lanButton makes the same distinction.
    if (state.start != nullptr)
        setGadgetText(state.start, menuText("GUI:Accept"));
    // The game's options belong to the host, so a member sees them disabled.
    for (GameWindow* option : {state.selectMap, state.superweapons, state.cash, state.grace, state.zoom})
        if (option != nullptr)
            option->enable(false);
    // Setting them again recomputes whether this machine has the map.
    game.setMapChecksum(game.getMapCRC());
    game.setMapFileSize(game.getMapSize());
    // Comes after the two setters above, whose result it reports to the lobby.
    if (TheGameLobby != nullptr)
        TheGameLobby->reportMapStatus();
}

// ---- the handlers

void pressStartPosition(LANGameInfo& game, int32_t position)
{
    const int local = game.getLocalSlot();
    // Finds the first slot that has this position; holder stays -1 if the position is free.
    int holder = -1;
    for (int i = 0; i < MAX_SLOTS && holder < 0; ++i)
        if (const GameSlot* slot = game.slotAt(i); slot != nullptr && slot->getStartPosition() == position)
            holder = i;
    if (holder >= 0) {
        const GameSlot* held = game.slotAt(holder);
        // A player may give up his own position, and the host may also move computers; a position
        // held by another human is left alone.
        if (holder != local && !(lanHosting() && held->isComputer()))
            return;
        // Passes the position on to the next eligible slot. If the computer in slot 3 holds
        // position 2 and slot 5 is a computer without one, slot 3 is cleared and slot 5 gets 2.
        // With no such slot the position becomes free, which is also what a member's press on his
        // own position does, as the search answers -1 for members.
        const int next = lanNextSlotWithoutStartPosition(holder + 1);
        // The holder must be cleared first, or setLanStartPosition would refuse the next slot
        // because the position is still taken.
        setLanStartPosition(holder, -1);
        if (next >= 0)
            setLanStartPosition(next, position);
        return;
    }
    // For the host a free position goes to the first eligible slot without one. If there is none,
    // or for a member, the local player moves to it.
    int receiver = lanNextSlotWithoutStartPosition(0);
    if (receiver < 0) {
        receiver = local;
        const GameSlot* own = game.slotAt(local);
        // An observing host does not play, so the first computer is moved in his place.
        if (lanHosting() && own != nullptr && own->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER)
            for (int i = 0; i < MAX_SLOTS; ++i)
                if (const GameSlot* slot = game.slotAt(i); slot != nullptr && slot->isComputer()) {
                    receiver = i;
                    break;
                }
    }
    setLanStartPosition(receiver, position);
}

void rightClickStartPosition(LANGameInfo& game, int32_t position)
{
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = game.slotAt(i);
        if (slot == nullptr || slot->getStartPosition() != position)
            continue;
        // Clears the position without passing it on, under the same rule as a left click: one's
        // own, or a computer's if hosting.
        if (i == game.getLocalSlot() || (lanHosting() && slot->isComputer()))
            setLanStartPosition(i, -1);
        return;
    }
}

void openLanMapSelection()
{
    LanOptionsScreen& state = lanScreen();
    // The stored pointer changes only when an overlay was really opened, so a failed attempt does
    // not lose the previous one.
    if (WindowLayout* opened = openMapSelectOverlay(LanMapSelectLayoutFile, state.mapSelectLayout))
        state.mapSelectLayout = opened;
}

WindowMsgHandledType lanButton(int32_t id, GameWindow* control)
{
    LanOptionsScreen& state = lanScreen();
    LANGameInfo* game = lanGame();
    if (isControl(id, state.back)) {
        // The overlay belongs to this screen and is closed before the game is left.
        closeLanMapSelection();
        if (TheGameLobby != nullptr)
            TheGameLobby->leaveGame();
    } else if (isControl(id, state.emote)) {
        sendChatText(takeEntryText(state.chatEntry), ChatKindEmote);
    } else if (isControl(id, state.selectMap)) {
        openLanMapSelection();
    } else if (isControl(id, state.start)) {
        // Both roles share this button: the host runs the start checks, a member agrees to the
        // current setup.
        if (lanHosting()) {
            lanHostStartGame();
        } else if (TheGameLobby != nullptr) {
            TheGameLobby->acceptSetup();
            enableSlotControls(true, game, state.slots.slot.data(), state.slots.color.data(), state.slots.side.data(),
                               state.slots.team.data(), state.slots.accept.data(), state.start,
                               state.slots.startPositions.data(), -1);
        }
    } else if (isControl(id, state.superweapons) && game != nullptr) {
        game->setLimitSuperweapons(checkBoxIsChecked(control) ? 1 : 0);
        optionChanged(*game);
    } else if (isControl(id, state.listPublicly)) {
        if (TheGameLobby != nullptr)
            TheGameLobby->setListPublicly(checkBoxIsChecked(control));
    } else if (const int position = slotOfControl(state.slots.startPositions, id); position >= 0 && game != nullptr) {
        pressStartPosition(*game, position);
    }
    return MSG_HANDLED;
}

void changeTeam(LANGameInfo& game, int slot, int32_t team)
{
    GameSlot* seat = game.slotAt(slot);
    // An unchanged team stops here, so a box set to the value already in the record causes no
    // message.
    if (seat == nullptr || seat->getTeam() == team)
        return;
    seat->setTeam(team);
    game.resetAccepted();
    // The host publishes the full setup, while a member asks for his team by number, and only once
    // the screen is ready.
    if (lanHosting()) {
        if (!lanScreen().initialising)
            sendHostSetup();
    } else if (isSetupScreenReady()) {
        sendMemberRequest("Team=%d", team);
    }
}

void changeSlotState(LANGameInfo& game, int slot, int32_t entry, int32_t data)
{
    GameSlot* seat = game.slotAt(slot);
    if (seat == nullptr)
        return;
    // Entries 0 to 4 are themselves the slot state, so entry 1 closes the slot. From entry 5 on
    // the state, computer kind and personality are unpacked from the entry's data.
    const int32_t state = entry >= 5 ? slotComboState(static_cast<uint32_t>(data)) : entry;
    const int32_t kind = entry >= 5 ? slotComboComputerKind(static_cast<uint32_t>(data)) : 0;
    const int32_t personality = entry >= 5 ? slotComboPersonality(static_cast<uint32_t>(data)) : 0;
    if (seat->isHumanPlayer()) {
        // The name is copied before the slot is changed, because setState below overwrites it and
        // the lobby needs it to remove the player.
        const UnicodeString name = seat->getName();
        // The lobby sends the member out (his slot opens), then the slot takes the new state.
        if (TheGameLobby != nullptr)
            TheGameLobby->removePlayer(name);
        seat->setState(state, UnicodeString(), 0);
        seat->setComputerKind(kind);
        seat->setComputerPersonality(personality);
        game.resetAccepted();
        if (!lanScreen().initialising)
            sendHostSetup();
        return;
    }
    // Compares all three parts, since two computer entries can share a state and differ only in
    // kind or personality.
    if (seat->getState() == state && seat->getComputerKind() == kind && seat->getPersonality() == personality)
        return;
    const bool wasComputer = seat->isComputer();
    seat->setState(state, UnicodeString(), 0);
    seat->setComputerKind(kind);
    seat->setComputerPersonality(personality);
    const bool isComputer = seat->isComputer();
    // Only a change that involves a computer voids the accepts; switching an empty slot between
    // open and closed does not.
    if (wasComputer || isComputer)
        game.resetAccepted();
    // The side list is filled differently for computers, so it is rebuilt when the slot changes to
    // or from one.
    if (wasComputer != isComputer)
        fillPlayerTemplateComboBox(slot, lanScreen().slots.side.data(), &game, !isComputer);
    if (!lanScreen().initialising)
        sendHostSetup();
}

void lanCombo(int32_t id, GameWindow* combo)
{
    LanOptionsScreen& state = lanScreen();
    LANGameInfo* game = lanGame();
    // The selections made while the windows are filled are not choices.
    if (game == nullptr || !isSetupScreenReady())
        return;
    const int32_t data = comboBoxSelectedData(combo);
    if (isControl(id, state.cash)) {
        Money money;
        money.setAmount(static_cast<uint32_t>(data));
        game->setStartingMoney(money);
        game->resetAccepted();
        if (lanHosting() && !state.initialising)
            sendHostSetup();
    } else if (isControl(id, state.grace)) {
        // Negative data is raised to 0 first, because the cast to 16 bits would turn -1 into
        // 65535.
        game->setGracePeriodMinutes(static_cast<uint16_t>(std::max(data, 0)));
        optionChanged(*game);
    } else if (isControl(id, state.zoom)) {
        // Keeps the zoom between 100 and 125 whatever the box answers: 130 is stored as 125.
        game->setMaxZoom(std::clamp(comboBoxSelectedZoom(combo), 100, 125));
        optionChanged(*game);
    } else if (const int i = slotOfControl(state.slots.color, id); i >= 0) {
        onLanColorChanged(i);
    } else if (const int i = slotOfControl(state.slots.side, id); i >= 0) {
        onLanPlayerTemplateChanged(i);
    } else if (const int i = slotOfControl(state.slots.team, id); i >= 0) {
        changeTeam(*game, i, data);
    } else if (const int i = slotOfControl(state.slots.slot, id); i >= 0) {
        // Only the host may change who sits in a slot, and not his own, whose box holds just his
        // name.
        if (lanHosting() && i != game->getLocalSlot())
            changeSlotState(*game, i, comboBoxSelection(combo), data);
    }
}

} // namespace

// ---- the lobby's calls

void refreshLanSlots()
{
    LanOptionsScreen& state = lanScreen();
    LANGameInfo* game = lanGame();
    // Before the screen is ready the window pointers may be unset, and during Init the record is
    // still being filled.
    if (!isSetupScreenReady() || state.initialising || state.refreshing || game == nullptr)
        return;
    // Updating the controls can raise selection notices whose handlers lead back here; the flag
    // ends that loop.
    state.refreshing = true;
    updateSlotControls(game, state.slots.slot.data(), state.slots.color.data(), state.slots.side.data(),
                       state.slots.team.data(), state.slots.accept.data(), state.start,
                       state.slots.startPositions.data());
    labelStartPositionButtons(game, state.slots.startPositions.data(), false);
    state.refreshing = false;
}

void refreshLanMapOptions()
{
    LanOptionsScreen& state = lanScreen();
    LANGameInfo* game = lanGame();
    if (game == nullptr || !isSetupScreenReady())
        return;
    const GameSlot* own = game->slotAt(game->getLocalSlot());
    const MapCacheEntry* entry = cachedMap(game->getMap());
    UnicodeString text;
    // The map's display name is used only if the local player has the map; otherwise the file name
    // serves, as everything after the last backslash: "Maps\Foo\Foo.map" shows "Foo.map".
    if (entry != nullptr && own != nullptr && own->hasMap()) {
        text = entry->displayName;
    } else {
        const std::string path(game->getMap().str());
        const std::size_t slash = path.rfind('\\');
        text.setFromAscii(AsciiString(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1));
    }
    if (state.mapDisplay != nullptr) {
        // The text field doubles as the memory of the map last shown, so the preview is rebuilt
        // only when the name differs. The comparison must come before the new text is put in.
        if (!(textEntryContents(state.mapDisplay) == text))
            showPreviewOfGame();
        textEntryPut(state.mapDisplay, text);
    }
    selectGracePeriod(state.grace, game->getGracePeriodMinutes());
    selectMaxZoom(state.zoom, game->getMaxZoom());
    checkBoxMark(state.superweapons, game->getSuperweaponRestriction() != 0);
    // Each entry's data is its amount, stored in the pointer value. If no entry equals the game's
    // cash, the selection stays as it is.
    if (state.cash != nullptr)
        for (int32_t i = 0; i < comboBoxEntryCount(state.cash); ++i)
            if (static_cast<uint32_t>(reinterpret_cast<intptr_t>(comboBoxDataAt(state.cash, i))) ==
                game->getStartingMoney().countMoney()) {
                comboBoxSelect(state.cash, i, false);
                break;
            }
}

void enableLanStartButtons(bool enable)
{
    LanOptionsScreen& state = lanScreen();
    for (GameWindow* button : {state.start, state.selectMap})
        if (button != nullptr)
            button->enable(enable);
}

void onLanMapChanged(int32_t how)
{
    // Both accepted values renew the preview, but only 0 goes on to reset the setup; other values
    // are ignored.
    if (how < 0 || how > 1)
        return;
    showPreviewOfGame();
    LANGameInfo* game = lanGame();
    if (how != 0 || game == nullptr)
        return;
    game->resetAccepted();
    refreshLanMapOptions();
    refreshLanSlots();
    // Old positions mean nothing on a new map. They are cleared directly in the slots instead of
    // through setLanStartPosition, so a single setup goes out afterwards rather than one per slot.
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (GameSlot* slot = game->slotAt(i))
            slot->setStartPosition(-1);
    sendHostSetup();
}

void closeLanMapSelection()
{
    closeMapSelectOverlay(lanScreen().mapSelectLayout);
}

// ---- slot rules

int lanNextSlotWithoutStartPosition(int first)
{
    LANGameInfo* game = lanGame();
    // Members always get -1 here, because only the host hands positions to other slots.
    if (game == nullptr || !lanHosting())
        return -1;
    const int local = game->getLocalSlot();
    for (int i = std::max(first, 0); i < MAX_SLOTS; ++i) {
        const GameSlot* slot = game->slotAt(i);
        if (slot == nullptr || slot->getStartPosition() != -1)
            continue;
        // Eligible are the host himself, unless he observes, and computers. Other humans choose
        // their own position and are passed over.
        if ((i == local && slot->getPlayerTemplate() != PLAYERTEMPLATE_OBSERVER) || slot->isComputer())
            return i;
    }
    return -1;
}

void setLanStartPosition(int slot, int32_t position)
{
    LANGameInfo* game = lanGame();
    GameSlot* seat = game != nullptr ? game->slotAt(slot) : nullptr;
    if (seat == nullptr || seat->getStartPosition() == position)
        return;
    // Two slots may not share a position, while -1, meaning none, is open to any number of them.
    if (position >= 0 && game->isStartPositionTaken(position, slot))
        return;
    seat->setStartPosition(position);
    if (lanHosting()) {
        // During Init the record alone changes and the accepts are kept.
        if (!lanScreen().initialising) {
            game->resetAccepted();
            sendHostSetup();
        }
    } else if (isSetupScreenReady()) {
        sendMemberRequest("StartPos=%d", seat->getStartPosition());
    }
}

void onLanColorChanged(int slot)
{
    LANGameInfo* game = lanGame();
    GameSlot* seat = game != nullptr ? game->slotAt(slot) : nullptr;
    if (seat == nullptr)
        return;
    const int32_t colour = comboBoxSelectedData(lanScreen().slots.color[static_cast<std::size_t>(slot)]);
    if (colour == seat->getColor())
        return;
    const int colours = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorCount() : 0;
    // Real colours, from 0 to colorCount() - 1, are exclusive. A value outside that range, such as
    // -1, skips the test and may be held by several slots.
    if (colour >= 0 && colour < colours && game->isColorTaken(colour, slot)) {
        refreshLanSlots(); // the box shows the slot's own colour again
        return;
    }
    // Unlike a change of team or side, a new colour does not void the accepts.
    seat->setColor(colour);
    if (lanHosting()) {
        if (!lanScreen().initialising)
            sendHostSetup();
    } else if (slot == game->getLocalSlot() && isSetupScreenReady()) {
        sendMemberRequest("Color=%d", colour);
    }
}

void onLanPlayerTemplateChanged(int slot)
{
    LanOptionsScreen& state = lanScreen();
    LANGameInfo* game = lanGame();
    GameSlot* seat = game != nullptr ? game->slotAt(slot) : nullptr;
    if (seat == nullptr)
        return;
    const auto at = static_cast<std::size_t>(slot);
    const int32_t side = comboBoxSelectedData(state.slots.side[at]);
    const int32_t old = seat->getPlayerTemplate();
    // Stops notices that merely repeat the side already stored, which would otherwise reset the
    // accepts.
    if (side == old)
        return;
    seat->setPlayerTemplate(side);
    // Values below PLAYERTEMPLATE_RANDOM hold no place on the map.
    if (side < PLAYERTEMPLATE_RANDOM)
        seat->setStartPosition(-1);
    // Colour, team and position are given up both on becoming an observer and on ceasing to be
    // one.
    if (old == PLAYERTEMPLATE_OBSERVER || side == PLAYERTEMPLATE_OBSERVER) {
        // The record first, so the boxes' notices find nothing left to change or send.
        seat->setColor(-1);
        seat->setTeam(-1);
        seat->setStartPosition(-1);
        comboBoxSelect(state.slots.color[at], 0, true);
        comboBoxSelect(state.slots.team[at], 0, true);
    }
    // Reset once, after the slot has its final values, and then published once.
    game->resetAccepted();
    if (lanHosting()) {
        if (!state.initialising)
            sendHostSetup();
    } else if (isSetupScreenReady()) {
        sendMemberRequest("PlayerTemplate=%d", side);
    }
}

void lanHostStartGame()
{
    LanOptionsScreen& state = lanScreen();
    LANGameInfo* game = lanGame();
    if (game == nullptr || TheGameLobby == nullptr)
        return;
    // Pressing start counts as the host's agreement, so the check for missing accepts further down
    // does not stop at him.
    if (GameSlot* host = game->slotAt(0))
        host->setAccepted();
    int players = 0, humans = 0;
    std::set<int32_t> teams;
    int withoutTeam = 0;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = game->slotAt(i);
        // Observers and empty slots are left out, so they use up no place on the map and do not
        // count as a team.
        if (slot == nullptr || !slot->hasPlayer() || slot->getPlayerTemplate() == PLAYERTEMPLATE_OBSERVER)
            continue;
        ++players;
        humans += slot->isHumanPlayer() ? 1 : 0;
        // A player without a team fights alone and counts as a team of his own: teams 0, 0, -1 and
        // -1 give one entry in the set plus two, so three teams.
        if (slot->getTeam() < 0)
            ++withoutTeam;
        else
            teams.insert(slot->getTeam());
    }
    const MapCacheEntry* entry = cachedMap(game->getMap());
    // A map missing from the cache is refused like one that is too small, with 0 as its number of
    // players. After this check entry is not null, which the code below relies on.
    if (entry == nullptr || entry->numPlayers < players) {
        UnicodeString line;
        line.format(menuText("LAN:TooManyPlayers"), entry != nullptr ? static_cast<int>(entry->numPlayers) : 0);
        addSystemLine(line);
        return;
    }
    if (humans == 0) {
        addSystemLine(menuText("GUI:NeedHumanPlayers"));
        return;
    }
    if (players < NetworkMinimumPlayers) {
        UnicodeString line;
        line.format(menuText("LAN:NeedMorePlayers"), players);
        addSystemLine(line);
        return;
    }
    const int teamCount = static_cast<int>(teams.size()) + withoutTeam;
    if (teamCount < NetworkMinimumPlayers) {
        addSystemLine(menuText("LAN:NeedMoreTeams"));
        return;
    }
    // One single team is no obstacle; the players are just told that it is a sandbox game.
    if (teamCount < 2)
        addSystemLine(menuText("GUI:SandboxMode"));

    // A map that is not official can be sent to members, so lacking it does not hold up the start.
    const bool transferable = !entry->isOfficial;
    bool everyoneAccepted = true;
    bool everyoneHasMap = true;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = game->slotAt(i);
        if (slot == nullptr || !slot->isHumanPlayer() || slot->isAccepted())
            continue;
        // One human without an accept is enough to prevent an immediate start; computers are not
        // asked.
        everyoneAccepted = false;
        if (!transferable && !slot->hasMap()) {
            // Player and map names are arguments of the text, never its format.
            UnicodeString line;
            line.format(menuText("GUI:PlayerNoMap"), slot->getName(), entry->displayName);
            addChatListLine(line);
            everyoneHasMap = false;
        }
    }
    // Nobody may join any more, so slots still open are closed and their boxes set to entry 1, the
    // closed state.
    if (everyoneAccepted) {
        for (int i = 0; i < MAX_SLOTS; ++i) {
            GameSlot* slot = game->slotAt(i);
            if (slot == nullptr || !slot->isOpen())
                continue;
            slot->setState(SLOT_CLOSED, UnicodeString(), 0);
            comboBoxSelect(state.slots.slot[static_cast<std::size_t>(i)], 1, false);
        }
        const int32_t seconds = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->startCountdownTimer : 0;
        // A countdown of 0, or missing settings, starts the game at once.
        if (seconds != 0)
            TheGameLobby->countdownTick(seconds);
        else
            TheGameLobby->startGameNow();
        // Prevents a second start or a change of map once the game is on its way.
        enableLanStartButtons(false);
        return;
    }
    // Accepts are missing but no member is held up by an official map he lacks, so the players are
    // notified of the wish to start. Otherwise the lines added above name those without the map
    // and nothing more happens.
    if (everyoneHasMap) {
        addChatListLine(menuText("GUI:NotifiedStartIntent"));
        TheGameLobby->acceptSetup();
    }
}

void lanGamePlayerTooltip(GameWindow* window, WinInstanceData* /*instance*/, uint32_t /*mousePosition*/)
{
    if (TheMouse == nullptr || window == nullptr)
        return;
    LanOptionsScreen& state = lanScreen();
    int slot = -1;
    for (int i = 0; i < MAX_SLOTS && slot < 0; ++i) {
        GameWindow* combo = state.slots.slot[static_cast<std::size_t>(i)];
        // Init installs this callback on the edit box inside the combo box, so the window may be
        // either of the two.
        if (combo != nullptr && (combo == window || comboBoxEditBox(combo) == window))
            slot = i;
    }
    if (slot < 0)
        return;
    LANGameInfo* game = lanGame();
    const LANGameSlot* seat = game != nullptr ? game->getLANSlot(slot) : nullptr;
    UnicodeString text;
    // Open, closed and computer slots pass on an empty text.
    if (seat != nullptr && seat->isHumanPlayer())
        text.format(menuText("TOOLTIP:LANPlayer"), seat->getName(), seat->player.loginName, seat->player.computerName);
    TheMouse->showCursorText(text, -1, nullptr, 1.0f);
}

// ---- the layout's callbacks

void LanGameOptionsMenuInit(WindowLayout* layout, void* /*userData*/)
{
    LanOptionsScreen& state = lanScreen();
    LANGameInfo* game = lanGame();
    // The game was already under way when this screen came up again, so it leaves the stack before
    // any state or window is touched.
    if (game != nullptr && game->isInProgress()) {
        // Back from the game: the lobby screen below takes over.
        if (TheShell != nullptr)
            TheShell->popImmediate();
        return;
    }
    state.layout = layout;
    state.initialising = true;
    state.shutdownPending = false;
    setLobbyScreenLeaving(false);
    if (game == nullptr) {
        state.initialising = false;
        return;
    }
    // Not ready while the boxes are being filled, so lanCombo ignores their notices. It must be
    // ready again before refreshLanMapOptions, which otherwise returns at once.
    setSetupScreenReady(false);
    resolveLanWindows(*game);
    setSetupScreenReady(true);

    if (state.chat != nullptr)
        listBoxClear(state.chat);
    if (state.chatEntry != nullptr)
        textEntryPut(state.chatEntry, UnicodeString());
    // Brought up to date before the host and member set-up below, which depend on which maps are
    // present.
    if (TheMapCache != nullptr)
        TheMapCache->refresh();

    const bool host = lanHosting();
    if (host)
        setUpHostGame(*game);
    else
        setUpMemberGame(*game);
    refreshLanSlots();
    refreshLanMapOptions();

    // The host keeps the colour, side and team boxes of slot 0 usable; a member starts with the
    // boxes of every slot disabled.
    for (int i = host ? 1 : 0; i < MAX_SLOTS; ++i) {
        const auto at = static_cast<std::size_t>(i);
        for (GameWindow* combo : {state.slots.color[at], state.slots.side[at], state.slots.team[at]})
            if (combo != nullptr)
                combo->enable(false);
        if (!host && state.slots.slot[at] != nullptr)
            state.slots.slot[at]->enable(false);
    }
    if (layout != nullptr)
        layout->setHidden(false);
    if (state.parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(state.parent);
    // From here on changes are sent and refreshLanSlots takes effect, so this has to come before
    // the calls below.
    state.initialising = false;

    if (host && TheGameLobby != nullptr) {
        // The first setup of the game, sent once here because sending was held back throughout
        // Init.
        TheGameLobby->sendSetupChange(hostSetupText(), false, 0);
        TheGameLobby->announceGameNow();
    }
    refreshLanSlots();
    showPreviewOfGame();
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->startGroup(AsciiString(LanFadeGroup), false);
}

void LanGameOptionsMenuUpdate(WindowLayout* /*layout*/, void* /*userData*/)
{
    const LanOptionsScreen& state = lanScreen();
    // Waits for both the shell's animation and the fade group; without a transition handler the
    // shell alone decides.
    if (state.shutdownPending && TheShell != nullptr && TheShell->isTransitionDone() &&
        (TheTransitionHandler == nullptr || TheTransitionHandler->allDone()))
        finishLanGameOptionsShutdown();
}

void LanGameOptionsMenuShutdown(WindowLayout* layout, void* userData)
{
    LanOptionsScreen& state = lanScreen();
    if (TheMouse != nullptr) {
        TheMouse->setCursor(LanCursorArrow);
        TheMouse->showCursorText(UnicodeString(), -1, nullptr, 1.0f);
    }
    // From now on box notices and slot refreshes are ignored, although the windows stay until the
    // animation has ended.
    setSetupScreenReady(false);
    state.layout = layout;
    state.shutdownPending = true;
    // An immediate shutdown finishes within this call and plays no animation. Otherwise
    // shutdownPending stays set and Update finishes later.
    if (shutdownImmediately(userData)) {
        finishLanGameOptionsShutdown();
        return;
    }
    if (TheShell != nullptr)
        TheShell->reverseAnimateWindow();
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->playGroupBackwards(AsciiString(LanFadeGroup));
    if (TheGameLobby != nullptr)
        TheGameLobby->cancelCountdown();
}

void finishLanGameOptionsShutdown()
{
    LanOptionsScreen& state = lanScreen();
    WindowLayout* layout = state.layout;
    // The overlay is closed before the screen lets go of its own windows.
    closeLanMapSelection();
    // Cleared before forgetLanWindows, which would carry a pending flag over and let Update finish
    // a second time.
    state.shutdownPending = false;
    forgetLanWindows();
    if (layout != nullptr)
        layout->setHidden(true);
    // Reported last, when no window pointer of the screen is held any more.
    if (TheShell != nullptr)
        TheShell->shutdownComplete(layout);
}

WindowMsgHandledType LanGameOptionsMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2)
{
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    if (message != WMSG_SELECTED && message != WMSG_SELECTED_RIGHT && message != WMSG_COMBOBOX_SELECTED &&
        message != WMSG_ENTRY_DONE)
        return MSG_IGNORED;
    // While the screen is leaving, clicks and choices are claimed without effect, so nothing is
    // sent for a game being left.
    if (lobbyScreenLeaving())
        return MSG_HANDLED;
    GameWindow* control = parameterPointer<GameWindow>(data1);
    const int32_t id = controlWindowId(data1);
    switch (message) {
    case WMSG_SELECTED: return lanButton(id, control);
    case WMSG_SELECTED_RIGHT:
        // Right clicks matter only on start position buttons; on other controls they are claimed
        // and do nothing.
        if (const int position = slotOfControl(lanScreen().slots.startPositions, id);
            position >= 0 && lanGame() != nullptr)
            rightClickStartPosition(*lanGame(), position);
        return MSG_HANDLED;
    case WMSG_COMBOBOX_SELECTED: lanCombo(id, control); return MSG_HANDLED;
    case WMSG_ENTRY_DONE:
        // Enter in the chat entry sends a normal line; the emote button sends the same entry's
        // text as an emote.
        if (isControl(id, lanScreen().chatEntry))
            sendChatText(takeEntryText(lanScreen().chatEntry), ChatKindNormal);
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType LanGameOptionsMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2)
{
    // A leaving screen no longer turns Escape into the Back button, which would ask to leave the
    // game again.
    if (lobbyScreenLeaving())
        return MSG_IGNORED;
    return escapeAsBackButton(window, lanName("ButtonBack").c_str(), message, data1, data2);
}
