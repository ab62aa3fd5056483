// The lobby's game setup: the outcome of joining and hosting, leaving, accepting, the map status,
// the members' wishes and the host's setup text.

#include "GameEngine/Network/Lobby/GameLobby.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"
#include "GameEngine/Network/Lobby/LobbySetupRules.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/MapPaths.h"
#include "GameEngine/Settings/SettingsStore.h"

#include <charconv>
#include <string>
#include <string_view>

namespace {

constexpr const char* SetupScreenLayout = "Menus/LanGameOptionsMenu.wnd";
constexpr int MaxSetupRequestBytes = 120;
constexpr int LowestNatBehavior = 1;
constexpr int HighestNatBehavior = 64;

UnicodeString unicodeOf(std::string_view text)
{
    return unicodeFromUtf8(text);
}

// The remembered template when a player may start with it: an index of the store whose template
// has a starting building; else random.
int rememberedPlayerTemplate()
{
    const int remembered = getPlayerTemplate(false);
    // The saved index can be out of range for the templates loaded now, so it is tested before
    // templateAt sees it. Negative values also end as random.
    if (remembered < 0 || remembered >= playerTemplateCount() || ThePlayerTemplateStore == nullptr)
        return PLAYERTEMPLATE_RANDOM;
    const PlayerTemplate* found = ThePlayerTemplateStore->templateAt(remembered);
    return found != nullptr && !found->getStartingBuilding().isEmpty() ? remembered : PLAYERTEMPLATE_RANDOM;
}

int rememberedColor()
{
    // The setting may hold a color the present range no longer has. The fallback -1 is a value
    // applyWish accepts from any number of seats, since its test for taken colors leaves -1 out.
    const int remembered = getPlayerColor(false);
    return remembered >= 0 && remembered < SetupValueRanges::current().colorCount ? remembered : -1;
}

// The name a map-status line shows for the map, and whether the host can send the map: the cache's
// display name and not an official map; else the path's last part and below the user map folder.
struct MapNaming {
    UnicodeString name;
    bool transferable = false;
};

MapNaming mapNaming(const AsciiString& path)
{
    // The cache entry decides both values when there is one. Without it the name has to come from
    // the path itself.
    const MapCacheEntry* entry = TheMapCache != nullptr ? TheMapCache->entryForPath(path.str()) : nullptr;
    if (entry != nullptr)
        return {entry->displayName, !entry->isOfficial};
    const std::string_view whole(path.str(), std::size_t(path.getLength()));
    // Only a backslash splits the path: "Maps\Alpine\Alpine.map" gives "Alpine.map", and a path
    // without one is shown whole.
    const std::size_t slash = whole.rfind('\\');
    return {unicodeOf(slash == std::string_view::npos ? whole : whole.substr(slash + 1)), isUserMap(whole)};
}

} // namespace

// The result is a key for gameText, not text to show. Codes without a case, such as 5 and 10,
// share the unknown-error key with everything out of range.
const char* joinResultText(int code)
{
    switch (code) {
    case 0: return "LAN:OK";
    case 1: return "LAN:ErrorTimeout";
    case 2: return "LAN:ErrorGameFull";
    case 3: return "LAN:ErrorDuplicateName";
    case 4: return "LAN:ErrorCRCMismatch";
    case 6: return "LAN:ErrorGameStarted";
    case 7: return "LAN:ErrorGameExists";
    case 8: return "LAN:ErrorGameGone";
    case 9: return "LAN:ErrorBusy";
    case 11: return "ORV:LanErrorVersion";
    case 12: return "ORV:LanErrorData";
    case 13: return "ORV:LanErrorHostKey";
    case 14: return "ORV:LanErrorNotFound";
    default: return "LAN:ErrorUnknown";
    }
}

// Rotates the sum left by one bit before each byte is added, so the order of the characters
// counts: "AB" gives 65, then 130 + 66 = 196, while "BA" gives 66, then 132 + 65 = 197. The cast
// to uint8_t keeps bytes above 127 from being added as negative numbers where char is signed. An
// empty path gives 0.
uint32_t mapPathChecksum(const AsciiString& path)
{
    uint32_t sum = 0;
    for (int i = 0; i < path.getLength(); ++i)
        sum = ((sum << 1) | (sum >> 31)) + static_cast<uint8_t>(path.str()[i]);
    return sum;
}

// Sums the path as portableMapPath returns it for this machine's user data folder, not the local
// path as it stands. Both ends of a comparison must go through this function, as a sum over the
// raw path can differ.
uint32_t mapStatusChecksum(const AsciiString& mapPath)
{
    const AsciiString userData(TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder().c_str()
                                                                : "");
    return mapPathChecksum(portableMapPath(mapPath, userData));
}

// ---- Joining and hosting

void GameLobby::onJoinResult(int32_t result, LANGameInfo* game)
{
    // Each wish goes out as its own "Key=Value" text because applyWish reads one pair per text.
    // sendSetupChange drops them all unless the lobby is already in the game.
    if (result == 0) {
        screens().setScreenChangePending(true);
        screens().pushScreen(AsciiString(SetupScreenLayout));
        AsciiString wish;
        wish.format("PlayerTemplate=%d", rememberedPlayerTemplate());
        sendSetupChange(wish, false, 0);
        wish.format("Color=%d", rememberedColor());
        sendSetupChange(wish, false, 0);
        // The two names are also stored in the member's own seat at once, as applyWish takes them
        // before its test for the host.
        wish.format("User=%s", m_loginName.str());
        sendSetupChange(wish, false, 0);
        wish.format("Host=%s", m_computerName.str());
        sendSetupChange(wish, false, 0);
        // 1 is the lowest behavior applyWish lets through.
        wish.format("NAT=%d", 1);
        sendSetupChange(wish, false, 0);
        // A game joined from the list holds the host's map already, so no later setup text changes
        // it: the member says now whether it has the map.
        if (game != nullptr && !game->getMap().isEmpty() && !(game->getMap() == "NOMAP"))
            reportMapStatus();
        return;
    }
    if (result == JoinBusy)
        return; // another join or game is under way
    UnicodeString text = gameText(joinResultText(result));
    // The stored detail is added for these two results only, so text left in m_joinFailureDetail
    // does not show up under another error.
    if ((result == JoinTimeout || result == JoinOtherVersion) && !m_joinFailureDetail.isEmpty()) {
        text += u"\n\n";
        text += m_joinFailureDetail;
    }
    // A data mismatch gets the mod explanation only when the two mod lists differ. When they
    // match, the difference lies elsewhere and the general text stays.
    if (result == JoinOtherData && game != nullptr) {
        const AsciiString hostMods = game->getModList();
        const AsciiString ownMods =
            TheArchiveFileSystem != nullptr ? TheArchiveFileSystem->mountedModList() : AsciiString();
        if (!modListsMatch(std::string_view(hostMods.str(), std::size_t(hostMods.getLength())),
                           std::string_view(ownMods.str(), std::size_t(ownMods.getLength())))) {
            UnicodeString detail;
            const UnicodeString none = gameText("ORV:ModsNoneShort");
            detail.format(gameText("ORV:LanModsDetail"), modListDisplayText(hostMods, none),
                          modListDisplayText(ownMods, none));
            text = gameText("ORV:LanErrorMods");
            text += u"\n\n";
            text += detail;
        }
    }
    screens().showOkMessage(gameText("LAN:JoinFailed"), text);
}

void GameLobby::onCreateResult(int32_t result)
{
    if (result == 0) {
        screens().setScreenChangePending(true);
        screens().pushScreen(AsciiString(SetupScreenLayout));
        leaveLobby();
        return;
    }
    // The failure is told as a line in the lobby's chat box, which has a use only while the player
    // is in the lobby.
    if (!m_inLobby)
        return;
    const char* key = result == 7 ? "LAN:ErrorGameExists" : result == JoinBusy ? "LAN:ErrorBusy" : "LAN:ErrorUnknown";
    screens().addChatLine(LobbyChatBox::LanLobby, UnicodeString(), gameText(key), WhiteColor, false);
}

// ---- Leaving

void GameLobby::leaveGame()
{
    // The order matters from here on: the leave message and onPlayerLeft need the current game, so
    // they come before m_currentGame is cleared.
    if (!inGame())
        return;
    LobbyMessage leave;
    leave.type = LobbyKind::Leave;
    if (isHost()) {
        // The leave goes out twice, so that the loss of one copy does not hide it from the others.
        sendToMembers(leave, 0);
        sendToMembers(leave, 0);
        setPublicListing(false);
    } else {
        sendToHost(leave);
        sendToHost(leave);
    }
    // With the player's own name this saves his choices and closes the setup screen. In a running
    // match it returns at once and does neither.
    onPlayerLeft(m_playerName);
    deleteMatchNetwork();
    // The pointer is kept in a local because removeGame still needs it after m_currentGame is
    // null. withdrawMatchRecord comes before the removal, so TheGameInfo does not go on naming a
    // game that has left the list.
    LANGameInfo* game = m_currentGame;
    withdrawMatchRecord(game);
    m_currentGame = nullptr;
    m_games.removeGame(game);
    m_inLobby = true;
    m_lobbyScreenActive = true;
    m_localId = defaultLocalAddress();
    dropGameTransport();
    resetSession();
}

// Closes the setup screen but does not itself clear m_currentGame or reset the session.
void GameLobby::onHostLeft()
{
    if (!inGame())
        return;
    screens().setScreenChangePending(true);
    screens().popScreen();
}

// Handles two cases by name: the local player's own leave, which saves his choices and closes the
// screen, and another player's, where the host redraws the slots and sends the setup again. A
// member does nothing for another player, since the host's next setup text tells him.
void GameLobby::onPlayerLeft(const UnicodeString& name)
{
    if (!inGame() || m_currentGame->isInProgress())
        return;
    if (name == m_playerName) {
        const GameSlot* own = m_currentGame->slotAt(m_currentGame->getLocalSlot());
        // The slot is read before the screen closes, and only in the setup phase. The map is saved
        // by the host alone, as a member did not choose it.
        if (m_currentGame->isInSetup() && own != nullptr) {
            setPlayerTemplate(false, own->getPlayerTemplate());
            setPlayerColor(false, own->getColor());
            if (isLocalHostGame(m_currentGame))
                setPreferredMap(false, m_currentGame->getMap());
            saveUserSettings();
        }
        screens().setScreenChangePending(true);
        screens().popScreen();
        return;
    }
    if (isHost()) {
        screens().refreshSetupSlots();
        sendSetupChange(hostSetupText(), false, 0);
    }
}

void GameLobby::setActive(bool active)
{
    // m_appActive still holds the old state here, so the message goes out only on the change from
    // active to inactive, not on repeated calls. The host has no acceptance to withdraw with
    // anyone.
    if (!active && m_appActive && inGame() && !isHost()) {
        LobbyMessage withdrawn;
        withdrawn.type = LobbyKind::Accept;
        withdrawn.flag = false;
        sendToHost(withdrawn);
    }
    m_appActive = active;
}

// ---- Accepting and the map status

void GameLobby::acceptSetup()
{
    if (!inGame())
        return;
    LobbyMessage accept;
    accept.type = LobbyKind::Accept;
    accept.flag = true;
    // The same message means different things by direction: from a member it is his acceptance,
    // from the host it is the call to get ready that onAcceptReceived shows at the members.
    if (isHost())
        sendToMembers(accept, 0);
    else
        sendToHost(accept);
}

void GameLobby::onAcceptReceived(uint32_t playerId, bool accepted)
{
    if (m_currentGame == nullptr)
        return;
    if (isHost()) {
        GameSlot* slot = m_currentGame->slotAt(slotOfPlayer(playerId));
        if (slot == nullptr)
            return;
        // An acceptance is set on whatever slot was found, but a withdrawal counts for human slots
        // only, so other slots stay accepted.
        if (accepted)
            slot->setAccepted();
        else if (slot->isHumanPlayer())
            slot->unAccept();
        sendSetupChange(hostSetupText(), false, 0);
        screens().refreshSetupSlots();
        return;
    }
    // Slot 0 is the host's. An acceptance from any other address is ignored at a member.
    if (playerId == m_currentGame->slotAt(0)->getAddress())
        showSystemLine(gameText("GUI:HostWantsToStart"));
}

void GameLobby::reportMapStatus()
{
    if (!inGame())
        return;
    GameSlot* own = m_currentGame->slotAt(m_currentGame->getLocalSlot());
    if (own == nullptr)
        return;
    const AsciiString& map = m_currentGame->getMap();
    // A member has the map when its map cache knows it; the host chose it from its own.
    if (!isHost()) {
        own->setHasMap(TheMapCache != nullptr && TheMapCache->entryForPath(map.str()) != nullptr);
        LobbyMessage status;
        status.type = LobbyKind::MapStatus;
        status.flag = own->hasMap();
        // The checksum tells which map the answer is about, so an answer can be told apart from
        // one for a map chosen earlier.
        status.values[0] = mapStatusChecksum(map);
        sendToHost(status);
    }
    // For the host the flag is whatever the slot already holds, as the lookup above runs for
    // members only.
    if (own->hasMap())
        return;
    const MapNaming naming = mapNaming(map);
    UnicodeString line;
    line.format(gameText(naming.transferable ? "GUI:LocalPlayerNoMapWillTransfer" : "GUI:LocalPlayerNoMap"),
                naming.name);
    showSystemLine(line);
}

// Takes a member's report at the host and shows a chat line only when the map is missing. The
// transferable test chooses the wording and starts no transfer here.
void GameLobby::onMapStatus(uint32_t playerId, bool hasMap)
{
    if (!inGame() || !isHost())
        return;
    GameSlot* slot = m_currentGame->slotAt(slotOfPlayer(playerId));
    if (slot == nullptr)
        return;
    slot->setHasMap(hasMap);
    if (!hasMap) {
        const MapNaming naming = mapNaming(m_currentGame->getMap());
        UnicodeString line;
        line.format(gameText(naming.transferable ? "GUI:PlayerNoMapWillTransfer" : "GUI:PlayerNoMap"), slot->getName(),
                    naming.name);
        showSystemLine(line);
    }
    screens().refreshSetupSlots();
}

// ---- The setup text and the wishes

void GameLobby::sendSetupChange(const AsciiString& text, bool, uint32_t targetPlayerId)
{
    // The text means two things: at the host it is the whole setup, at a member a single wish. In
    // both cases it is then applied locally through onSetupChange.
    if (!inGame())
        return;
    if (isHost()) {
        // The revision rises only when the text differs from the last one, so sending an unchanged
        // setup again keeps its number.
        if (!(text == m_hostState.setupText)) {
            ++m_hostState.revision;
            m_hostState.setupText = text;
        }
        sendSetupText(targetPlayerId);
    } else if (text.getLength() <= MaxSetupRequestBytes) {
        LobbyMessage request;
        request.type = LobbyKind::SetupRequest;
        request.text = text.str();
        sendToHost(request);
    }
    // A player without a seat gets -1 and applies nothing. At the host this local pass ends at
    // applyWish's test for the own id, which keeps sendSetupChange and applyWish from calling each
    // other without end.
    const int own = slotOfPlayer(m_localId);
    if (own >= 0)
        onSetupChange(m_localId, own, text);
}

void GameLobby::onSetupChange(uint32_t playerId, int slot, const AsciiString& text)
{
    // The sender must hold the slot he writes for: the address in the slot has to equal playerId.
    // Once the match is in progress no change is taken.
    if (m_currentGame == nullptr || slot < 0 || slot >= MAX_SLOTS || m_currentGame->isInProgress() ||
        m_currentGame->slotAt(slot)->getAddress() != playerId)
        return;
    // Text for slot 0 is a whole setup only when it reaches a member. The host's own text and
    // every other slot's text are single wishes to applyWish.
    if (slot != 0 || isLocalHostGame(m_currentGame)) {
        applyWish(playerId, slot, text);
        return;
    }
    // The host's whole setup text at a member.
    const uint32_t time = now();
    m_currentGame->lastHeard = time;
    const AsciiString& map = m_currentGame->getMap();
    // The copy has to be taken before the new text overwrites the record. Without a chosen map it
    // stays empty and nothing is restored later.
    const AsciiString previous =
        !map.isEmpty() && !(map == "NOMAP") ? formatGameInfoText(m_currentGame) : AsciiString();
    if (m_currentGame->applyHostSetupText(text.str(), time)) {
        screens().refreshSetupSlots();
        screens().refreshSetupMap();
    }
    // The search starts at 1 because slot 0 belongs to the host. Finding the own address in a
    // human slot means the member is still seated.
    for (int seat = 1; seat < MAX_SLOTS; ++seat) {
        const GameSlot* held = m_currentGame->slotAt(seat);
        if (held->isHumanPlayer() && held->getAddress() == m_localId)
            return;
    }
    // No longer seated: the screen shows the setup it had, and the member leaves it.
    if (!previous.isEmpty())
        m_currentGame->applyHostSetupText(previous.str(), time);
    // onPlayerLeft saves template and color from the own slot, which is why the old setup has to
    // be back in the record by now.
    onPlayerLeft(m_playerName);
}

void GameLobby::applyWish(uint32_t playerId, int slot, const AsciiString& text)
{
    const std::string_view wish(text.str(), std::size_t(text.getLength()));
    // Only the first equals sign splits, so "User=a=b" sets the name "a=b". Text without one
    // becomes all key with an empty value.
    const std::size_t equals = wish.find('=');
    const std::string_view key = wish.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : wish.substr(equals + 1);
    LANGameSlot* seat = m_currentGame->getLANSlot(slot);
    if (equals != std::string_view::npos && key == "User") {
        seat->player.loginName = unicodeOf(value);
        return;
    }
    if (equals != std::string_view::npos && key == "Host") {
        seat->player.computerName = unicodeOf(value);
        return;
    }
    // Past this point only the host acts, and only on other players' wishes. A member's own wish
    // stops here, and his slot changes when the host's setup text comes back.
    if (!isHost() || playerId == m_localId)
        return;
    // The slot is touched before the text is judged, so a plain "HELLO" or a refused wish still
    // counts as a sign of life.
    m_currentGame->touchSlot(slot, now());
    if (wish == "HELLO" || equals == std::string_view::npos)
        return;
    int number = 0;
    // The whole value must be a number: "3" passes, while "3x", "+3", an empty value and one too
    // large for int are dropped.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size())
        return;

    // Every accepted wish goes out again as the full setup, built after the seat has changed.
    const auto resend = [this] {
        sendSetupChange(hostSetupText(), false, 0);
        screens().refreshSetupSlots();
    };
    if (key == "Color") {
        if (number < -1 || number >= SetupValueRanges::current().colorCount || number == seat->getColor() ||
            seat->isObserver())
            return;
        // A color held by another slot leaves the seat as it was, yet the setup is still sent, so
        // the member's screen gets the color that counts. Unlike the choices below, a new color
        // does not clear the acceptances.
        if (number == -1 || !m_currentGame->isColorTaken(number, slot))
            seat->setColor(number);
        resend();
    } else if (key == "PlayerTemplate") {
        if (number < PLAYERTEMPLATE_OBSERVER || number >= playerTemplateCount() || number == seat->getPlayerTemplate())
            return;
        seat->setPlayerTemplate(number);
        // An observer holds no color, start position or team. The other branches refuse these
        // wishes for an observer, so the values stay at -1.
        if (number == PLAYERTEMPLATE_OBSERVER) {
            seat->setColor(-1);
            seat->setStartPosition(-1);
            seat->setTeam(-1);
        }
        m_currentGame->resetAccepted();
        resend();
    } else if (key == "StartPos") {
        if (seat->isObserver() || !SetupValueRanges::isStartPosition(number) || number == seat->getStartPosition())
            return;
        // -1 gives the position up and can be held by many seats. Any other position belongs to
        // one seat at a time.
        if (number == -1 || !m_currentGame->isStartPositionTaken(number, slot))
            seat->setStartPosition(number);
        m_currentGame->resetAccepted();
        resend();
    } else if (key == "Team") {
        // Teams are shared, so there is no test for one already taken.
        if (!SetupValueRanges::isTeam(number) || number == seat->getTeam() || seat->isObserver())
            return;
        seat->setTeam(number);
        m_currentGame->resetAccepted();
        resend();
    } else if (key == "NAT") {
        // The range is 1 to 64. The value is not compared with the old one, so repeating it still
        // leads to another send.
        if (number < LowestNatBehavior || number > HighestNatBehavior)
            return;
        seat->setNATBehavior(number);
        resend();
    }
}

void GameLobby::onPlayerSeated(int, const UnicodeString&)
{
    if (m_currentGame != nullptr && isHost()) {
        // The acceptances are cleared before hostSetupText builds the text: what the others agreed
        // to did not include this player.
        m_currentGame->resetAccepted();
        sendSetupChange(hostSetupText(), false, 0);
    }
    screens().refreshSetupSlots();
}

void GameLobby::onCountdown(int32_t seconds)
{
    UnicodeString line;
    // Only exactly 1 takes the singular text; 0 takes the plural.
    line.format(gameText(seconds == 1 ? "LAN:GameStartTimerSingular" : "LAN:GameStartTimerPlural"), int(seconds));
    showSystemLine(line);
}
