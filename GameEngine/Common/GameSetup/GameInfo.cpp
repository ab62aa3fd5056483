/*
 * Holds the setup of one match and answers questions about its slots, which are attached from
 * outside and may be null. enterSetup resets the record and opens the setup phase; startGame
 * closes the free slots and marks the match as running. The local slot is found by comparing
 * addresses, and only while the setup flag is on, so the host test, the map flag and the team
 * queries depend on that flag. Map data builds up in order: path first, then the checksum that is
 * compared with the map cache.
 */
#include "GameEngine/Common/GameSetup/GameInfo.h"

#include "GameEngine/Common/GameSetup/NameCompare.h"
#include "GameEngine/Common/GameSetup/TextPieces.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

GameInfo::GameInfo()
{
    // No slot is attached yet, so this call initialises none; slots attached later keep their
    // state until the next reset.
    GameInfo::reset();
}

const uint8_t* GameInfo::pairKey(int /*slot*/) const
{
    return nullptr;
}

const uint8_t* GameInfo::setPeerPublicKey(int /*slot*/, const uint8_t* /*key32*/)
{
    return nullptr;
}

void GameInfo::reset()
{
    m_crcInterval = DEFAULT_CRC_INTERVAL;
    m_inSetup = false;
    m_inProgress = false;
    m_gameId = 0;
    m_mapPath = "NOMAP";
    m_mapContentMask = 0;
    // The seed is the clock in milliseconds, so two resets within the same millisecond get the
    // same seed.
    m_seed = static_cast<int32_t>(engineClock().multimediaTimeMs());
    m_usValue = 1;
    m_reservedFlag = false;
    m_oldFactionsOnly = false;
    m_mapCRC = 0;
    m_mapSize = 0;
    m_superweaponRestriction = 0;
    m_gracePeriodMinutes = 0;
    m_maxZoom = MIN_MAX_ZOOM;
    m_modList = TheArchiveFileSystem != nullptr ? TheArchiveFileSystem->mountedModList() : AsciiString();
    m_startingMoney = defaultStartingMoney();
    for (GameSlot* slot : m_slots)
        if (slot != nullptr)
            slot->init();
    m_preorderMask = 0;
    // The host's switches; a record read from a text or a save takes the values stored there.
    m_deadlockFix = TheWritableGlobalData == nullptr || TheWritableGlobalData->deadlockFix;
    // A negative start frame becomes 0, which means from the beginning.
    m_deadlockFixFromFrame =
        TheWritableGlobalData != nullptr ? std::max(0, TheWritableGlobalData->deadlockFixFromFrame) : 0;
    m_parallelCRC = TheWritableGlobalData != nullptr && TheWritableGlobalData->parallelCRC;
    m_aiFeaturesOff = TheWritableGlobalData != nullptr ? TheWritableGlobalData->aiFeaturesOff : DEFAULT_AI_FEATURES_OFF;
}

void GameInfo::enterSetup()
{
    // Must come before the flag is set, because reset() switches the setup flag off.
    reset();
    m_inSetup = true;
    m_inProgress = false;
}

void GameInfo::leaveSetup()
{
    m_inSetup = false;
    m_inProgress = false;
}

void GameInfo::startGame(int32_t gameId)
{
    m_gameId = gameId;
    // The setup flag is left as it is, so after enterSetup the local slot can still be found
    // during the match.
    closeOpenSlots();
    m_inProgress = true;
}

bool GameInfo::isLocalPlayerHost() const
{
    const GameSlot* host = m_slots[0];
    // Slot 0 is the host's place: this machine hosts when a human sits there with the local
    // address.
    return m_inSetup && host != nullptr && host->isHumanPlayer() && host->getAddress() == m_localAddress;
}

int GameInfo::getLocalSlot() const
{
    if (!m_inSetup)
        return -1;
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (m_slots[i] != nullptr && m_slots[i]->isHumanPlayer() && m_slots[i]->getAddress() == m_localAddress)
            return i;
    return -1;
}

void GameInfo::resetAccepted()
{
    // The host stays accepted; the other slots have to accept again.
    if (m_slots[0] != nullptr)
        m_slots[0]->setAccepted();
    for (int i = 1; i < MAX_SLOTS; ++i)
        if (m_slots[i] != nullptr)
            m_slots[i]->unAccept();
}

void GameInfo::resetStartSpots()
{
    for (GameSlot* slot : m_slots)
        if (slot != nullptr)
            slot->setStartPosition(-1);
}

void GameInfo::adjustSlotsForMap()
{
    const MapCacheEntry* map = TheMapCache != nullptr ? TheMapCache->entryForPath(m_mapPath.str()) : nullptr;
    if (map == nullptr)
        return;
    // Starts from the occupied slots and counts each one opened. With a map for 4 and 2 players,
    // the first two free slots open and the remaining free ones close. If the players already fill
    // the map, every free slot closes, but nobody is removed.
    int players = occupiedSlotCount();
    for (GameSlot* slot : m_slots) {
        if (slot == nullptr || slot->hasPlayer())
            continue;
        if (players < map->numPlayers) {
            slot->makeEmpty(SLOT_OPEN);
            ++players;
        } else {
            slot->makeEmpty(SLOT_CLOSED);
        }
    }
}

void GameInfo::closeOpenSlots()
{
    for (GameSlot* slot : m_slots)
        if (slot != nullptr && !slot->hasPlayer())
            slot->makeEmpty(SLOT_CLOSED);
}

void GameInfo::closeAllSlots()
{
    // Unlike closeOpenSlots, this also removes players.
    for (GameSlot* slot : m_slots) {
        if (slot == nullptr)
            continue;
        slot->setState(SLOT_CLOSED); // clears colour, start position, template and team; kind 0
        slot->setAddress(0);
    }
}

void GameInfo::attachSlot(int index, GameSlot* slot)
{
    // An index outside the range is ignored; passing null detaches the slot.
    if (index >= 0 && index < MAX_SLOTS)
        m_slots[index] = slot;
}

GameSlot* GameInfo::slotAt(int index) const
{
    return index >= 0 && index < MAX_SLOTS ? m_slots[index] : nullptr;
}

void GameInfo::assignSlot(int index, const GameSlot& slot)
{
    GameSlot* target = slotAt(index);
    if (target == nullptr)
        return;
    // Works on a copy so that the caller's slot keeps its own flags.
    GameSlot copy = slot;
    if (index == 0) {
        copy.setAccepted();
        copy.setHasMap(true);
    }
    *target = copy;
}

void GameInfo::setMap(const AsciiString& path)
{
    // The path has to be stored first, because the mask is computed from it. On a machine that is
    // not hosting, the mask keeps its old value until setMapContentMask supplies one.
    m_mapPath = path;
    if (m_inSetup && isLocalPlayerHost())
        m_mapContentMask = computeMapContentMask();
}

int32_t GameInfo::computeMapContentMask() const
{
    // A map unknown to the cache gives 0 even if its files exist. A cached map with a preview and
    // a map.ini gives 1 + 2 + 4 = 7.
    if (TheMapCache == nullptr || TheMapCache->entryForPath(m_mapPath.str()) == nullptr)
        return 0;
    int32_t mask = MAP_CONTENT_IN_CACHE;
    if (TheFileSystem == nullptr)
        return mask;
    const std::string path = m_mapPath.str();
    const auto exists = [](const std::string& file) { return TheFileSystem->doesFileExist(file); };

    // Swaps the last three characters, so "Foo.map" becomes "Foo.tga"; the length check keeps the
    // subtraction from wrapping below zero.
    if (path.size() >= 3 && exists(path.substr(0, path.size() - 3) + "tga"))
        mask |= MAP_CONTENT_PREVIEW;

    // Splits at both kinds of separator and drops the file name, then joins with slashes:
    // "Maps\Foo\Foo.map" is looked up as "Maps/Foo/map.ini".
    std::vector<std::string_view> pieces = splitPieces(path, "\\/");
    if (!pieces.empty())
        pieces.pop_back();
    std::string slashFolder;
    for (const std::string_view piece : pieces) {
        if (!slashFolder.empty())
            slashFolder += '/';
        slashFolder += piece;
    }
    if (exists(slashFolder + "/map.ini"))
        mask |= MAP_CONTENT_MAP_INI;

    // The other companions keep the path's own backslashes, giving "Maps\Foo\map.str" for the same
    // map.
    const std::size_t lastBackslash = path.rfind('\\');
    const std::string folder = lastBackslash == std::string::npos ? std::string() : path.substr(0, lastBackslash);
    const std::pair<const char*, int32_t> companions[] = {{"map.str", MAP_CONTENT_MAP_STR},
                                                          {"solo.ini", MAP_CONTENT_SOLO_INI},
                                                          {"assetusage.txt", MAP_CONTENT_ASSET_USAGE},
                                                          {"readme.txt", MAP_CONTENT_README}};
    for (const auto& [file, bit] : companions)
        if (exists(folder + "\\" + file))
            mask |= bit;
    return mask;
}

void GameInfo::setMapChecksum(uint32_t crc)
{
    m_mapCRC = crc;
    updateLocalHasMap();
}

void GameInfo::setMapFileSize(uint32_t size)
{
    m_mapSize = size;
    updateLocalHasMap();
}

void GameInfo::updateLocalHasMap()
{
    if (TheMapCache == nullptr || !m_inSetup)
        return;
    // A result of 0 or more from getLocalSlot also means that the slot is attached, so it is used
    // below without a null check.
    const int local = getLocalSlot();
    if (local < 0)
        return;
    const MapCacheEntry* map = TheMapCache->entryForPath(m_mapPath.str());
    // setMap does not refresh this flag, so the path must be set before the checksum; otherwise
    // the CRC is compared with the previous map's entry.
    m_slots[local]->setHasMap(map != nullptr && map->fileCRC == m_mapCRC);
}

void GameInfo::setStartingMoney(const Money& money)
{
    m_startingMoney.setAmount(money.countMoney());
    m_startingMoney.setOwnerIndex(money.getOwnerIndex());
    m_startingMoney.setFrozen(money.isFrozen());
}

void GameInfo::setMaxZoom(int32_t percent)
{
    // Clamps before narrowing to 16 bits. 65600 gives 125; narrowed first it would wrap to 64 and
    // end up as 100.
    m_maxZoom = static_cast<uint16_t>(percent < MIN_MAX_ZOOM   ? MIN_MAX_ZOOM
                                      : percent > MAX_MAX_ZOOM ? MAX_MAX_ZOOM
                                                               : percent);
}

int GameInfo::occupiedSlotCount() const
{
    int count = 0;
    for (const GameSlot* slot : m_slots)
        if (slot != nullptr && slot->hasPlayer())
            ++count;
    return count;
}

int GameInfo::slotIndexByName(const UnicodeString& name) const
{
    if (!m_inSetup)
        return -1;
    // With equal names the lowest slot index wins.
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (m_slots[i] != nullptr && m_slots[i]->isHumanPlayer() &&
            compareNamesNoCase(m_slots[i]->getName(), name) == 0)
            return i;
    return -1;
}

bool GameInfo::isColorTaken(int32_t color, int exceptSlot) const
{
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (i != exceptSlot && m_slots[i] != nullptr && m_slots[i]->getColor() == color)
            return true;
    return false;
}

bool GameInfo::isStartPositionTaken(int32_t position, int exceptSlot) const
{
    // Compares plain values, and resetStartSpots stores -1, so a query for -1 matches slots
    // without a position. exceptSlot lets a player keep the position they already hold.
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (i != exceptSlot && m_slots[i] != nullptr && m_slots[i]->getStartPosition() == position)
            return true;
    return false;
}

bool GameInfo::hasOtherHumanPlayer() const
{
    // Outside setup this is -1, so no slot is skipped and every human counts.
    const int local = getLocalSlot();
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (i != local && m_slots[i] != nullptr && m_slots[i]->isHumanPlayer())
            return true;
    return false;
}

bool GameInfo::isSlotPreorder(int index) const
{
    // The range check comes first because it keeps the shift within the mask's bits. Mask 5 marks
    // slots 0 and 2.
    return index >= 0 && index < MAX_SLOTS && (m_preorderMask & (1u << index)) != 0;
}

bool GameInfo::isEveryoneOnLocalTeam() const
{
    const int local = getLocalSlot();
    if (local < 0)
        return false;
    const int32_t team = m_slots[local]->getTeam();
    for (int i = 0; i < MAX_SLOTS; ++i) {
        if (i == local || m_slots[i] == nullptr || !m_slots[i]->hasPlayer())
            continue;
        // A negative team means no team and never counts as shared, even when the local team is
        // negative too. With no other player in the match the answer is true.
        if (m_slots[i]->getTeam() < 0 || m_slots[i]->getTeam() != team)
            return false;
    }
    return true;
}

bool GameInfo::isLocalPlayerAloneAgainstComputers() const
{
    const int local = getLocalSlot();
    // Two records are involved: this one supplies the slots to examine, while the local player's
    // team and observer choice come from TheGameInfo. Without a local slot there, the team and
    // observer tests are skipped.
    const int currentLocal = TheGameInfo != nullptr ? TheGameInfo->getLocalSlot() : -1;
    const GameSlot* currentLocalSlot = currentLocal >= 0 ? TheGameInfo->slotAt(currentLocal) : nullptr;
    bool metComputer = false;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = m_slots[i];
        if (i == local || slot == nullptr)
            continue;
        // One other human settles the answer at once, whatever the computers' teams are.
        if (slot->isHumanPlayer())
            return false;
        if (!slot->isComputer())
            continue;
        metComputer = true;
        if (currentLocalSlot != nullptr) {
            const bool teammate = slot->getTeam() >= 0 && slot->getTeam() == currentLocalSlot->getTeam();
            if (teammate || currentLocalSlot->getRequestedPlayerTemplate() == PLAYERTEMPLATE_OBSERVER)
                return false;
        }
    }
    // False when no computer was found, so a player alone on the map does not qualify.
    return metComputer;
}
