/*
 * Maintains a lobby game's slots and key material, applies the host's setup text, and judges and
 * lists games for the lobby screen. A pair key depends on the local keys, the peer's public key,
 * the game seed and both slot numbers, and is computed only when derivePairKey, setPeerPublicKey
 * or setLocalKeyPair runs. Public keys may arrive before the local pair: they are stored, and
 * setLocalKeyPair then derives from them. The code reads the global lobby in many places and
 * checks it for null first.
 */
#include "GameEngine/Network/Lobby/LANGameInfo.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/NameCompare.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"
#include "Platform/Monocypher/Monocypher.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

bool validSlot(int slot)
{
    return slot >= 0 && slot < MAX_SLOTS;
}

bool isAllZero(const uint8_t* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](uint8_t byte) { return byte == 0; });
}

} // namespace

bool LANGameSlot::isLocalPlayer() const
{
    return TheGameLobby != nullptr && isHumanPlayer() && getAddress() == TheGameLobby->localId();
}

// Updates the record inside the slot and returns a pointer to it, so the caller does not own it
// and the next refresh changes it in place. The login and computer names are left alone, which
// applyHostSetupText relies on.
LobbyPlayer* LANGameSlot::refreshPlayerInfo()
{
    if (!isHumanPlayer())
        return nullptr;
    player.address = getAddress();
    player.lastHeard = lastHeard;
    player.name = getName();
    player.next = nullptr;
    return &player;
}

LANGameInfo::LANGameInfo()
{
    // The slots are attached before the reset so that the base record has them in place by then.
    for (int i = 0; i < MAX_SLOTS; ++i)
        attachSlot(i, &m_slots[i]);
    reset();
    setLocalAddress(TheGameLobby != nullptr ? TheGameLobby->localId() : 0);
}

LANGameInfo::~LANGameInfo()
{
    // crypto_wipe is used because a plain memset on memory about to be released may be optimised
    // away.
    crypto_wipe(m_peerPublicKeys, sizeof m_peerPublicKeys);
    crypto_wipe(m_pairKeys, sizeof m_pairKeys);
    // m_localKeys wipes itself.
}

const uint8_t* LANGameInfo::pairKey(int slot) const
{
    return validSlot(slot) && m_pairKeyValid[slot] ? m_pairKeys[slot] : nullptr;
}

const uint8_t* LANGameInfo::setPeerPublicKey(int slot, const uint8_t* key32)
{
    if (!validSlot(slot) || key32 == nullptr)
        return nullptr;
    storePeerPublicKey(slot, key32);
    // Null does not mean the key was refused: without local keys or a local slot it stays stored
    // for a later derivation. A cleared key also ends here with null, and the slot's old pair key
    // is wiped.
    return derivePairKey(slot) ? m_pairKeys[slot] : nullptr;
}

int LANGameInfo::getLocalSlot() const
{
    return GameInfo::getLocalSlot();
}

void LANGameInfo::resetAccepted()
{
    if (TheGameLobby != nullptr) {
        TheGameLobby->cancelCountdown();
        if (TheGameLobby->currentGame() == this && TheGameLobby->isHost())
            lobbyScreens().enableSetupControls(true);
    }
    for (LANGameSlot& slot : m_slots)
        slot.unAccept();
}

LANGameSlot* LANGameInfo::getLANSlot(int slot)
{
    return validSlot(slot) ? &m_slots[slot] : nullptr;
}

const LANGameSlot* LANGameInfo::getLANSlot(int slot) const
{
    return validSlot(slot) ? &m_slots[slot] : nullptr;
}

const uint8_t* LANGameInfo::peerPublicKey(int slot) const
{
    return validSlot(slot) && m_peerKeyPresent[slot] ? m_peerPublicKeys[slot] : nullptr;
}

void LANGameInfo::storePeerPublicKey(int slot, const uint8_t* key32)
{
    if (!validSlot(slot))
        return;
    if (key32 == nullptr || isAllZero(key32, KeyBytes)) {
        crypto_wipe(m_peerPublicKeys[slot], KeyBytes);
        m_peerKeyPresent[slot] = false;
        return;
    }
    std::memcpy(m_peerPublicKeys[slot], key32, KeyBytes);
    m_peerKeyPresent[slot] = true;
}

void LANGameInfo::wipePairKey(int slot)
{
    crypto_wipe(m_pairKeys[slot], PacketKeyPairBytes);
    m_pairKeyValid[slot] = false;
}

// Needs a valid slot whose pair key is already wiped: the early return leaves key and flag
// untouched, so a caller that skipped the wipe would keep an outdated key marked valid.
bool LANGameInfo::derive(int slot, int localSlot)
{
    if (!m_hasLocalKeys || localSlot < 0 || slot == localSlot || !m_peerKeyPresent[slot])
        return false;
    uint8_t context[PairKeyContextBytes];
    // The context ties the key to the seed and the two seats, so after a change of either the key
    // must be derived again.
    pairKeyContext(static_cast<uint32_t>(getSeed()), slot, localSlot, context);
    m_pairKeyValid[slot] =
        deriveSessionKeys(m_localKeys, m_peerPublicKeys[slot], context, sizeof context, m_pairKeys[slot]);
    return m_pairKeyValid[slot];
}

bool LANGameInfo::derivePairKey(int slot)
{
    if (!validSlot(slot))
        return false;
    wipePairKey(slot);
    return derive(slot, getLocalSlot());
}

bool LANGameInfo::setLocalKeyPair(const uint8_t* keyPair64)
{
    if (keyPair64 == nullptr)
        return false;
    std::memcpy(m_localKeys.secretKey, keyPair64, KeyBytes);
    std::memcpy(m_localKeys.publicKey, keyPair64 + KeyBytes, KeyBytes);
    m_hasLocalKeys = true;
    const int localSlot = getLocalSlot();
    // One failure does not stop the loop. With the local player in slot 0, a stored key for slot 1
    // and none for the human in slot 2, the result is false, yet slot 1 has its pair key. With no
    // other human it is true.
    bool everyPeerKeyed = true;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        // Empty slots and the local one are wiped as well, since whatever they hold came from the
        // previous local keys.
        wipePairKey(i);
        if (i == localSlot || !m_slots[i].isHumanPlayer())
            continue;
        if (!derive(i, localSlot))
            everyPeerKeyed = false;
    }
    return everyPeerKeyed;
}

void LANGameInfo::assignLANSlot(int index, const LANGameSlot& slot)
{
    if (!validSlot(index))
        return;
    assignSlot(index, slot); // the GameSlot part, with slot 0's accepted and has-map flags
    // Public and pair keys are held by index outside the slot, so this copy does not move them; a
    // caller that reseats a player has to handle them separately.
    LANGameSlot& target = m_slots[index];
    target.player = slot.player;
    target.player.next = nullptr;
    target.extraText = slot.extraText;
    target.lastHeard = slot.lastHeard;
}

bool LANGameInfo::touchSlot(int slot, uint32_t now)
{
    if (!validSlot(slot) || !m_slots[slot].isHumanPlayer())
        return false;
    m_slots[slot].lastHeard = now;
    return true;
}

int LANGameInfo::findHumanSlotByName(const UnicodeString& name) const
{
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (m_slots[i].isHumanPlayer() && compareNamesNoCase(m_slots[i].getName(), name) == 0)
            return i;
    return -1;
}

void LANGameInfo::setRendezvousIdentity(uint64_t id, const NetAddress& host, const uint8_t joinKey5[JoinKeyBytes])
{
    gameId = id;
    hostAddress = host;
    // Without a key the stored one is zeroed, so the key of an earlier identity does not linger
    // beside the new id.
    if (joinKey5 != nullptr)
        std::memcpy(joinKey, joinKey5, JoinKeyBytes);
    else
        std::memset(joinKey, 0, JoinKeyBytes);
}

bool LANGameInfo::applyHostSetupText(std::string_view text, uint32_t now)
{
    if (TheGameLobby == nullptr)
        return false;
    // Read before parsing, which overwrites the record; the comparison further down needs the old
    // values.
    const int localSlotBefore = getLocalSlot();
    const uint32_t mapCRCBefore = getMapCRC();

    struct Names {
        UnicodeString loginName;
        UnicodeString computerName;
    };
    // Kept by player name, not by slot, so a player whom the new text moves from slot 2 to slot 5
    // keeps his login and computer names. The match is exact, including case.
    std::map<std::u16string, Names> namesByPlayer;
    for (LANGameSlot& slot : m_slots)
        if (const LobbyPlayer* player = slot.refreshPlayerInfo())
            namesByPlayer[std::u16string(player->name.str())] = {player->loginName, player->computerName};

    if (!parseGameInfoText(this, text))
        return false;

    // Only a seated client reports, and only when there is something new: the map changed, or he
    // has just been given a seat. Going from slot -1 to 2 with an unchanged map CRC therefore
    // still reports.
    if (!TheGameLobby->isHost() && getLocalSlot() >= 0 && (getMapCRC() != mapCRCBefore || localSlotBefore < 0)) {
        TheGameLobby->reportMapStatus();
        lobbyScreens().refreshSetupMap();
    }

    for (LANGameSlot& slot : m_slots) {
        if (!slot.isHumanPlayer())
            continue;
        slot.lastHeard = now;
        const auto kept = namesByPlayer.find(std::u16string(slot.getName().str()));
        // A player not seated before gets empty names, which also clears those the slot's previous
        // occupant left behind.
        const Names names = kept != namesByPlayer.end() ? kept->second : Names{};
        slot.player.loginName = names.loginName;
        slot.player.computerName = names.computerName;
    }
    return true;
}

bool isLocalHostGame(const LANGameInfo* game)
{
    if (game == nullptr || TheGameLobby == nullptr || !game->isInSetup())
        return false;
    const LANGameSlot* host = game->getLANSlot(0);
    // Slot 0 is a valid index, so the pointer cannot be null here.
    return host->isHumanPlayer() && host->getAddress() == TheGameLobby->localId();
}

AsciiString hostSetupText()
{
    const LANGameInfo* game = TheGameLobby != nullptr ? TheGameLobby->currentGame() : nullptr;
    return isLocalHostGame(game) ? formatGameInfoText(game) : AsciiString();
}

uint16_t foldStamp(uint32_t value)
{
    // For example, 0x12345678 gives 0x5678 ^ 0x1234 = 0x444C. Different stamps can fold to the
    // same value, so equal folds do not prove equal stamps.
    return static_cast<uint16_t>(value ^ (value >> 16));
}

int checkGameCompatible(const LANGameInfo* game)
{
    if (game == nullptr)
        return GAME_COMPATIBLE;
    // The local player's own game is accepted before its version and data fields are looked at.
    if (TheGameLobby != nullptr && TheGameLobby->currentGame() == game && TheGameLobby->isHost())
        return GAME_COMPATIBLE;
    const uint16_t localVersion =
        TheWritableGlobalData != nullptr ? foldStamp(TheWritableGlobalData->getProgramCRC()) : 0;
    const uint16_t localData =
        TheWritableGlobalData != nullptr ? foldStamp(TheWritableGlobalData->getGameDataCRC()) : 0;
    // Tested before the data stamp, so a game that differs in both is reported as another version.
    if (game->protocolVersion != LANGameInfo::PROTOCOL_VERSION || game->versionHash != localVersion)
        return GAME_OTHER_VERSION;
    if (game->dataHash != localData)
        return GAME_OTHER_DATA;
    return GAME_COMPATIBLE;
}

void fillGameListBox(LobbyListBox* listBox, const LANGameInfo* firstGame)
{
    if (listBox == nullptr)
        return;
    constexpr uint32_t WHITE = 0xFFFFFFFFu;
    constexpr uint32_t GREY = 0xFF808080u;
    constexpr uint32_t LIGHT_RED = 0xFFC87878u;
    LobbyScreens& screens = lobbyScreens();
    // Fetched before the list is cleared, which loses the selection. It is only compared by
    // address, never read through, so it may belong to a game that is already gone.
    const void* selected = screens.selectedListBoxItem(listBox);
    screens.clearListBox(listBox);
    int selectedRow = -1;
    for (const LANGameInfo* game = firstGame; game != nullptr; game = game->nextGame) {
        UnicodeString text;
        if (game->isInProgress()) {
            text = u"[";
            text += game->gameName;
            text += u"]";
        } else {
            text = game->gameName;
        }
        uint32_t color = game->isInProgress() ? GREY : WHITE;
        const int compatibility = TheGameLobby != nullptr ? checkGameCompatible(game) : GAME_COMPATIBLE;
        if (compatibility != GAME_COMPATIBLE) {
            text += u" ";
            if (compatibility == GAME_OTHER_VERSION) {
                text += gameText("ORV:LanGameOtherVersion");
            } else {
                const AsciiString localMods =
                    TheArchiveFileSystem != nullptr ? TheArchiveFileSystem->mountedModList() : AsciiString();
                // Both cases have a differing data stamp; comparing the mod lists tells the player
                // whether his mods are the reason or other game data.
                text += gameText(modListsMatch(game->getModList().str(), localMods.str()) ? "ORV:LanGameOtherData"
                                                                                          : "ORV:LanGameOtherMods");
            }
            // Replaces the grey of a running game, so one that cannot be joined shows in brackets
            // and light red.
            color = LIGHT_RED;
        }
        const int row = screens.addListBoxRow(listBox, text, color, game);
        if (selected != nullptr && selected == game)
            selectedRow = row;
    }
    if (selectedRow >= 0)
        screens.selectListBoxRow(listBox, selectedRow);
    else
        screens.hideGameInformation();
}
